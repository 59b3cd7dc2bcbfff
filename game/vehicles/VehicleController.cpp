/*
 * Runs the car on two clocks: a step before each physics advance moves steering, throttle, gears
 * and motors, while the frame update derives km/h and times flooding. Awake finds the frame, and
 * Start collects joints and steering links before it subscribes the step that relies on them.
 * Within a step the steering comes first, so its speed cut uses the throttle left by earlier code
 * and the speed of the last frame update. The engine methods set flags and the throttle, which the
 * next step picks up.
 */
#include "game/vehicles/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/base/Log.h"
#include "platform/base/Vec3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

namespace {

// The smallest positive float: "not zero" for throttles and speeds.
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float IdleRpm = 800.0f;
constexpr float ShiftPause = 3.0f; // s before the next timed shift
constexpr float UpshiftThrottle = 0.4f;
constexpr float BrakeSpeed = 0.1f;  // m/s above which a reversed throttle brakes
constexpr float RampSeconds = 3.0f; // a full throttle ramp at throttle speed 1
// Reaches LargestCut exactly at CutSpeed (250 / 625 = 0.4 rad), so the cut has no jump there;
// change the three constants together.
constexpr float CutPerKmh = 1.0f / 625.0f;
constexpr float CutSpeed = 250.0f; // km/h from which the steering cut stays at its largest
constexpr float LargestCut = 0.4f;
constexpr float SteerHandRatio = 1.4142135f;

float MoveTowards(float _value, float _target, float _step) {
    if (std::abs(_target - _value) <= _step) return _target;
    return _value + (_target > _value ? _step : -_step);
}

} // namespace

// Null arguments become default records, because other methods dereference both pointers
// unchecked. The records are shared, not copied, so SetEnginePower and ReadSettings write into the
// object the caller may still hold.
void VehicleController::Configure(std::shared_ptr<Drivetrain> _drivetrain, std::shared_ptr<Steering> _steering,
                                  bool _isProp) {
    m_drivetrain = _drivetrain ? std::move(_drivetrain) : std::make_shared<Drivetrain>();
    m_steering = _steering ? std::move(_steering) : std::make_shared<Steering>();
    m_isProp = _isProp;
}

void VehicleController::SetEnginePower(float _power) { m_drivetrain->enginePower = _power; }

void VehicleController::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_drivetrain", *m_drivetrain);
    _settings.Read("m_steering", *m_steering);
    _settings.Read("m_isProp", m_isProp);
    _settings.Read("controlled", controlled);
    _settings.Read("startDelay", startDelay);
    if (m_drivetrain->gears.empty()) {
        _settings.Warn("m_drivetrain", "has no gear; the default gears are kept");
        m_drivetrain->gears = Drivetrain{}.gears;
    }
}

void VehicleController::Awake() {
    m_frame = gameObject().GetComponent<KvSoftBody>();
    Platform::RigidBody* body = gameObject().GetComponent<Platform::RigidBody>();
    if (!body) body = &gameObject().AddComponent<Platform::RigidBody>();
    body->setIsKinematic(true);
}

// Props and inert cars return before m_started is set, so OnEnable never subscribes them later.
void VehicleController::Start() {
    if (m_isProp) return;
    if (!m_frame || !m_frame->truss()) {
        // Checked here once, so the drive step never reaches a missing frame.
        Platform::Log::Warning("[Vehicles] '" + name() + "' has no soft-body frame with a truss; the car stays inert");
        m_inert = true;
        return;
    }
    for (KvConstraint* constraint : gameObject().GetComponentsInChildren<KvConstraint>()) {
        m_constraints.emplace_back(constraint);
        if (constraint->enableMotor()) m_wheels.emplace_back(constraint);
        // The handler captures this pointer instead of the controller and tests it when it runs,
        // as the joint may be gone by then.
        Platform::Ptr<KvConstraint> joint(constraint);
        m_breakTokens.push_back(constraint->onBreak.Add([joint] {
            // The part that came off stops sharing the car's collision group.
            if (joint && joint->attachedBody()) joint->attachedBody()->ResetGroup();
        }));
    }
    ComputeSteering();
    switch (m_drivetrain->wheelDrive) {
    case WheelDrive::AWD:
        m_frontForce = 1.0f;
        m_backForce = 0.8f;
        break;
    case WheelDrive::FWD:
        m_frontForce = 1.0f;
        m_backForce = 0.4f;
        break;
    default:
        m_frontForce = 0.4f;
        m_backForce = 1.0f;
        break;
    }
    m_started = true;
    Subscribe();
}

// Before Start there is no wheel list or steering data, so the first subscription is left to
// Start.
void VehicleController::OnEnable() {
    if (m_started) Subscribe();
}

void VehicleController::OnDisable() {
    // Leaving a world that is gone would make a new one during teardown.
    if (KvWorld::created()) Unsubscribe();
    // Deactivating the object stopped a start in progress.
    if (!gameObject().activeInHierarchy()) m_starting = {};
}

void VehicleController::Subscribe() {
    if (m_subscribed) return;
    m_stepToken = KvWorld::instance().onBeforeStep.Add([this] { Step(); });
    m_subscribed = true;
}

void VehicleController::Unsubscribe() {
    if (!m_subscribed) return;
    KvWorld::instance().onBeforeStep.Remove(m_stepToken);
    m_stepToken = 0;
    m_subscribed = false;
}

// Takes the first link of each named set and its rest length. A missing set or an index out of
// range returns with m_hasSteering still false, and UpdateSteering then ignores whatever was
// filled in. All four links use the arm derived from R0, so they are expected to be equally long.
void VehicleController::ComputeSteering() {
    m_hasSteering = false;
    const std::shared_ptr<KvTruss>& truss = m_frame->truss();
    int32_t* indices[4] = {&m_steerR0, &m_steerR1, &m_steerL0, &m_steerL1};
    float* lengths[4] = {&m_steerR0Length, &m_steerR1Length, &m_steerL0Length, &m_steerL1Length};
    const char* names[4] = {"Steer_R0", "Steer_R1", "Steer_L0", "Steer_L1"};
    const auto restLengths = m_frame->linkLength();
    for (int i = 0; i < 4; ++i) {
        const std::vector<int32_t>* set = truss->FindLinkSet(names[i]);
        if (!set || set->empty()) return;
        *indices[i] = set->front();
        if (*indices[i] < 0 || *indices[i] >= restLengths.Count()) return;
        *lengths[i] = restLengths[*indices[i]];
    }
    m_steerHand = m_steerR0Length / SteerHandRatio;
    m_hasSteering = true;
}

void VehicleController::Step() {
    if (!m_frame || !m_frame->isActiveAndEnabled() || m_inert) return;
    UpdateSteering();
    if (controlled) UpdateThrottle();
}

void VehicleController::UpdateSteering() {
    if (!m_hasSteering) return;
    const float dt = Platform::Time::fixedDeltaTime();
    const Steering& settings = *m_steering;
    float cut = 0.0f;
    // The cut applies only under forward throttle: at 100 km/h it takes off 0.16 rad, leaving 0.34
    // of the default 0.5.
    if (m_throttle > 0.0f) cut = m_speedKmh < CutSpeed ? m_speedKmh * CutPerKmh : LargestCut;
    // With nobody in control the delta is zero, so the wheels hold their last angle instead of
    // straightening.
    const float delta = controlled ? (settings.angle - cut) * input.steer - m_steeringAngle : 0.0f;
    const float travel = settings.speed * dt;
    m_steeringAngle += std::clamp(delta, -travel, travel);

    // The inner wheel of the turn takes the full angle, the outer one Ackermann's.
    const float length = settings.baseLength, width = settings.baseWidth, s = m_steeringAngle;
    float right, left;
    if (s >= 0.0f) {
        right = s;
        // At s = 0 the division gives infinity and atan2 returns 0, so straight ahead needs no
        // special case. With the default sizes, s = 0.5 gives the left wheel about 0.405 rad.
        left = std::atan2(length, length / std::tan(s) + width);
    } else {
        left = s;
        right = -std::atan2(length, width - length / std::tan(s));
    }
    if (std::abs(s) > Epsilon) m_frame->Activate();

    // Each steering link is the base of an isosceles triangle of arms h whose
    // apex is a right angle when the wheel points straight ahead.
    const float h = m_steerHand;
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const auto plastic = m_frame->linkPlastic();
    // The two links of a wheel change in opposite directions. With links of length 1 (h about
    // 0.707), right = 0.5 gives offsets of about +0.216 and -0.278; at 0 both vanish.
    plastic.Set(m_steerR0, 2.0f * h * std::sin((quarter + right) / 2.0f) - m_steerR0Length);
    plastic.Set(m_steerR1, 2.0f * h * std::sin((quarter - right) / 2.0f) - m_steerR1Length);
    plastic.Set(m_steerL0, 2.0f * h * std::sin((quarter - left) / 2.0f) - m_steerL0Length);
    plastic.Set(m_steerL1, 2.0f * h * std::sin((quarter + left) / 2.0f) - m_steerL1Length);
}

// Moves m_throttle towards the input and runs down the shift timer. At throttle speed 1 a 0.02 s
// step changes it by about 0.0067, while releasing the pedal zeroes it at once. In ramped mode the
// timer runs only under positive input; with direct throttle it runs on every call.
void VehicleController::RampThrottle(float _dt) {
    if (input.directThrottle) {
        m_throttle = input.throttle;
        m_gearTime -= _dt;
        return;
    }
    const float step = _dt / RampSeconds * m_drivetrain->throttleSpeed;
    if (input.throttle > 0.0f) {
        m_throttle = MoveTowards(m_throttle, input.throttle, step);
        m_gearTime -= _dt;
    } else if (input.throttle < 0.0f) {
        // Forward throttle is dropped at once, so braking does not wait for it to ramp down.
        if (m_throttle > 0.0f) m_throttle = 0.0f;
        m_throttle = MoveTowards(m_throttle, input.throttle, step);
    } else {
        m_throttle = 0.0f;
    }
}

// Takes the slowest wheel, so that one spinning freely does not raise the revs.
float VehicleController::SlowestWheelSpeed() const {
    float slowest = std::numeric_limits<float>::infinity();
    for (const Platform::Ptr<KvConstraint>& wheel : m_wheels) {
        if (!wheel || wheel->isBroken()) continue;
        KvSoftBody* body = wheel->attachedBody();
        if (!body) continue;
        slowest = std::min(slowest, Platform::Length(body->angularVelocity()));
    }
    // No wheel left: the engine rpm must stay a number the HUD, audio and
    // network can use, so the wheels count as standing.
    return std::isinf(slowest) ? 0.0f : slowest;
}

float VehicleController::Ratio(int32_t _gear) const {
    const std::vector<float>& gears = m_drivetrain->gears;
    if (gears.empty()) return m_drivetrain->diffGear;
    const auto index = static_cast<std::size_t>(std::clamp<int32_t>(_gear, 0, static_cast<int32_t>(gears.size()) - 1));
    return gears[index] * m_drivetrain->diffGear;
}

// A downshift just decrements m_gear, which can be -1 until this runs; an empty gear list gives 0.
void VehicleController::ClampGear() {
    const auto top = static_cast<int32_t>(m_drivetrain->gears.size()) - 1;
    m_gear = std::clamp<int32_t>(m_gear, 0, std::max<int32_t>(top, 0));
}

void VehicleController::UpdateThrottle() {
    const float dt = Platform::Time::fixedDeltaTime();
    const Drivetrain& drive = *m_drivetrain;
    m_forwardSpeed = Platform::Dot(m_frame->linearVelocity(), transform().forward());
    // Stopping or breaking the engine zeroes the throttle, and without the ramp it stays there, so
    // the car takes the coasting branch.
    if (m_engineRunning) RampThrottle(dt);

    const float wheelRpm = SlowestWheelSpeed() * 60.0f / TwoPi;
    float motorRate = 0.0f;
    float baseTorque = 0.0f;
    // Brakes when the throttle opposes the motion and does not continue the last driving
    // direction; m_oldThrottle is zero after coasting. Once the car nearly stands, the drive
    // branch stores the new sign, so a car that then rolls against its throttle is driven, not
    // braked.
    if (m_throttle * m_oldThrottle < Epsilon && m_forwardSpeed * m_throttle < -Epsilon &&
        std::abs(m_forwardSpeed) > BrakeSpeed) {
        // Braking against the motion until the car nearly stands.
        m_gear = 0;
        m_engineRpm = 0.0f;
        baseTorque = std::abs(m_throttle) * ReverseBrakeTorque;
    } else if (std::abs(m_throttle) > Epsilon) {
        m_oldThrottle = m_throttle;
        // Averaging with the previous value smooths the revs: from 0 with standing wheels they go
        // 400, 600, 700 towards 800.
        m_engineRpm = (m_engineRpm + std::max(IdleRpm, Ratio(m_gear) * wheelRpm)) / 2.0f;
        if (m_gearTime < 0.0f) {
            const auto top = static_cast<int32_t>(drive.gears.size()) - 1;
            if (m_engineRpm < drive.minRpm) {
                --m_gear;
                m_gearTime = ShiftPause;
            } else if (m_engineRpm > drive.maxRpm) {
                // In top gear there is nothing to shift to; the step goes on as usual.
                if (m_throttle > 0.0f && m_gear < top) {
                    ++m_gear;
                    m_throttle = UpshiftThrottle;
                    m_gearTime = ShiftPause;
                    engineEvent.Raise(EngineEvent::GearShift);
                } else if (m_throttle < 0.0f) {
                    m_gear = 0;
                    m_gearTime = ShiftPause;
                    engineEvent.Raise(EngineEvent::GearShift);
                }
            }
        }
        ClampGear();
        // In the default first gear (ratio 6.6 * 4.5 = 29.7) 15000 rpm becomes about 52.9 rad/s,
        // and full throttle gives a torque of 29.7 * 80 = 2376. Higher gears trade torque for
        // rate.
        const float rate = drive.targetRpm * TwoPi / 60.0f / Ratio(m_gear);
        motorRate = m_throttle > 0.0f ? rate : -rate;
        baseTorque = Ratio(m_gear) * std::abs(m_throttle) * drive.enginePower;
    } else {
        // Coasting: the engine brakes through a hold that grows with the revs.
        const int32_t oldGear = m_gear;
        const float rpm = std::max(IdleRpm, Ratio(m_gear) * wheelRpm);
        if (rpm < drive.minRpm) {
            --m_gear;
        } else if (rpm > drive.maxRpm) {
            m_gear = 0;
        }
        ClampGear();
        m_oldThrottle = 0.0f;
        m_engineRpm = 0.0f;
        // Uses the gear that rpm was computed with, not the one just chosen. The motor rate stays
        // 0, so the torque holds the wheels back: at idle in first gear about 31.3.
        baseTorque = Ratio(oldGear) * (rpm / drive.targetRpm + 1.0f);
    }

    // Rounded to whole km/h, so a crawl below half a km/h counts as standing, and negative
    // throttle then shows as braking, not reversing.
    const float kmh = std::nearbyint(m_forwardSpeed * 3.6f);
    if (input.handbrake) {
        m_reversing = false;
        m_braking = true;
    } else {
        m_reversing = kmh < 0.0f && m_throttle < 0.0f;
        m_braking = m_throttle < 0.0f && kmh >= 0.0f;
    }
    DriveWheels(motorRate, baseTorque);
}

void VehicleController::DriveWheels(float _motorRate, float _baseTorque) {
    const Platform::Vec3 forward = transform().forward();
    const Platform::Vec3 right = transform().right();
    const Platform::Vec3 origin = transform().position();
    for (const Platform::Ptr<KvConstraint>& wheel : m_wheels) {
        if (!wheel) continue;
        if (wheel->isBroken()) {
            wheel->setMotorTorque(0.0f);
            continue;
        }
        // The axle is told by the wheel's position relative to the car's origin, which therefore
        // has to lie between the axles.
        const bool front = Platform::Dot(forward, wheel->transform().position() - origin) > 0.0f;
        if (input.handbrake) {
            wheel->setMotorRate(0.0f);
            wheel->setMotorTorque(front ? 0.0f : HandbrakeTorque);
            continue;
        }
        // The wheels of the two sides face opposite ways.
        wheel->setMotorRate(Platform::Dot(wheel->transform().right(), right) < 0.0f ? _motorRate : -_motorRate);
        // The axle share also scales the braking and coasting torque: under FWD the rear wheels
        // get 0.4 of it.
        wheel->setMotorTorque(_baseTorque * (front ? m_frontForce : m_backForce));
    }
}

void VehicleController::Update() {
    if (m_isProp) return;
    m_speedKmh = std::abs(m_forwardSpeed * 3.6f);
    if (m_inWater) {
        m_floodTimer += Platform::Time::deltaTime();
        if (m_floodTimer > FloodTime && !m_engineBroken) BreakEngine();
    } else {
        m_floodTimer = 0.0f;
    }
}

// The handle also marks a start in progress, so a second call during the delay is ignored.
void VehicleController::StartEngine() {
    if (m_engineBroken || m_engineRunning || m_starting) return;
    m_starting = Component::StartRoutine(EngineStart());
}

void VehicleController::StopEngine() {
    if (!m_engineRunning) return;
    m_engineRunning = false;
    m_throttle = 0.0f;
    engineEvent.Raise(EngineEvent::Stopped);
}

void VehicleController::ToggleEngine() {
    if (m_engineBroken || m_starting) return;
    if (m_engineRunning) {
        StopEngine();
    } else {
        StartEngine();
    }
}

// Cancels a pending start so that Started cannot follow Broken; no method of this class clears the
// broken flag.
void VehicleController::BreakEngine() {
    if (m_engineBroken) return;
    if (m_starting) {
        StopRoutine(m_starting);
        m_starting = {};
    }
    m_throttle = 0.0f;
    m_engineRunning = false;
    m_engineBroken = true;
    engineEvent.Raise(EngineEvent::Broken);
}

Platform::Routine VehicleController::EngineStart() {
    engineEvent.Raise(EngineEvent::Starting);
    co_await Platform::WaitSeconds{startDelay};
    // A handle left set would make StartEngine and ToggleEngine refuse from then on.
    m_starting = {};
    if (!m_engineBroken) {
        m_engineRunning = true;
        engineEvent.Raise(EngineEvent::Started);
    }
}

} // namespace Bentfold::Vehicles
