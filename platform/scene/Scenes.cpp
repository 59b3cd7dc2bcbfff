/*
 * Forwards scene calls to the object that SceneRuntime::Get() returns, wrapping the integer
 * handles it deals in as Scene values and unwrapping them on the way in. No state is kept here.
 */
#include "platform/scene/Scenes.h"

#include "platform/scene/SceneRuntime.h"

namespace Platform {

Scene Scenes::CreateScene(std::string _name) { return Scene(SceneRuntime::Get().CreateScene(std::move(_name))); }
bool Scenes::UnloadScene(Scene _scene) { return SceneRuntime::Get().UnloadScene(_scene.handle()); }
Scene Scenes::activeScene() { return Scene(SceneRuntime::Get().activeScene()); }
bool Scenes::SetActiveScene(Scene _scene) { return SceneRuntime::Get().SetActiveScene(_scene.handle()); }

// Builds a new list on each call, so a caller may load or unload scenes while walking the result.
std::vector<Scene> Scenes::loadedScenes() {
    std::vector<Scene> scenes;
    for (int handle : SceneRuntime::Get().LoadedScenes()) scenes.push_back(Scene(handle));
    return scenes;
}

Scene Scenes::keptScene() { return Scene(SceneRuntime::Get().KeptScene()); }
void Scenes::KeepAcrossLoads(GameObject& _object) { SceneRuntime::Get().KeepAcrossLoads(_object); }

std::vector<Component*> Scenes::AllComponents(bool _includeInactive) {
    return SceneRuntime::Get().AllComponents(_includeInactive);
}

} // namespace Platform
