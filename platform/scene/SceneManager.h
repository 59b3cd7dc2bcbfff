#pragma once

#include <memory>
#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneLoad.h"

namespace Platform {

// Loads the scene files of the content folder ("scenes/<name>.json", see
// ObjectTree) and unloads scenes, as platform routines stepped once per frame,
// one operation after the other in the order asked for. A load reads and
// parses its file in the frame after the request (progress 0.5), then builds
// the scene in the next (progress 1): in single mode it first unloads every
// loaded scene, then the new scene becomes the active one. The active scene
// itself is Scenes::activeScene / SetActiveScene.
class SceneManager {
public:
    // _name is the file's path under "scenes" less ".json"; the scene is named
    // after the file. A missing or malformed file fails the load with an error.
    static std::shared_ptr<SceneLoad> LoadSceneAsync(std::string _name, LoadSceneMode _mode = LoadSceneMode::Single);
    // Unloads _scene when its turn comes; fails for a scene that is not loaded by then.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene _scene);

    // Raised when a load has built its scene, after its components' creation
    // and before their Start, with the scene (its name and its root objects in
    // order) and the mode.
    static Event<Scene, LoadSceneMode> sceneLoaded;

private:
    static Routine RunLoad(std::shared_ptr<SceneLoad> _load, std::shared_ptr<AsyncOperation> _before);
};

} // namespace Platform
