/*
 * Creates the core services in dependency order, registers them for lookup and then sends the
 * player on to a first scene. Awake does the building, Start the scene change, and Update with the
 * pause and quit callbacks keeps the save written. The static s_booted lets just one copy do this;
 * a later copy destroys itself and its callbacks do nothing, because m_owner stays false.
 */
#include "game/gameplay/boot/Bootstrapper.h"

#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"

namespace Bentfold::Gameplay {

bool Bootstrapper::s_booted = false;
std::string Bootstrapper::s_returnScene;

Bootstrapper::Bootstrapper() = default;
Bootstrapper::~Bootstrapper() = default;

// On false the caller should stop its own start-up: the Boot scene is loading in Single mode and
// replaces the current one.
bool Bootstrapper::EnsureBooted(const std::string& _scene) {
    if (s_booted) return true;
    s_returnScene = _scene;
    Platform::SceneManager::LoadSceneAsync(BootScene, Platform::LoadSceneMode::Single);
    return false;
}

void Bootstrapper::ReadSettings(const Platform::SettingsReader& _settings) {
    std::string content;
    if (_settings.Read("m_content", content) && !content.empty()) {
        m_content = Platform::Resources::Load<GameContent>(content);
        // m_content stays null here; Awake puts empty content in its place.
        if (!m_content) _settings.Warn("m_content", "names no game content resource");
    }
    _settings.Read("m_targetFrameRate", m_targetFrameRate);
}

void Bootstrapper::Awake() {
    // Returns before m_owner is set, so the services of the first copy are left alone.
    if (s_booted) {
        Destroy(&gameObject());
        return;
    }
    m_owner = true;
    Platform::Scenes::KeepAcrossLoads(gameObject());
    Platform::Time::setTargetFrameRate(m_targetFrameRate);
    if (!m_content) {
        // Nothing to sell or drive, but the game still starts and keeps the save.
        Platform::Log::Error("[Bootstrapper] the Boot scene names no game content");
        m_content = std::make_shared<GameContent>();
    }

    // The order matters: the wallet reads coins and ledger from the loaded save, and the profile
    // takes both save and wallet.
    GameServices::Clear();
    m_save = std::make_unique<SaveService>();
    m_save->Load();
    m_wallet = std::make_unique<Wallet>(*m_save);
    m_settings = std::make_unique<SettingsService>(*m_save);
    Loc::Load(&m_content->localization);
    m_profile = std::make_unique<PlayerProfile>(*m_save, *m_wallet, m_content);
    m_flow = std::make_unique<SceneFlow>(this);

    // The registry gets raw pointers; ownership stays with the members here, which is why
    // OnDestroy clears it.
    GameServices::Register<GameContent>(m_content.get());
    GameServices::Register<SaveService>(m_save.get());
    GameServices::Register<Wallet>(m_wallet.get());
    GameServices::Register<SettingsService>(m_settings.get());
    GameServices::Register<PlayerProfile>(m_profile.get());
    GameServices::Register<SceneFlow>(m_flow.get());

    m_settings->Apply();
    // Set only once the services are registered, so a true EnsureBooted means they can be looked
    // up.
    s_booted = true;
}

void Bootstrapper::Start() {
    if (!m_owner) return;
    // Gameplay is the one scene returned to; another name, or none, leads to the garage.
    if (s_returnScene == SceneFlow::Gameplay) {
        m_flow->LoadGameplay();
    } else {
        m_flow->LoadGarage();
    }
    s_returnScene.clear();
}

void Bootstrapper::Update() {
    if (!m_owner) return;
    const float now = Platform::Time::unscaledTime();
    // m_nextSave starts at 0, so the first update flushes at once. After a flush at 10.3 s the
    // next comes on the first frame from 12.3 s on.
    if (now < m_nextSave) return;
    m_nextSave = now + SaveInterval;
    m_save->Flush();
}

// Writes at once instead of waiting for the next interval, as a paused app may not get another
// update.
void Bootstrapper::OnApplicationPause(bool _paused) {
    if (m_owner && _paused) m_save->Write();
}

void Bootstrapper::OnApplicationQuit() {
    if (m_owner) m_save->Write();
}

void Bootstrapper::OnDestroy() {
    if (!m_owner) return;
    // The registry would hand out the services this object owned.
    GameServices::Clear();
    // Lets a later Boot scene build a new set of services.
    s_booted = false;
}

} // namespace Bentfold::Gameplay
