#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/vehicles/EngineEvent.h"
#include "game/vehicles/IWaterReceiver.h"
#include "game/vehicles/VehicleInput.h"
#include "platform/base/Event.h"
#include "platform/json/Json.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"

class KvConstraint;
class KvSoftBody;

namespace Bentfold::Vehicles {

// Drives one car whose body is a soft body (the frame on the same object) and
// whose wheels are soft bodies on motorised joints below it. Before every
// advance of the physics world it moves the steering (through the plastic
// offsets of four steering links of the frame), ramps the throttle, picks the
// gear and sets every wheel motor's rate and torque; each frame it derives the
// speed and counts the time spent in water. It owns the engine's state.
class VehicleController final : public Platform::Component, public IWaterReceiver {
public:
    // Torque split between the axles.
    enum class WheelDrive : int { AWD = 0, FWD = 1, RWD = 2 };

    struct Drivetrain {
        // Gear ratios, first gear first; at least one.
        std::vector<float> gears{6.6f, 4.0f, 2.8f, 2.1f, 1.6f};
        float diffGear = 4.5f;      // final drive ratio
        float minRpm = 5000.0f;     // shift down below
        float maxRpm = 8000.0f;     // shift up above
        float targetRpm = 15000.0f; // engine rpm the motors' target rate stands for
        float enginePower = 80.0f;  // torque scale
        WheelDrive wheelDrive = WheelDrive::AWD;
        float throttleSpeed = 1.0f; // speed factor of the throttle ramp
    };

    struct Steering {
        float baseLength = 3.0f; // m, wheelbase of the Ackermann formula
        float baseWidth = 1.5f;  // m, track of the Ackermann formula
        float speed = 1.5f;      // rad/s the steering angle travels
        float angle = 0.5f;      // rad, the largest steering angle
    };

    static constexpr float HandbrakeTorque = 50000.0f;
    static constexpr float ReverseBrakeTorque = 50000.0f;
    // Seconds in water that break the engine.
    static constexpr float FloodTime = 5.0f;

    const Drivetrain& drivetrain() const { return *m_drivetrain; }
    const Steering& steeringSettings() const { return *m_steering; }
    bool isProp() const { return m_isProp; }

    // Someone drives the car: only then are throttle, gears and motors updated.
    bool controlled = false;
    // The driving command (a copy is read and written).
    VehicleInput input;
    // Seconds the engine start takes (the audio sets it).
    float startDelay = 1.0f;
    // Engine state changes and gear shifts.
    Platform::Event<EngineEvent> engineEvent;

    bool engineRunning() const { return m_engineRunning; }
    bool engineBroken() const { return m_engineBroken; }
    bool inWater() const { return m_inWater; }
    // The applied throttle -1..1, after the ramp.
    float throttle() const { return m_throttle; }
    // rad, the current steering angle.
    float steering() const { return m_steeringAngle; }
    int32_t gear() const { return m_gear; }
    float engineRpm() const { return m_engineRpm; }
    // m/s along the car's forward axis, signed; refreshed only while controlled.
    float forwardSpeed() const { return m_forwardSpeed; }
    // |forwardSpeed| in km/h, refreshed each frame.
    float speedKmh() const { return m_speedKmh; }
    // Brake lamps should light.
    bool braking() const { return m_braking; }
    // Reverse lamps and the reverse sound should run.
    bool reversing() const { return m_reversing; }
    KvSoftBody* frame() const { return m_frame.get(); }
    // The motorised joints, in the order found at start-up.
    const std::vector<Platform::Ptr<KvConstraint>>& wheels() const { return m_wheels; }
    // Whether all four steering links were found.
    bool hasSteering() const { return m_hasSteering; }
    // The start-up work is done (the wheel list is known).
    bool started() const { return m_started; }

    // Keeps the given records (none gives a default one) and the prop flag;
    // before the car first runs.
    void Configure(std::shared_ptr<Drivetrain> _drivetrain, std::shared_ptr<Steering> _steering, bool _isProp);
    void SetEnginePower(float _power);

    void StartEngine();
    void StopEngine();
    void ToggleEngine();
    void BreakEngine();

    void OnWaterEnter() override { m_inWater = true; }
    void OnWaterExit() override { m_inWater = false; }

    // The drive step, before each advance of the physics world.
    void Step();

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Subscribe();
    void Unsubscribe();
    void ComputeSteering();
    void UpdateSteering();
    void UpdateThrottle();
    void RampThrottle(float _dt);
    // rad/s of the slowest live wheel; 0 when none is left.
    float SlowestWheelSpeed() const;
    float Ratio(int32_t _gear) const;
    void ClampGear();
    void DriveWheels(float _motorRate, float _baseTorque);
    // The engine start: [Starting], startDelay seconds of scaled time, [Started].
    Platform::Routine EngineStart();

    std::shared_ptr<Drivetrain> m_drivetrain = std::make_shared<Drivetrain>();
    std::shared_ptr<Steering> m_steering = std::make_shared<Steering>();
    bool m_isProp = false;
    bool m_engineRunning = true;
    bool m_engineBroken = false;
    bool m_inWater = false;
    float m_throttle = 0.0f;
    float m_steeringAngle = 0.0f;
    int32_t m_gear = 0;
    float m_engineRpm = 0.0f;
    float m_forwardSpeed = 0.0f;
    float m_speedKmh = 0.0f;
    bool m_braking = false;
    bool m_reversing = false;
    Platform::Ptr<KvSoftBody> m_frame;
    std::vector<Platform::Ptr<KvConstraint>> m_wheels;
    std::vector<Platform::Ptr<KvConstraint>> m_constraints;
    std::vector<Platform::Event<>::Token> m_breakTokens;
    int32_t m_steerR0 = 0, m_steerR1 = 0, m_steerL0 = 0, m_steerL1 = 0;
    float m_steerR0Length = 0.0f, m_steerR1Length = 0.0f, m_steerL0Length = 0.0f, m_steerL1Length = 0.0f;
    float m_steerHand = 0.0f;
    bool m_hasSteering = false;
    float m_frontForce = 0.0f;
    float m_backForce = 0.0f;
    float m_oldThrottle = 0.0f;
    float m_gearTime = 4.0f;
    float m_floodTimer = 0.0f;
    Platform::Event<>::Token m_stepToken = 0;
    bool m_subscribed = false;
    bool m_started = false;
    // The start-up found no frame with a truss: the car stays inert.
    bool m_inert = false;
    Platform::RoutineHandle m_starting;
};

BENTFOLD_JSON_RECORD(VehicleController::Drivetrain, gears, diffGear, minRpm, maxRpm, targetRpm, enginePower, wheelDrive,
                     throttleSpeed)
BENTFOLD_JSON_RECORD(VehicleController::Steering, baseLength, baseWidth, speed, angle)

} // namespace Bentfold::Vehicles
