/*
 * Connects the career to the game's start-up, its scene loads and its gameplay session. Init
 * clears the static state, reads the catalog through enabled() and, if there is a career to offer,
 * registers texts and screens and subscribes to scene loads. From then on each garage load is
 * passed on through garageLoaded, and Launch hands a chosen stage to the next session.
 */
#include "features/scenarios/service/ScenarioService.h"

#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/session/GameSession.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace Bentfold::Scenarios {

std::string ScenarioService::reopenCategory;
Platform::Event<Platform::GameObject&> ScenarioService::garageLoaded;
std::shared_ptr<const ScenarioCatalog> ScenarioService::s_catalog;
// Kept apart from s_catalog because null is a valid result: an absent catalog is looked for once,
// not on every access.
bool ScenarioService::s_loaded = false;
Platform::Event<Platform::Scene, Platform::LoadSceneMode>::Token ScenarioService::s_sceneToken = 0;

void ScenarioService::Init() {
    reopenCategory.clear();
    s_loaded = false;
    s_catalog.reset();
    // Without this a second Init would leave two subscriptions, and each garage load would be
    // announced twice.
    if (s_sceneToken != 0) Platform::SceneManager::sceneLoaded.Remove(s_sceneToken);
    s_sceneToken = 0;
    if (!enabled()) return;
    ScenarioStrings::Register();
    UI::ScenarioUi::Register();
    s_sceneToken = Platform::SceneManager::sceneLoaded.Add(&ScenarioService::OnSceneLoaded);
}

std::shared_ptr<const ScenarioCatalog> ScenarioService::catalogShared() {
    if (!s_loaded) {
        s_loaded = true;
        s_catalog = ScenarioCatalog::Load();
    }
    return s_catalog;
}

const ScenarioCatalog* ScenarioService::catalog() { return catalogShared().get(); }

bool ScenarioService::enabled() {
    const ScenarioCatalog* found = catalog();
    return found && found->enabled && !found->categories.empty();
}

void ScenarioService::OnSceneLoaded(Platform::Scene _scene, Platform::LoadSceneMode) {
    if (_scene.name() != SceneFlow::Garage) return;
    ScenarioStrings::Register();
    for (Platform::GameObject* root : _scene.rootObjects()) garageLoaded.Raise(*root);
}

void ScenarioService::Launch(const ScenarioCategory& _category, const ScenarioStage& _stage) {
    // Set before the check below, so it changes even when the launch is refused.
    reopenCategory = _category.id;
    SceneFlow* flow = nullptr;
    if (!GameServices::TryGet(flow)) {
        Platform::Log::Warning("[Scenarios] " + _stage.id + " cannot start before the boot");
        return;
    }
    // The mode has to be in place before the load starts, since the session it is meant for comes
    // with that load.
    Gameplay::GameSession::pendingMode = std::make_unique<ScenarioMode>(_category, _stage);
    flow->LoadGameplay();
}

} // namespace Bentfold::Scenarios
