#include "features/multiplayer/ui/OnlineUi.h"

#include <memory>

#include "features/multiplayer/service/OnlineStrings.h"
#include "features/multiplayer/ui/OnlineTab.h"
#include "game/ui/extensions/UiExtensions.h"
#include "platform/scene/SceneManager.h"

namespace Bentfold::Net::UI {

bool OnlineUi::s_registered = false;

namespace {

// Lives as long as the app, as the registry expects.
std::unique_ptr<OnlineTab>& Tab() {
    static std::unique_ptr<OnlineTab> s_tab;
    return s_tab;
}

} // namespace

void OnlineUi::Register() {
    if (s_registered) return;
    s_registered = true;
    Tab() = std::make_unique<OnlineTab>();
    Bentfold::UI::UiExtensions::Register(Tab().get());
    Platform::SceneManager::sceneLoaded.Add(
        [](Platform::Scene, Platform::LoadSceneMode) { OnlineStrings::Register(); });
}

OnlineTab* OnlineUi::tab() { return Tab().get(); }

} // namespace Bentfold::Net::UI
