#pragma once

#include <string>

#include "platform/scene/AsyncOperation.h"
#include "platform/scene/Scene.h"

namespace Platform {

enum class LoadSceneMode {
    Single,   // replaces every loaded scene (not the kept one) and becomes the active scene
    Additive, // joins the loaded scenes; the active scene stays
};

// A scene load under way (SceneManager::LoadSceneAsync): its progress, whether
// it is done or failed, and the scene once it is built.
class SceneLoad final : public AsyncOperation {
public:
    SceneLoad(std::string _name, LoadSceneMode _mode) : m_name(std::move(_name)), m_mode(_mode) {}

    const std::string& name() const { return m_name; }
    LoadSceneMode mode() const { return m_mode; }
    // Invalid until the load is done, after a failure, and once unloaded.
    Scene scene() const { return m_scene; }

private:
    friend class SceneManager;

    std::string m_name;
    LoadSceneMode m_mode;
    Scene m_scene;
};

} // namespace Platform
