#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "game/gameplay/session/ISessionMode.h"
#include "game/gameplay/session/RunResult.h"
#include "game/gameplay/session/SessionState.h"
#include "platform/base/Event.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneLoad.h"

namespace Platform {
class GameObject;
}

namespace Bentfold {
class SceneFlow;
}

namespace Bentfold::Vehicles {
class VehicleController;
struct VehicleConfiguration;
struct VehicleDefinition;
} // namespace Bentfold::Vehicles

namespace Bentfold::Gameplay {

class GameContent;
class PlayerDriver;
class PlayerProfile;
class PropPlacement;
class TrussTools;
class VehicleCamera;
struct MapDefinition;
struct PropDefinition;

// A car the player parked beside them in free roam.
struct ParkedCar {
    Platform::Ptr<Vehicles::VehicleController> vehicle;
    const Vehicles::VehicleDefinition* definition = nullptr;
};

// The component of the scene "Gameplay" that runs one drive: the map scene
// loaded beside it, the spawn pose, the player's car, driving, the mode's
// ticks, progress reports, pause, results, restart and leaving; and the
// sandbox around it (parked cars, props, flip, slow motion, the free camera,
// the extra cars and props of modes). It and the prop placement are the only
// code that sets the time scale and pauses the audio listener.
class GameSession : public Platform::Component {
public:
    static constexpr float FlipLift = 2.0f;
    static constexpr size_t MaxProps = 20;
    static constexpr size_t MaxParked = 5;
    static constexpr float RespawnAdGap = 300.0f;
    static constexpr float LeaveAdGap = 180.0f;

    using RespawnPoint = std::function<void(Platform::Vec3&, Platform::Quat&)>;

    // The live session; none outside "Gameplay".
    static GameSession* current() { return s_current; }
    // The mode of the next session, taken at its start.
    static std::unique_ptr<ISessionMode> pendingMode;

    // Set by a mode to move respawns; none respawns at the spawn pose.
    RespawnPoint respawnPoint;
    Platform::Event<Vehicles::VehicleController*> vehicleSpawned;
    Platform::Event<SessionState> stateChanged;
    // After the parked list or the current car changed.
    Platform::Event<> carsChanged;

    ISessionMode* mode() const { return m_mode.get(); }
    SessionState state() const { return m_state; }
    Vehicles::VehicleController* vehicle() const { return m_vehicle.get(); }
    const Vehicles::VehicleDefinition* vehicleDefinition() const { return m_vehicleDefinition; }
    const Vehicles::VehicleConfiguration* vehicleConfiguration() const { return m_vehicleConfiguration; }
    const MapDefinition* map() const { return m_map; }
    const RunResult& lastResult() const { return m_lastResult; }
    bool online() const;
    bool sandbox() const { return m_mode == nullptr; }
    bool busy() const { return m_spawning; }
    VehicleCamera* vehicleCamera() const { return m_camera.get(); }
    PlayerDriver* driver() const { return m_driver.get(); }
    Platform::Vec3 spawnPosition() const { return m_spawnPosition; }
    Platform::Quat spawnRotation() const { return m_spawnRotation; }
    std::span<const ParkedCar> parked() const { return m_parked; }
    float slowMotion() const { return m_slowMotion; }
    bool freeCamera() const;
    // The extra cars and props a mode spawned, and the player's props, oldest first.
    std::span<const Platform::Ptr<Platform::GameObject>> extras() const { return m_extras; }
    std::span<const Platform::Ptr<Platform::GameObject>> props() const { return m_props; }

    // The sandbox tools, added to the session's object on first use.
    PropPlacement& propPlacement();
    TrussTools& trussTools();
    // A prop is being placed: time stays stopped offline.
    bool placingProp() const;

    void Respawn();
    void Pause();
    void Resume();
    void Finish();
    void EndMode();
    void Restart(std::unique_ptr<ISessionMode> _mode);
    void ExitToGarage();
    void ToggleEngine();
    void CycleCamera();
    void SetState(SessionState _state);

    bool SpawnParked(const Vehicles::VehicleDefinition* _car);
    void Drive(const ParkedCar& _car);
    void Replace(const Vehicles::VehicleDefinition* _car);
    void RemoveParked(const ParkedCar& _car);
    void RemoveCurrent();
    void ClearProps();
    void ClearExtras();
    void ClearParked();
    void Flip();
    void MoveVehicleToCamera();
    void SetSlowMotion(float _scale);
    void ToggleFreeCamera();
    void SetCameraFree(bool _on);
    using SpawnedVehicle = std::function<void(Vehicles::VehicleController*)>;
    using SpawnedObject = std::function<void(Platform::GameObject*)>;
    void SpawnExtraVehicle(const Vehicles::VehicleDefinition* _car, const Vehicles::VehicleConfiguration* _configuration,
                           Platform::Vec3 _position, Platform::Quat _rotation, SpawnedVehicle _done);
    void SpawnPropAt(const PropDefinition* _prop, Platform::Vec3 _position, Platform::Quat _rotation,
                     SpawnedObject _done);
    void DestroyExtra(Platform::GameObject* _object);
    void PlaceProp(const PropDefinition* _prop, Platform::Vec3 _position, Platform::Quat _rotation);
    void SpawnProp(const PropDefinition* _prop);

    // Where the next parked car goes.
    void ParkingPlace(Platform::Vec3& _position, Platform::Quat& _rotation) const;
    // A car standing by: not controlled, no throttle or steering, handbrake on, engine off.
    static void Park(Vehicles::VehicleController& _car);

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static GameSession* s_current;

    // From the first frame: the map, the spawn pose, the car, driving.
    Platform::Routine Run();
    Platform::Routine SpawnVehicle(Platform::Vec3 _position, Platform::Quat _rotation);
    Platform::Routine ParkedRoutine(const Vehicles::VehicleDefinition* _car, Platform::Vec3 _position,
                                    Platform::Quat _rotation);
    Platform::Routine PropRoutine(const PropDefinition* _prop, Platform::Vec3 _position, Platform::Quat _rotation,
                                  bool _extra, SpawnedObject _done);
    Platform::Routine ExtraVehicleRoutine(const Vehicles::VehicleDefinition* _car,
                                          const Vehicles::VehicleConfiguration* _configuration,
                                          Platform::Vec3 _position, Platform::Quat _rotation, SpawnedVehicle _done);
    void ApplySettings();
    void FailToGarage(const std::string& _error);
    void FindSpawnPose();
    // Makes _car the player's car: controlled, driven, followed, its figures counted from now.
    void TakeOver(Vehicles::VehicleController* _car);
    void Accumulate(Vehicles::VehicleController* _car);
    void ReportProgress();
    void ApplyTimeScale();
    void LeaveScene();
    void DestroyVehicle();
    void RespawnAt(Platform::Vec3 _position, Platform::Quat _rotation);
    static void Release(Platform::GameObject* _object);

    Platform::Ptr<VehicleCamera> m_camera;
    Platform::Ptr<PlayerDriver> m_driver;
    std::unique_ptr<ISessionMode> m_mode;
    SessionState m_state = SessionState::Loading;
    Platform::Ptr<Vehicles::VehicleController> m_vehicle;
    const Vehicles::VehicleDefinition* m_vehicleDefinition = nullptr;
    const Vehicles::VehicleConfiguration* m_vehicleConfiguration = nullptr;
    const MapDefinition* m_map = nullptr;
    RunResult m_lastResult;
    PlayerProfile* m_profile = nullptr;
    const GameContent* m_content = nullptr;
    SceneFlow* m_flow = nullptr;
    std::shared_ptr<Platform::SceneLoad> m_mapHandle;
    Platform::Vec3 m_spawnPosition;
    Platform::Quat m_spawnRotation = Platform::Quat::Identity();
    float m_distance = 0.0f;
    float m_topSpeed = 0.0f;
    float m_air = 0.0f;
    float m_longestAir = 0.0f;
    float m_damage = 0.0f;
    // The current car's damage when it became the player's: only what it gains
    // as the player's car counts, however often it is parked and taken again.
    float m_damageAtTakeOver = 0.0f;
    // The current car's figures are in the totals already (Finish, EndMode).
    bool m_currentAccumulated = false;
    bool m_spawning = false;
    float m_reportedKm = 0.0f;
    float m_reportAt = 0.0f;
    float m_slowMotion = 1.0f;
    Platform::Ptr<PropPlacement> m_propPlacement;
    Platform::Ptr<TrussTools> m_trussTools;
    const Vehicles::VehicleDefinition* m_driven = nullptr;
    std::vector<ParkedCar> m_parked;
    std::vector<Platform::Ptr<Platform::GameObject>> m_props;
    std::vector<Platform::Ptr<Platform::GameObject>> m_extras;
    uint64_t m_settingsToken = 0;
    bool m_settingsSubscribed = false;
};

} // namespace Bentfold::Gameplay
