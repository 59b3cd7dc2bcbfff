/*
 * Runs one drive, from loading the map to the results or the way out. Awake fetches the services;
 * Run then takes the pending mode, loads the map scene, finds the spawn pose, builds the car and
 * enters Driving. Cars are built by VehicleFactory in routines, and m_spawning keeps the player's
 * and the parked cars from being built or swapped at the same time. Before a driven car is
 * destroyed or parked, its telemetry is added to the run totals, which Finish turns into rewards.
 * LeaveScene undoes the global clock and sound changes and releases what was spawned.
 */
#include "game/gameplay/session/GameSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/save/SaveService.h"
#include "game/core/services/Ads.h"
#include "game/core/services/CoinSource.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/content/MapDefinition.h"
#include "game/gameplay/content/PropDefinition.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/PropPlacement.h"
#include "game/gameplay/tools/TrussTools.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/WheelSkid.h"
#include "platform/assets/Assets.h"
#include "platform/assets/InstantiateOperation.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

using Platform::Quat;
using Platform::Vec3;
using Vehicles::VehicleConfiguration;
using Vehicles::VehicleController;
using Vehicles::VehicleDefinition;

// Set in Awake and cleared in OnDestroy; Run also uses it to see whether Awake went through.
GameSession* GameSession::s_current = nullptr;
// Carries a mode over the scene change: Restart fills it and the next session's Run moves it out.
// Empty means free roam.
std::unique_ptr<ISessionMode> GameSession::pendingMode;

namespace {

constexpr Vec3 Up{0.0f, 1.0f, 0.0f};

// The rotation of _rotation's heading alone: its yaw about the vertical axis.
Quat YawOnly(Quat _rotation) { return Quat::Euler(0.0f, Platform::EulerAngles(_rotation).y, 0.0f); }

// _v on the horizontal plane, normalised; zero when too short to have a direction.
Vec3 Flat(Vec3 _v) {
    _v.y = 0.0f;
    const float length = Platform::Length(_v);
    // A car standing on its nose has almost no horizontal direction; the limit avoids dividing by
    // a length near zero.
    return length > 1e-5f ? _v / length : Vec3{0.0f, 0.0f, 0.0f};
}

} // namespace

// Decided by the mode's type. Without a mode the cast gets a null pointer and gives null, so free
// roam counts as offline.
bool GameSession::online() const { return dynamic_cast<const IOnlineSession*>(m_mode.get()) != nullptr; }

// Added to the session's object on first use. Queries such as placingProp look at the member
// instead, so asking does not create it.
PropPlacement& GameSession::propPlacement() {
    if (!m_propPlacement) m_propPlacement = &gameObject().AddComponent<PropPlacement>();
    return *m_propPlacement;
}

TrussTools& GameSession::trussTools() {
    if (!m_trussTools) m_trussTools = &gameObject().AddComponent<TrussTools>();
    return *m_trussTools;
}

bool GameSession::placingProp() const { return m_propPlacement && m_propPlacement->active(); }

bool GameSession::freeCamera() const { return m_camera && m_camera->freeMode; }

// Either may stay null in a scene that does not set it, so later uses check them.
void GameSession::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_camera", m_camera);
    _settings.Read("m_driver", m_driver);
}

void GameSession::Awake() {
    // Leaving here keeps s_current unset and the service pointers unfetched; Run stops on the same
    // condition.
    if (!Bootstrapper::EnsureBooted(SceneFlow::Gameplay)) return;
    s_current = this;
    m_profile = GameServices::Get<PlayerProfile>();
    m_content = GameServices::Get<GameContent>();
    m_flow = GameServices::Get<SceneFlow>();
    SettingsService* settings = nullptr;
    if (GameServices::TryGet(settings)) {
        // The handler captures this, so the token is kept for OnDestroy to remove it.
        m_settingsToken = settings->changed.Add([this] { ApplySettings(); });
        m_settingsSubscribed = true;
    }
    ApplySettings();
}

// Copies the two settings into static flags, which therefore hold for all cars at once. Called at
// the start and on each settings change.
void GameSession::ApplySettings() {
    SettingsService* settings = nullptr;
    if (!GameServices::TryGet(settings)) return;
    Vehicles::VehicleDamage::engineDamageEnabled = settings->values().engineDamage;
    Vehicles::WheelSkid::marksEnabled = settings->values().skidMarks;
}

void GameSession::Start() { StartRoutine(Run()); }

Platform::Routine GameSession::Run() {
    if (s_current != this) co_return;
    // Moving empties pendingMode, so a later session does not inherit this mode by accident.
    m_mode = std::move(pendingMode);
    // A mode's own map goes before the one selected in the profile.
    m_map = m_mode && m_mode->map() ? m_mode->map() : m_profile->selectedMap();
    if (!m_map) {
        // Only an empty map catalogue gets here: there is nothing to drive on.
        FailToGarage("[GameSession] no map to load");
        co_return;
    }
    // Additive, because a single load would replace the scene this session lives in.
    m_mapHandle = Platform::Assets::LoadSceneAsync(m_map->scene, Platform::LoadSceneMode::Additive);
    while (!m_mapHandle->isDone()) {
        // The map takes the first 80% of the bar: half loaded shows as 0.4. The rest is filled
        // once the car has been built.
        m_flow->ReportProgress(m_mapHandle->progress() * 0.8f);
        co_await Platform::NextFrame{};
    }
    if (m_mapHandle->failed() || !m_mapHandle->scene().IsValid()) {
        // Dropped so that nothing later takes the failed load for a map to unload.
        m_mapHandle.reset();
        FailToGarage("[GameSession] map " + m_map->id + " failed to load");
        co_return;
    }
    Platform::Scenes::SetActiveScene(m_mapHandle->scene());
    FindSpawnPose();
    // A failed build does not end the session: it goes on without a car, which is why m_vehicle is
    // checked before use.
    co_await SpawnVehicle(m_spawnPosition, m_spawnRotation);

    m_flow->ReportProgress(1.0f);
    SaveService* save = nullptr;
    if (GameServices::TryGet(save)) ++save->data().stats.sessions;
    SetState(SessionState::Driving);
    m_flow->CompleteLoading();
    if (!m_mode) {
        GameEvents::Track("map_opened", GameEvents::Params({"map", m_map->id}));
    } else {
        // Begin comes last, so the mode finds the map loaded, the car's build finished and the
        // state at Driving.
        m_mode->Begin(*this);
    }
}

void GameSession::FailToGarage(const std::string& _error) {
    Platform::Log::Error(_error);
    m_flow->CompleteLoading();
    m_flow->LoadGarage();
}

// Three sources, each overriding the one before: the map's definition, a "SpawnPoint" object in
// its scene, and the mode.
void GameSession::FindSpawnPose() {
    m_spawnPosition = m_map->spawnPosition;
    m_spawnRotation = Quat::Euler(0.0f, m_map->spawnYaw, 0.0f);
    for (Platform::GameObject* root : m_mapHandle->scene().rootObjects()) {
        // Only root objects are searched, and the last one of that name wins.
        if (root->name != "SpawnPoint") continue;
        m_spawnPosition = root->transform().position();
        m_spawnRotation = YawOnly(root->transform().rotation());
    }
    Vec3 position;
    Quat rotation = Quat::Identity();
    if (m_mode && m_mode->GetSpawn(position, rotation)) {
        m_spawnPosition = position;
        m_spawnRotation = rotation;
    }
}

// Replaces the player's car with a newly built one at the given pose; the first spawn, respawns,
// flips and replacements all go through here.
Platform::Routine GameSession::SpawnVehicle(Vec3 _position, Quat _rotation) {
    m_spawning = true;
    if (m_vehicle) {
        // The telemetry goes with the car, so its figures must be taken before it is destroyed.
        Accumulate(m_vehicle.get());
        DestroyVehicle();
    }
    const VehicleDefinition* car = nullptr;
    const VehicleConfiguration* configuration = nullptr;
    if (m_mode && m_mode->vehicle()) {
        car = m_mode->vehicle();
        configuration = m_mode->configuration();
        if (!configuration && !car->configurations.empty()) configuration = &car->configurations.front();
    } else {
        // A car picked during this session outlasts a respawn; without one the profile's selection
        // is built.
        car = m_driven ? m_driven : m_profile->selectedVehicle();
        if (car) {
            const VehicleSave* save = m_profile->GetSave(car);
            configuration = car->GetConfiguration(save ? save->configuration : std::string());
        }
    }
    m_vehicleDefinition = car;
    m_vehicleConfiguration = configuration;

    VehicleFactory::Request request;
    request.vehicle = car;
    request.configuration = configuration;
    // A mode's car also gets the player's record if the player owns that car.
    request.save = car ? m_profile->GetSave(car) : nullptr;
    request.position = _position;
    request.rotation = _rotation;
    VehicleController* built = nullptr;
    // The callback only stores the pointer; built lives in this routine's frame, so it is still
    // there when the wait ends.
    co_await VehicleFactory::Spawn(request, m_profile, [&built](VehicleController* _car) { built = _car; });

    // Cleared after a failure too, and before the event, so a listener may already ask for another
    // spawn.
    m_spawning = false;
    if (built) {
        TakeOver(built);
        vehicleSpawned.Raise(built);
    }
}

void GameSession::TakeOver(VehicleController* _car) {
    m_vehicle = _car;
    m_currentAccumulated = false;
    const auto* telemetry = _car->gameObject().GetComponent<Vehicles::VehicleTelemetry>();
    // The damage the car brings along is the baseline; only what comes on top belongs to the run.
    m_damageAtTakeOver = telemetry ? telemetry->damage() : 0.0f;
    _car->controlled = true;
    if (m_driver) m_driver->vehicle = _car;
    if (m_camera) m_camera->SetTarget(_car);
}

// Adds a car's telemetry to the run totals: distance, air time and damage are summed, top speed
// and longest jump keep the higher value.
void GameSession::Accumulate(VehicleController* _car) {
    if (!_car) return;
    const auto* telemetry = _car->gameObject().GetComponent<Vehicles::VehicleTelemetry>();
    if (!telemetry) return;
    m_distance += telemetry->distanceMeters();
    m_topSpeed = std::max(m_topSpeed, telemetry->topSpeedKmh());
    m_air += telemetry->totalAirSeconds();
    m_longestAir = std::max(m_longestAir, telemetry->longestAirSeconds());
    // Only what the car took while it was the player's: a car parked and taken
    // again would otherwise bring its whole damage into the run each time.
    const bool current = _car == m_vehicle.get();
    // Taken over at damage 30 and now at 45, the current car adds 15, and the baseline moves to
    // 45. A reading below the baseline adds nothing.
    const float base = current ? m_damageAtTakeOver : 0.0f;
    m_damage += std::max(0.0f, telemetry->damage() - base);
    if (current) {
        // Tells ReportProgress that the totals already hold this car's figures, so they are not
        // added twice.
        m_currentAccumulated = true;
        m_damageAtTakeOver = telemetry->damage();
    }
}

void GameSession::Update() {
    if (m_state != SessionState::Driving) return;
    if (m_mode) m_mode->Tick(Platform::Time::deltaTime());
    // Unscaled time keeps the reports one second apart in slow motion too.
    if (Platform::Time::unscaledTime() >= m_reportAt) {
        m_reportAt = Platform::Time::unscaledTime() + 1.0f;
        ReportProgress();
    }
}

// Puts the live car's figures on top of the totals without changing them, so it can run any number
// of times before Accumulate.
void GameSession::ReportProgress() {
    float km = m_distance / 1000.0f;
    float topSpeed = m_topSpeed;
    float longestAir = m_longestAir;
    if (m_vehicle && !m_currentAccumulated) {
        if (const auto* telemetry = m_vehicle->gameObject().GetComponent<Vehicles::VehicleTelemetry>()) {
            km += telemetry->distanceMeters() / 1000.0f;
            topSpeed = std::max(topSpeed, telemetry->topSpeedKmh());
            longestAir = std::max(longestAir, telemetry->longestAirSeconds());
        }
    }
    // Distance is sent as the gain since the last report: 1.2 km reported and 1.5 km now gives
    // 0.3. The two records are sent whole.
    GameEvents::runProgress.Raise(std::max(0.0f, km - m_reportedKm), topSpeed, longestAir);
    m_reportedKm = km;
}

void GameSession::SetState(SessionState _state) {
    // Stored before the event, so listeners that ask for the state get the new one.
    m_state = _state;
    stateChanged.Raise(_state);
}

// Online the clock runs at full speed. Elsewhere placing a prop stops it, and otherwise the chosen
// slow motion applies.
void GameSession::ApplyTimeScale() {
    if (online()) {
        Platform::Time::setTimeScale(1.0f);
    } else {
        Platform::Time::setTimeScale(placingProp() ? 0.0f : m_slowMotion);
    }
}

void GameSession::Respawn() {
    if (m_state != SessionState::Driving || m_spawning) return;
    if (!online()) Ads::ShowInterstitialPaced("respawn", RespawnAdGap);
    Vec3 position = m_spawnPosition;
    Quat rotation = m_spawnRotation;
    // Gets the start pose already filled in and may overwrite it, so leaving it untouched means
    // the normal spawn point.
    if (respawnPoint) respawnPoint(position, rotation);
    RespawnAt(position, rotation);
}

// The car is not moved but built anew; SpawnVehicle first books the old one into the totals and
// removes it.
void GameSession::RespawnAt(Vec3 _position, Quat _rotation) {
    StartRoutine(SpawnVehicle(_position, _rotation));
}

// Online only the state changes: the clock and the sound go on.
void GameSession::Pause() {
    if (m_state != SessionState::Driving) return;
    if (!online()) {
        Platform::Time::setTimeScale(0.0f);
        Platform::AudioListener::setPaused(true);
    }
    SetState(SessionState::Paused);
}

void GameSession::Resume() {
    if (m_state != SessionState::Paused) return;
    // Not simply 1, so slow motion chosen before the pause comes back.
    ApplyTimeScale();
    Platform::AudioListener::setPaused(false);
    SetState(SessionState::Driving);
}

// Ends the run with rewards, from Driving or from the pause. The current car is accumulated first,
// because the result is computed from the totals alone.
void GameSession::Finish() {
    if (m_state != SessionState::Driving && m_state != SessionState::Paused) return;
    Accumulate(m_vehicle.get());
    Platform::Time::setTimeScale(0.0f);
    Platform::AudioListener::setPaused(true);
    m_lastResult = RunResult::Compute(m_distance / 1000.0f, m_topSpeed, m_air, m_longestAir, m_damage,
                                      *m_content->economy);
    // A mode without free-roam rewards gets an empty result, which is then also what the stats and
    // the wallet receive. The events still carry the real figures.
    if (m_mode && !m_mode->freeRoamRewards()) m_lastResult = RunResult{};
    ReportProgress();
    GameEvents::runFinished.Raise(m_distance / 1000.0f, m_topSpeed, m_longestAir, m_damage);
    SaveService* save = nullptr;
    if (GameServices::TryGet(save)) {
        StatsSave& stats = save->data().stats;
        stats.totalDistanceKm += m_lastResult.distanceKm;
        stats.bestSpeedKmh = std::max(stats.bestSpeedKmh, m_lastResult.topSpeedKmh);
        stats.longestAirSeconds = std::max(stats.longestAirSeconds, m_lastResult.longestAirSeconds);
    }
    Wallet* wallet = nullptr;
    if (GameServices::TryGet(wallet)) wallet->Add(m_lastResult.total, CoinSource::Run);
    // After the stats and the coins, so that one write covers both.
    if (save) save->Write();
    SetState(SessionState::Results);
}

// Ends a mode's run without coins, stats or a save write. Unlike Finish it leaves the clock and
// the sound running behind the results.
void GameSession::EndMode() {
    if (m_state != SessionState::Driving && m_state != SessionState::Paused) return;
    Platform::Time::setTimeScale(1.0f);
    Platform::AudioListener::setPaused(false);
    Accumulate(m_vehicle.get());
    m_lastResult = RunResult{};
    ReportProgress();
    GameEvents::runFinished.Raise(m_distance / 1000.0f, m_topSpeed, m_longestAir, m_damage);
    SetState(SessionState::Results);
}

// Clock and sound are global and would otherwise carry their paused state into the next scene. The
// mode's End comes after the cars and props are released, so it no longer finds a player car.
void GameSession::LeaveScene() {
    Platform::Time::setTimeScale(1.0f);
    Platform::AudioListener::setPaused(false);
    ClearProps();
    ClearExtras();
    ClearParked();
    DestroyVehicle();
    if (m_mode) m_mode->End();
    // The map scene goes with its handle, whichever way the drive is left.
    if (m_mapHandle) {
        if (m_mapHandle->scene().IsValid()) Platform::SceneManager::UnloadSceneAsync(m_mapHandle->scene());
        m_mapHandle.reset();
    }
}

// The mode is handed to the next session through the static pendingMode; a null _mode starts free
// roam.
void GameSession::Restart(std::unique_ptr<ISessionMode> _mode) {
    Ads::ShowInterstitialPaced("restart", LeaveAdGap);
    LeaveScene();
    pendingMode = std::move(_mode);
    m_flow->LoadGameplay();
}

void GameSession::ExitToGarage() {
    Ads::ShowInterstitialPaced("exit_to_garage", LeaveAdGap);
    LeaveScene();
    m_mode.reset();
    m_flow->LoadGarage();
}

void GameSession::ToggleEngine() {
    if (m_vehicle) m_vehicle->ToggleEngine();
}

void GameSession::CycleCamera() {
    if (m_camera) m_camera->CycleMode();
}

void GameSession::DestroyVehicle() {
    // The driver lets go first, so it does not keep steering a car that is being destroyed.
    if (m_driver) m_driver->vehicle = nullptr;
    if (m_vehicle) Release(&m_vehicle->gameObject());
    m_vehicle = nullptr;
}

void GameSession::Release(Platform::GameObject* _object) {
    if (!_object) return;
    // Instances made through Assets go back there; an object it does not accept is destroyed
    // directly.
    if (!Platform::Assets::ReleaseInstance(*_object)) Platform::Object::Destroy(_object);
}

void GameSession::OnDestroy() {
    // Another session may already have taken the slot, and clearing it then would cut that one
    // off.
    if (s_current == this) s_current = nullptr;
    SettingsService* settings = nullptr;
    if (m_settingsSubscribed && GameServices::TryGet(settings)) settings->changed.Remove(m_settingsToken);
    Platform::Time::setTimeScale(1.0f);
}

// ---- The sandbox ------------------------------------------------------------

void GameSession::Park(VehicleController& _car) {
    // The last input would stay in force once nobody drives the car, so the pedals and the
    // steering are zeroed and the handbrake is held.
    _car.controlled = false;
    _car.input.throttle = 0.0f;
    _car.input.steer = 0.0f;
    _car.input.handbrake = true;
    _car.StopEngine();
}

// Beside the player's car in normal view, in front of the camera in free view or without a car.
void GameSession::ParkingPlace(Vec3& _position, Quat& _rotation) const {
    if (!freeCamera() && m_vehicle) {
        const Platform::Transform& car = m_vehicle->transform();
        const Vec3 right = Flat(car.right());
        const Vec3 forward = Flat(car.forward());
        const Vec3 origin = car.position();
        // Tried in this order: right, left, ahead, behind, the two front corners, then twice as
        // far to each side.
        const Vec3 offsets[] = {right * 4.5f,   right * -4.5f, forward * 9.0f,
                                forward * -9.0f, right * 4.5f + forward * 9.0f, right * -4.5f + forward * 9.0f,
                                right * 9.0f,   right * -9.0f};
        _rotation = Platform::Length(forward) > 0.0f ? Quat::LookRotation(forward, Up) : Quat::Identity();
        for (const Vec3& offset : offsets) {
            const Vec3 place = origin + offset;
            const bool taken = std::any_of(m_parked.begin(), m_parked.end(), [&](const ParkedCar& _parked) {
                // 12.25 is 3.5 squared: a parked car within 3.5 units takes the place. Only parked
                // cars are looked at, not walls or props.
                return _parked.vehicle && Platform::LengthSquared(_parked.vehicle->transform().position() - place) < 12.25f;
            });
            if (!taken) {
                _position = place + Up * 0.5f;
                return;
            }
        }
        // With all eight places taken the car goes further ahead and higher, without another
        // check.
        _position = origin + forward * 12.0f + Up * 2.0f;
        return;
    }
    const Platform::Transform& camera = m_camera ? m_camera->transform() : transform();
    const Vec3 ahead = camera.position() + camera.forward() * 8.0f;
    Platform::RaycastHit hit;
    // The ray starts 50 above the point, so ground higher than the camera's aim is still found.
    // Without a hit the point itself is used.
    _position = Platform::Physics::Raycast(ahead + Up * 50.0f, -Up, hit, 2000.0f) ? hit.point : ahead;
    _position = _position + Up * 0.5f;
    _rotation = YawOnly(camera.rotation());
}

// True means the build has started, not that it succeeded. Since m_spawning lets one such build
// run at a time, MaxParked cannot be passed by several in parallel.
bool GameSession::SpawnParked(const VehicleDefinition* _car) {
    if (m_state != SessionState::Driving || !sandbox() || m_spawning || !_car || !m_profile->Owns(_car) ||
        m_parked.size() >= MaxParked)
        return false;
    Vec3 position;
    Quat rotation = Quat::Identity();
    ParkingPlace(position, rotation);
    StartRoutine(ParkedRoutine(_car, position, rotation));
    return true;
}

Platform::Routine GameSession::ParkedRoutine(const VehicleDefinition* _car, Vec3 _position, Quat _rotation) {
    m_spawning = true;
    const VehicleSave* save = m_profile->GetSave(_car);
    VehicleFactory::Request request;
    request.vehicle = _car;
    request.configuration = _car->GetConfiguration(save ? save->configuration : std::string());
    request.save = save;
    request.position = _position;
    request.rotation = _rotation;
    VehicleController* built = nullptr;
    co_await VehicleFactory::Spawn(request, m_profile, [&built](VehicleController* _built) { built = _built; });
    m_spawning = false;
    // After a failed build the list is unchanged, so carsChanged is not raised.
    if (!built) co_return;
    Park(*built);
    m_parked.push_back(ParkedCar{built, _car});
    carsChanged.Raise();
}

// Swaps the player into a parked car and leaves the current one parked where it stands. Nothing is
// built, so it all happens within this call.
void GameSession::Drive(const ParkedCar& _car) {
    if (m_state != SessionState::Driving || m_spawning) return;
    // Found by address: _car must be an element of m_parked itself, as a copy would not match.
    const auto entry = std::find_if(m_parked.begin(), m_parked.end(),
                                    [&](const ParkedCar& _parked) { return &_parked == &_car; });
    if (entry == m_parked.end() || !entry->vehicle) return;
    // Copied because the erase below invalidates both entry and _car.
    const ParkedCar taken = *entry;
    m_parked.erase(entry);
    if (m_vehicle) {
        // Booked first and reset after, so the same distance is not counted again when this car is
        // driven later.
        Accumulate(m_vehicle.get());
        if (auto* telemetry = m_vehicle->gameObject().GetComponent<Vehicles::VehicleTelemetry>()) telemetry->ResetStats();
        Park(*m_vehicle);
        m_parked.push_back(ParkedCar{m_vehicle, m_vehicleDefinition});
    }
    if (freeCamera()) SetCameraFree(false);
    VehicleController* car = taken.vehicle.get();
    // Remembered so that a respawn builds this car and not the profile's selection.
    m_driven = taken.definition;
    m_vehicleDefinition = taken.definition;
    const VehicleSave* save = m_profile->GetSave(taken.definition);
    m_vehicleConfiguration = taken.definition->GetConfiguration(save ? save->configuration : std::string());
    if (auto* telemetry = car->gameObject().GetComponent<Vehicles::VehicleTelemetry>()) telemetry->ResetStats();
    // Releases the handbrake that Park put on.
    car->input = Vehicles::VehicleInput{};
    TakeOver(car);
    car->StartEngine();
    vehicleSpawned.Raise(car);
    carsChanged.Raise();
}

void GameSession::RemoveParked(const ParkedCar& _car) {
    const auto entry = std::find_if(m_parked.begin(), m_parked.end(),
                                    [&](const ParkedCar& _parked) { return &_parked == &_car; });
    if (entry == m_parked.end()) return;
    // Fetched before the erase, after which neither the entry nor _car may be read.
    Platform::GameObject* object = entry->vehicle ? &entry->vehicle->gameObject() : nullptr;
    m_parked.erase(entry);
    Release(object);
    carsChanged.Raise();
}

// Switches to the nearest parked car and then removes the old one, so the player is not left
// without a car. With nothing parked it does nothing.
void GameSession::RemoveCurrent() {
    if (!m_vehicle || m_parked.empty() || m_spawning) return;
    const Vec3 here = m_vehicle->transform().position();
    const ParkedCar* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const ParkedCar& parked : m_parked) {
        if (!parked.vehicle) continue;
        // Squared distances are enough to compare and spare the root.
        const float distance = Platform::LengthSquared(parked.vehicle->transform().position() - here);
        if (distance < best) {
            best = distance;
            nearest = &parked;
        }
    }
    if (!nearest) return;
    // Drive puts another car into m_vehicle, so the old one has to be remembered here.
    VehicleController* previous = m_vehicle.get();
    Drive(*nearest);
    // Drive has put the old car into m_parked, where it is looked up again. If Drive refused, it
    // is not there and nothing is removed.
    for (const ParkedCar& parked : m_parked) {
        if (parked.vehicle.get() == previous) {
            RemoveParked(parked);
            // Needed: RemoveParked has erased from the list being walked, so the loop must not go
            // on.
            break;
        }
    }
}

// Builds the chosen car at the place and heading of the current one, which SpawnVehicle removes.
// Without a car the spawn pose is used.
void GameSession::Replace(const VehicleDefinition* _car) {
    if (m_state != SessionState::Driving || (!sandbox() && !online()) || m_spawning || !_car ||
        !m_profile->Owns(_car))
        return;
    // A mod car never goes online: the room would be told of a car the others do not have.
    if (_car->isMod && online()) return;
    m_driven = _car;
    Vec3 position = m_spawnPosition;
    Quat rotation = m_spawnRotation;
    if (m_vehicle) {
        position = m_vehicle->transform().position() + Up * 0.5f;
        rotation = YawOnly(m_vehicle->transform().rotation());
    }
    if (freeCamera()) SetCameraFree(false);
    // Takes parameters instead of captures: a routine's frame copies its parameters, while
    // captures would die with the temporary lambda at the first wait.
    StartRoutine([](GameSession* _session, Vec3 _position, Quat _rotation) -> Platform::Routine {
        co_await _session->SpawnVehicle(_position, _rotation);
        _session->carsChanged.Raise();
    }(this, position, rotation));
}

void GameSession::ClearProps() {
    // Entries whose object is already gone give null, which Release ignores.
    for (Platform::Ptr<Platform::GameObject>& prop : m_props) Release(prop.get());
    m_props.clear();
}

void GameSession::ClearExtras() {
    for (Platform::Ptr<Platform::GameObject>& extra : m_extras) Release(extra.get());
    m_extras.clear();
}

void GameSession::ClearParked() {
    for (ParkedCar& parked : m_parked) {
        if (parked.vehicle) Release(&parked.vehicle->gameObject());
    }
    m_parked.clear();
    carsChanged.Raise();
}

// Rebuilds the car upright at its own place, lifted by FlipLift, keeping only its heading. It
// shares the "respawn" ad pacing with Respawn.
void GameSession::Flip() {
    if (m_state != SessionState::Driving || m_spawning || !m_vehicle) return;
    if (!online()) Ads::ShowInterstitialPaced("respawn", RespawnAdGap);
    const Platform::Transform& car = m_vehicle->transform();
    RespawnAt(car.position() + Up * FlipLift, YawOnly(car.rotation()));
}

void GameSession::MoveVehicleToCamera() {
    if (m_state != SessionState::Driving || m_spawning || !sandbox() || !m_camera) return;
    const Platform::Transform& camera = m_camera->transform();
    Vec3 point = camera.position();
    Platform::RaycastHit hit;
    // The ground straight below is preferred, but not when the ray meets something with a rigid
    // body, such as a car. Then the view direction is tried, and last the camera's own position.
    if (Platform::Physics::Raycast(camera.position(), -Up, hit, 2000.0f) && !hit.rigidBody) {
        point = hit.point;
    } else if (Platform::Physics::Raycast(camera.position(), camera.forward(), hit, 500.0f)) {
        point = hit.point;
    }
    // Its yaw as it looked: switching the free view off swings the camera behind the car.
    const Quat yaw = YawOnly(camera.rotation());
    SetCameraFree(false);
    RespawnAt(point + Up * 0.5f, yaw);
}

void GameSession::SetSlowMotion(float _scale) {
    if (online()) return;
    // Kept even while paused or placing a prop, and applied by ApplyTimeScale later. Values
    // outside 0 to 1 are clamped: 2 becomes 1.
    m_slowMotion = std::clamp(_scale, 0.0f, 1.0f);
    if (m_state == SessionState::Driving && !placingProp()) Platform::Time::setTimeScale(m_slowMotion);
}

void GameSession::ToggleFreeCamera() {
    if (sandbox()) SetCameraFree(!freeCamera());
}

// The driver is switched off while the view is free, and the car's input is cleared so that it
// does not run on with the last throttle.
void GameSession::SetCameraFree(bool _on) {
    if (m_camera) m_camera->SetFreeMode(_on);
    if (m_driver) m_driver->setEnabled(!_on);
    if (m_vehicle) m_vehicle->input = Vehicles::VehicleInput{};
}

void GameSession::SpawnExtraVehicle(const VehicleDefinition* _car, const VehicleConfiguration* _configuration,
                                    Vec3 _position, Quat _rotation, SpawnedVehicle _done) {
    StartRoutine(ExtraVehicleRoutine(_car, _configuration, _position, _rotation, std::move(_done)));
}

// Builds a car that is not the player's: no save and no profile, so it keeps the template's paint.
// It neither checks nor sets m_spawning, so several may be built at once.
Platform::Routine GameSession::ExtraVehicleRoutine(const VehicleDefinition* _car,
                                                   const VehicleConfiguration* _configuration, Vec3 _position,
                                                   Quat _rotation, SpawnedVehicle _done) {
    VehicleFactory::Request request;
    request.vehicle = _car;
    request.configuration = _configuration;
    if (!request.configuration && _car && !_car->configurations.empty())
        request.configuration = &_car->configurations.front();
    request.position = _position;
    request.rotation = _rotation;
    VehicleController* built = nullptr;
    co_await VehicleFactory::Spawn(request, nullptr, [&built](VehicleController* _built) { built = _built; });
    if (built) {
        // Listed so that ClearExtras releases it when the scene is left.
        m_extras.emplace_back(&built->gameObject());
        for (Platform::AudioSource* source : built->gameObject().GetComponentsInChildren<Platform::AudioSource>(true))
            source->volume *= 0.5f;
    }
    // Called after a failure too, then with null.
    if (_done) _done(built);
}

// Goes to the extras, so it does not count against MaxProps.
void GameSession::SpawnPropAt(const PropDefinition* _prop, Vec3 _position, Quat _rotation, SpawnedObject _done) {
    StartRoutine(PropRoutine(_prop, _position, _rotation, true, std::move(_done)));
}

Platform::Routine GameSession::PropRoutine(const PropDefinition* _prop, Vec3 _position, Quat _rotation, bool _extra,
                                           SpawnedObject _done) {
    Platform::GameObject* object = nullptr;
    // A missing prop or an invalid key skips the build, but _done is still called, with null.
    if (_prop && Platform::Assets::IsValidKey(_prop->templateKey)) {
        std::shared_ptr<Platform::InstantiateOperation> operation =
            Platform::Assets::InstantiateAsync(_prop->templateKey, _position, _rotation);
        co_await operation;
        object = operation->instance();
    }
    if (object) {
        if (_extra) {
            m_extras.emplace_back(object);
        } else {
            m_props.emplace_back(object);
            // Beyond MaxProps the oldest props go first, as new ones are added at the back.
            while (m_props.size() > MaxProps) {
                Release(m_props.front().get());
                m_props.erase(m_props.begin());
            }
        }
    }
    if (_done) _done(object);
}

void GameSession::DestroyExtra(Platform::GameObject* _object) {
    if (!_object) return;
    // Taken off the list before the release, so ClearExtras does not release it a second time.
    std::erase_if(m_extras, [&](const Platform::Ptr<Platform::GameObject>& _extra) { return _extra.get() == _object; });
    Release(_object);
}

// Places a prop for the player, who may do so while driving unless the mode forbids props. Free
// roam has no mode and allows them.
void GameSession::PlaceProp(const PropDefinition* _prop, Vec3 _position, Quat _rotation) {
    if (m_state != SessionState::Driving || !_prop || _prop->templateKey.empty()) return;
    if (m_mode && !m_mode->allowProps()) return;
    StartRoutine(PropRoutine(_prop, _position, _rotation, false, nullptr));
}

void GameSession::SpawnProp(const PropDefinition* _prop) {
    if (!m_vehicle) return;
    const Platform::Transform& car = m_vehicle->transform();
    // A null prop gets as far as PlaceProp, which turns it away; the zero only avoids reading
    // through it here.
    const float distance = _prop ? _prop->spawnDistance : 0.0f;
    PlaceProp(_prop, car.position() + car.forward() * distance + Up * 1.5f, YawOnly(car.rotation()));
}

} // namespace Bentfold::Gameplay
