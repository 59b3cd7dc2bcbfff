#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace Platform {

class GameObject;

// The registry of loaded scenes: what a scene loader builds on. Besides the
// loaded scenes there is the scene of objects kept across scene loads, which
// is never active and never unloaded by a load.
class Scenes {
public:
    // A new empty loaded scene; it becomes the active scene when there is none.
    static Scene CreateScene(std::string _name);
    // Destroys every object of _scene at once (disable and destroy callbacks run)
    // and forgets it; another loaded scene becomes active if it was. False for
    // an invalid scene or the kept scene.
    static bool UnloadScene(Scene _scene);

    // Invalid when no scene is loaded.
    static Scene activeScene();
    // The scene new objects go to; false for one that is not loaded.
    static bool SetActiveScene(Scene _scene);
    // In load order, without the kept scene.
    static std::vector<Scene> loadedScenes();

    // The scene of kept objects, made on first use.
    static Scene keptScene();
    // Moves the root of _object's hierarchy, with everything below it, to the kept
    // scene, so that it survives the unloading of its scene.
    static void KeepAcrossLoads(GameObject& _object);

    // Every component of type T in the loaded scenes and the kept scene, scene
    // by scene, depth first; on objects active in the hierarchy unless
    // _includeInactive.
    template <class T> static std::vector<T*> FindObjectsOfType(bool _includeInactive = false) {
        std::vector<T*> found;
        for (Component* component : AllComponents(_includeInactive)) {
            if (T* match = dynamic_cast<T*>(component)) found.push_back(match);
        }
        return found;
    }

private:
    static std::vector<Component*> AllComponents(bool _includeInactive);
};

} // namespace Platform
