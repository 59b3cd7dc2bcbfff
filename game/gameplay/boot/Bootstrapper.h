#pragma once

#include <memory>
#include <string>

#include "game/gameplay/content/GameContent.h"
#include "platform/scene/Component.h"

namespace Bentfold {
class SaveService;
class SceneFlow;
class SettingsService;
class Wallet;
} // namespace Bentfold

namespace Bentfold::Gameplay {

class PlayerProfile;

// The component of the scene "Boot": creates the core services once per run,
// keeps its object across loads, sends the player on to the garage (or back to
// the scene that asked for the boot), flushes the save every 2 s of unscaled
// time and writes it when the app is paused or quits. It owns the services.
class Bootstrapper : public Platform::Component {
public:
    static constexpr int ExecutionOrder = -1000;
    static constexpr const char* BootScene = "Boot";
    static constexpr float SaveInterval = 2.0f;

    static bool booted() { return s_booted; }
    // True when booted; otherwise remembers _scene, loads "Boot" and gives false.
    static bool EnsureBooted(const std::string& _scene);
    static const std::string& returnScene() { return s_returnScene; }

    Bootstrapper();
    ~Bootstrapper() override;

    // The content root, set in the Boot scene ("m_content": a resource path).
    std::shared_ptr<GameContent> m_content;
    int m_targetFrameRate = 60;

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool _paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static bool s_booted;
    static std::string s_returnScene;

    // This copy made the services (a later Boot scene's copy did not).
    bool m_owner = false;
    float m_nextSave = 0.0f;
    std::unique_ptr<SaveService> m_save;
    std::unique_ptr<Wallet> m_wallet;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<PlayerProfile> m_profile;
    std::unique_ptr<SceneFlow> m_flow;
};

} // namespace Bentfold::Gameplay
