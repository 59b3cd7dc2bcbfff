/*
 * Answers queries about a scene by looking its handle up anew in SceneRuntime, so a Scene holds no
 * pointer that could outlive its data. A failed lookup gives null, an empty name or an empty list.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

bool Scene::IsValid() const { return SceneRuntime::Get().FindScene(m_handle) != nullptr; }

const std::string& Scene::name() const {
    // Static, because the returned reference must outlive the call.
    static const std::string s_none;
    const SceneRuntime::SceneData* scene = SceneRuntime::Get().FindScene(m_handle);
    return scene ? scene->name : s_none;
}

std::vector<GameObject*> Scene::rootObjects() const {
    const SceneRuntime::SceneData* scene = SceneRuntime::Get().FindScene(m_handle);
    return scene ? scene->roots : std::vector<GameObject*>{};
}

GameObject* Scene::FindRoot(std::string_view _name) const {
    const SceneRuntime::SceneData* scene = SceneRuntime::Get().FindScene(m_handle);
    if (!scene) return nullptr;
    for (GameObject* root : scene->roots) {
        if (root->name == _name) return root;
    }
    return nullptr;
}

} // namespace Platform
