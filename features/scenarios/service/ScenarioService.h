#pragma once

#include <memory>
#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoad.h"

namespace Platform {
class GameObject;
}

namespace Bentfold::Scenarios {

class ScenarioCatalog;
struct ScenarioCategory;
struct ScenarioStage;

// The static entry of the career. Its start-up hook decides whether the career
// is there (the built-in "ScenarioCatalog" exists, is switched on and lists a
// category), registers the texts, watches for the garage scene, and Launch
// starts a stage.
class ScenarioService {
public:
    // The start-up hook: without an enabled catalog nothing is registered and
    // the game runs without the career.
    static void Init();

    // The catalog, read at the first access after start-up; null when absent.
    static const ScenarioCatalog* catalog();
    static std::shared_ptr<const ScenarioCatalog> catalogShared();
    // The catalog exists, is switched on and has a category.
    static bool enabled();

    // Puts the stage's mode into the next gameplay session and loads "Gameplay".
    static void Launch(const ScenarioCategory& _category, const ScenarioStage& _stage);

    // The category of the last launched stage; the garage reopens the career on it.
    static std::string reopenCategory;
    // Raised for each root object of a freshly loaded "Garage" scene, in order.
    static Platform::Event<Platform::GameObject&> garageLoaded;

private:
    static void OnSceneLoaded(Platform::Scene _scene, Platform::LoadSceneMode _mode);

    static std::shared_ptr<const ScenarioCatalog> s_catalog;
    static bool s_loaded;
    static Platform::Event<Platform::Scene, Platform::LoadSceneMode>::Token s_sceneToken;
};

} // namespace Bentfold::Scenarios
