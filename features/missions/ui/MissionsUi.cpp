/*
 * Puts the missions tile into the garage's extension registry and supplies the screen's style
 * sheet; both are made once and kept in statics.
 */
#include "features/missions/ui/MissionsUi.h"

#include <optional>
#include <string>

#include "features/missions/ui/MissionsTab.h"
#include "game/core/services/BuiltinResources.h"
#include "game/ui/extensions/UiExtensions.h"
#include "platform/base/Log.h"

namespace Bentfold::Missions::UI {

bool MissionsUi::s_registered = false;

namespace {

// Lives as long as the app, as the registry expects.
std::unique_ptr<MissionsTab>& Tab() {
    static std::unique_ptr<MissionsTab> s_tab;
    return s_tab;
}

} // namespace

void MissionsUi::Register() {
    // A second run would replace the tile in Tab() and destroy the object whose raw pointer the
    // registry was given.
    if (s_registered) return;
    s_registered = true;
    Tab() = std::make_unique<MissionsTab>();
    Bentfold::UI::UiExtensions::Register(Tab().get());
}

MissionsTab* MissionsUi::tab() { return Tab().get(); }

std::shared_ptr<const Platform::Ui::StyleSheet> MissionsUi::style() {
    // The lambda runs on the first call and its result is kept, null included: a missing resource
    // is warned about once and not looked for again.
    static const std::shared_ptr<const Platform::Ui::StyleSheet> s_style =
        []() -> std::shared_ptr<const Platform::Ui::StyleSheet> {
        const std::optional<std::string> text = BuiltinResources::ReadText(StyleResource);
        if (!text) {
            Platform::Log::Warning(std::string("[Missions] No style sheet ") + StyleResource +
                                   "; the missions screen shows unstyled");
            return nullptr;
        }
        return Platform::Ui::StyleSheet::Parse(*text, StyleResource);
    }();
    return s_style;
}

} // namespace Bentfold::Missions::UI
