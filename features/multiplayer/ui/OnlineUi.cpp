/*
 * Sets up the online feature's presence in the UI and hands out its shared style sheet and text
 * fields. Register makes the tile and the HUD part, gives the extension registry raw pointers to
 * them and hooks the scene-load event. The tile and HUD accessors return null until then, while
 * the sheet does not depend on Register and loads when style or Attach first asks for it.
 */
#include "features/multiplayer/ui/OnlineUi.h"

#include "features/multiplayer/service/OnlineStrings.h"
#include "features/multiplayer/ui/OnlineHud.h"
#include "features/multiplayer/ui/OnlineTab.h"
#include "game/ui/extensions/UiExtensions.h"
#include "platform/files/Folder.h"
#include "platform/scene/SceneManager.h"

namespace Bentfold::Net::UI {

bool OnlineUi::s_registered = false;
std::shared_ptr<const Platform::Ui::StyleSheet> OnlineUi::s_style;

namespace {

// Both live as long as the app, as the registry expects.
std::unique_ptr<OnlineTab>& Tab() {
    static std::unique_ptr<OnlineTab> s_tab;
    return s_tab;
}

std::unique_ptr<OnlineHud>& Hud() {
    static std::unique_ptr<OnlineHud> s_hud;
    return s_hud;
}

} // namespace

void OnlineUi::Register() {
    // A second call would replace both objects while the registry still holds raw pointers to the
    // old ones, and would add another scene listener.
    if (s_registered) return;
    s_registered = true;
    Tab() = std::make_unique<OnlineTab>();
    Hud() = std::make_unique<OnlineHud>();
    Bentfold::UI::UiExtensions::Register(Tab().get());
    Bentfold::UI::UiExtensions::Register(Hud().get());
    Platform::SceneManager::sceneLoaded.Add(
        [](Platform::Scene, Platform::LoadSceneMode) { OnlineStrings::Register(); });
}

OnlineTab* OnlineUi::tab() { return Tab().get(); }

OnlineHud* OnlineUi::hud() { return Hud().get(); }

std::shared_ptr<const Platform::Ui::StyleSheet> OnlineUi::style() {
    if (!s_style) s_style = Platform::Ui::StyleSheet::Load(Platform::Folder::Content().Path() + "/" + StylePath);
    return s_style;
}

void OnlineUi::Attach(Platform::Ui::Element& _element) {
    std::shared_ptr<const Platform::Ui::StyleSheet> sheet = style();
    // Attaching the same element again is harmless: the sheet is added once, and without a sheet
    // the element is left as it is.
    if (sheet && !_element.HasStyleSheet(*sheet)) _element.AddStyleSheet(sheet);
}

std::shared_ptr<Platform::Ui::TextField> OnlineUi::Field(const std::string& _value, int _maxLength,
                                                         const Bentfold::UI::Classes& _classes) {
    auto field =
        Bentfold::UI::UiKit::With(std::make_shared<Platform::Ui::TextField>(_value, _maxLength), {"net-field"});
    return Bentfold::UI::UiKit::With(field, _classes);
}

} // namespace Bentfold::Net::UI
