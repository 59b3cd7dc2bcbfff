#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class GameObject;

// Names one scene by its handle; a copy stays valid (IsValid false) after the
// scene is unloaded. Scenes are made and unloaded through Scenes.
class Scene {
public:
    Scene() = default;

    bool IsValid() const;
    bool isLoaded() const { return IsValid(); }
    int handle() const { return m_handle; }
    // Empty for an invalid scene.
    const std::string& name() const;
    // The root objects in order (creation, or the order they became roots); a copy.
    std::vector<GameObject*> rootObjects() const;
    // The first root object named _name, or null.
    GameObject* FindRoot(std::string_view _name) const;

    bool operator==(const Scene&) const = default;

private:
    friend class Scenes;
    friend class SceneRuntime;
    friend class GameObject;

    explicit Scene(int _handle) : m_handle(_handle) {}

    int m_handle = 0;
};

} // namespace Platform
