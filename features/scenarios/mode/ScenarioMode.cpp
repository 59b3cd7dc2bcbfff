/*
 * Runs one career stage as a session mode: a countdown, then timed rules, then a single win or
 * loss. Begin builds the gates, props, bots and hazards and hooks into the session; Tick moves the
 * phase on and calls RunRules, which picks the rule by stage type. Vehicle impacts arrive by event
 * and change the counters the rules read. Outcomes pass through Win or Lose, which act only while
 * Running, record the progress and call Finish. End takes the hooks off again.
 */
#include "features/scenarios/mode/ScenarioMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "features/scenarios/bots/BotDriver.h"
#include "features/scenarios/bots/ScenarioBots.h"
#include "features/scenarios/course/CourseView.h"
#include "features/scenarios/course/HazardSpawner.h"
#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/path/PathTracker.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/session/ContentLookup.h"
#include "features/scenarios/session/GameSessionExtras.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/CoinSource.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"

namespace Bentfold::Scenarios {

using Platform::Quat;
using Platform::Vec3;
using Vehicles::ImpactLevel;

ScenarioMode* ScenarioMode::s_current = nullptr;
Platform::Event<ScenarioMode&> ScenarioMode::began;

namespace {

constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
// A gate counts a car within this height of its point, or one that crossed its
// plane within the larger one.
constexpr float GateInsideHeight = 12.0f;
constexpr float GateCrossHeight = 15.0f;
// Drifting: angle and speed window, points per km/h second, combo growth and banking.
constexpr float DriftMinAngle = 12.0f;
// Past this angle nothing builds up, so a car rolling straight back, at 180 degrees, scores no
// drift.
constexpr float DriftMaxAngle = 110.0f;
constexpr float DriftAngleCap = 70.0f;
constexpr float DriftMinKmh = 22.0f;
constexpr float DriftPointsPerKmhSecond = 2.0f;
constexpr float ComboStepSeconds = 2.0f;
constexpr float ComboStep = 0.5f;
// Reached after 16 seconds of drift: 1 + 0.5 * (16 / 2) = 5.
constexpr float ComboMax = 5.0f;
constexpr float ComboBankSeconds = 1.2f;
// Crash points: base per impact level, and per km/h of the car's speed.
constexpr float CrashStrong = 600.0f;
constexpr float CrashMedium = 250.0f;
constexpr float CrashWeak = 100.0f;
constexpr float CrashPerKmh = 3.0f;
constexpr float SpawnLift = 0.6f;
constexpr float RespawnLift = 1.2f;

Vec3 FlatOf(Vec3 _v) { return {_v.x, 0.0f, _v.z}; }

// Half to even, of a value already rounded to single precision.
int RoundHalfEven(float _value) { return static_cast<int>(std::nearbyint(_value)); }

} // namespace

ScenarioMode::ScenarioMode(const ScenarioCategory& _category, const ScenarioStage& _stage)
    : m_category(_category), m_stage(_stage), m_catalog(ScenarioService::catalogShared()) {}

ScenarioMode::~ScenarioMode() {
    // Another mode may have begun since, and its pointer must stay.
    if (s_current == this) s_current = nullptr;
}

const ScenarioCatalog& ScenarioMode::Catalog() const {
    static const ScenarioCatalog s_none;
    return m_catalog ? *m_catalog : s_none;
}

// ---- The session's slots ------------------------------------------------------

const Gameplay::MapDefinition* ScenarioMode::map() const { return ContentLookup::Map(m_stage.map); }

const Vehicles::VehicleDefinition* ScenarioMode::vehicle() const { return ContentLookup::Vehicle(m_stage.vehicle); }

const Vehicles::VehicleConfiguration* ScenarioMode::configuration() const {
    const Vehicles::VehicleDefinition* car = vehicle();
    return car ? car->GetConfiguration(m_stage.configuration) : nullptr;
}

bool ScenarioMode::GetSpawn(Vec3& _position, Quat& _rotation) {
    _position = m_stage.start + Up * SpawnLift;
    _rotation = Quat::Euler(0.0f, m_stage.startYaw, 0.0f);
    return true;
}

std::unique_ptr<Gameplay::ISessionMode> ScenarioMode::Retry() {
    return std::make_unique<ScenarioMode>(m_category, m_stage);
}

float ScenarioMode::timeLeft() const {
    // -1 means no limit; with a limit the value stops at 0 and does not go negative.
    return m_stage.timeLimit > 0.0f ? std::max(0.0f, m_stage.timeLimit - m_elapsed) : -1.0f;
}

int ScenarioMode::racers() const { return (m_bots ? static_cast<int>(m_bots->bots().size()) : 0) + 1; }

Vec3 ScenarioMode::Direction(int _i) const { return PathTracker::Direction(m_stage.path, m_stage.loop, _i); }

// ---- Begin, Tick, End -------------------------------------------------------------

void ScenarioMode::Begin(Gameplay::GameSession& _session) {
    m_session = &_session;
    s_current = this;
    m_extras = GameSessionExtras::From(_session);
    m_course = std::make_unique<CourseView>(Catalog());

    const int points = static_cast<int>(m_stage.path.size());
    // A direction needs two points, so a shorter path has neither tracker nor gates.
    if (points > 1) {
        m_tracker = std::make_unique<PathTracker>(m_stage.path, m_stage.loop, 0);
        const int gates = static_cast<int>(m_stage.checkpoints.size());
        for (int k = 0; k < gates; ++k) {
            const int i = std::clamp(m_stage.checkpoints[static_cast<size_t>(k)], 0, points - 1);
            // Gates join in checkpoint order, so SetNext counts checkpoints and not path points.
            m_course->AddGate(m_stage.path[static_cast<size_t>(i)], Direction(i), m_stage.checkpointRadius,
                              k == gates - 1);
        }
        m_course->SetNext(0);
    }
    if (m_stage.zoneRadius > 0.0f) m_course->AddZone(m_stage.zone, m_stage.zoneRadius, ZoneHeight);

    SpawnProps();
    m_bots = std::make_unique<ScenarioBots>(m_stage, m_extras);
    m_bots->SpawnBots();
    const Gameplay::PropCatalog* props = ContentLookup::Props();
    if (!m_stage.hazards.empty() && props) m_hazards = HazardSpawner::Begin(m_extras, m_stage, *props);

    // This listener and respawnPoint below capture this, so End must take both off before the mode
    // dies.
    m_spawnedToken = _session.vehicleSpawned.Add([this](Vehicles::VehicleController* _car) { OnVehicleSpawned(_car); });
    _session.respawnPoint = [this](Vec3& _position, Quat& _rotation) { RespawnPoint(_position, _rotation); };
    // A car spawned before the subscription is picked up by hand.
    OnVehicleSpawned(_session.vehicle());
    SetDriver(false);

    // Raised last, so listeners meet a mode that is fully set up.
    began.Raise(*this);
    phaseChanged.Raise(*this);
}

void ScenarioMode::Tick(float _dt) {
    // Remembered each tick because a replaced car takes its telemetry with it; OnVehicleSpawned
    // adds the value to m_airBase.
    if (m_vehicle) m_lastAir = CurrentAir();
    switch (m_phase) {
    case ScenarioPhase::Countdown:
        m_countdown -= _dt;
        Hold(true);
        if (m_countdown <= 0.0f) {
            m_countdown = 0.0f;
            // The car is released before the event, and the stage clock first moves at the next
            // tick, without the countdown's overshoot.
            Hold(false);
            m_phase = ScenarioPhase::Running;
            phaseChanged.Raise(*this);
        }
        return;
    case ScenarioPhase::Running:
        m_elapsed += _dt;
        RunRules(_dt);
        if (m_bots) m_bots->UpdateBots();
        return;
    case ScenarioPhase::Won:
    case ScenarioPhase::Lost:
        if (m_bots) m_bots->UpdateBots();
        return;
    }
}

void ScenarioMode::End() {
    if (Gameplay::GameSession* session = m_session.get()) {
        session->vehicleSpawned.Remove(m_spawnedToken);
        session->respawnPoint = nullptr;
        SetDriver(true);
    }
    m_spawnedToken = 0;
    if (m_damage) m_damage->impact.Remove(m_impactToken);
    m_impactToken = 0;
    if (m_course) m_course->Destroy();
    if (HazardSpawner* hazards = m_hazards.get()) Platform::Object::Destroy(hazards);
    m_hazards = nullptr;
    if (s_current == this) s_current = nullptr;
}

void ScenarioMode::SetDriver(bool _on) const {
    Gameplay::GameSession* session = m_session.get();
    if (Gameplay::PlayerDriver* driver = session ? session->driver() : nullptr) driver->setEnabled(_on);
}

void ScenarioMode::Brake() const {
    Vehicles::VehicleController* car = m_vehicle.get();
    if (!car) return;
    car->input.throttle = 0.0f;
    car->input.steer = 0.0f;
    car->input.handbrake = true;
}

void ScenarioMode::Hold(bool _hold) {
    if (_hold) {
        Gameplay::GameSession* session = m_session.get();
        Gameplay::PlayerDriver* driver = session ? session->driver() : nullptr;
        // With an enabled driver the input belongs to it, so it is not overwritten.
        if (m_vehicle && (!driver || !driver->enabled())) {
            Brake();
            m_vehicle->input.directThrottle = false;
        }
    }
    if (m_bots) m_bots->Hold(_hold);
    // Holding does not switch the driver off; Begin has done that before the countdown.
    if (!_hold) SetDriver(true);
}

// ---- The rules ----------------------------------------------------------------------

void ScenarioMode::RunRules(float _dt) {
    Vehicles::VehicleController* car = m_vehicle.get();
    // Without a car nothing is judged, not even the time limit. The clock in Tick still runs, so
    // an expired limit takes effect once a car is back.
    if (!car) return;
    const Vec3 p = car->transform().position();
    if (m_tracker) m_tracker->Update(p);
    switch (m_stage.type) {
    case ScenarioType::CheckpointRun:
        Gates(p);
        break;
    case ScenarioType::Delivery:
        Gates(p);
        // With a limit of 3 the fourth hard hit loses; a delivery finished by Gates in the same
        // tick is already won, and Lose then does nothing.
        if (m_stage.damageLimit > 0.0f && static_cast<float>(m_hardHits) > m_stage.damageLimit) Lose("sc.fail.cargo");
        break;
    case ScenarioType::Race:
        Gates(p);
        RacePlace();
        break;
    case ScenarioType::Drift:
        Drift(_dt, p);
        // m_score holds banked points only, so a combo in progress does not end the stage early; a
        // star3 of 0 leaves it running to the time limit.
        if (m_stage.star3 > 0.0f && m_score >= m_stage.star3) Win(m_score);
        break;
    case ScenarioType::CrashTest:
        m_score = m_crashPoints;
        if (m_stage.star3 > 0.0f && m_score >= m_stage.star3) Win(m_score);
        break;
    case ScenarioType::Stunt:
        // Air time of cars already replaced plus the present one: 4.5 s before a respawn and 2 s
        // after it score 6.5.
        m_score = m_airBase + CurrentAir();
        if (m_stage.star3 > 0.0f && m_score >= m_stage.star3) Win(m_score);
        break;
    case ScenarioType::Bulldozer:
        CountCrates();
        if (static_cast<float>(m_cratesInZone) >= m_stage.target) Win(m_elapsed);
        break;
    }
    // A rule that just ended the stage outranks a fall or an expired limit in the same tick.
    if (m_phase != ScenarioPhase::Running) return;
    if (m_stage.failOnFall && p.y < m_stage.fallY) {
        Lose("sc.fail.fell");
        return;
    }
    if (m_stage.timeLimit > 0.0f && m_elapsed >= m_stage.timeLimit) TimeUp();
}

// Passes at most one gate per call, in checkpoint order. A gate counts when the car is in a
// cylinder about its point, or when it went from behind the gate's plane to its front since the
// last call.
void ScenarioMode::Gates(Vec3 _pos) {
    const int gates = static_cast<int>(m_stage.checkpoints.size());
    if (gates == 0) return;
    const int g = m_stage.checkpoints[static_cast<size_t>(m_nextGate)];
    const Vec3 c = m_stage.path[static_cast<size_t>(g)];
    m_nextTarget = c;
    const float r = m_stage.checkpointRadius;
    const Vec3 dir = Direction(g);
    const Vec3 d = _pos - c;
    const bool inside = std::abs(d.y) <= GateInsideHeight && d.x * d.x + d.z * d.z <= r * r;
    // The crossing test catches a car that jumps the circle between two ticks or passes beside it:
    // at radius 10, a sideways offset of 15 is outside the circle but under the 20 allowed here.
    const bool crossed = m_hasPrev && Platform::Dot(dir, m_prevPos - c) < 0.0f && Platform::Dot(dir, d) >= 0.0f &&
                         std::abs(Platform::Dot(d, Platform::Cross(dir, Up))) < 2.0f * r;
    // Stored before the early return, so the next test compares two successive positions.
    m_prevPos = _pos;
    m_hasPrev = true;
    if (!inside && !(crossed && std::abs(d.y) <= GateCrossHeight)) return;

    m_lastGateIndex = m_nextGate;
    ++m_nextGate;
    gatePassed.Raise();
    if (m_nextGate < gates) {
        m_course->SetNext(m_nextGate);
        return;
    }
    // Counts a completed round through the gates; with 3 laps the finish comes at the third pass
    // of the last gate, and an open course needs one pass.
    ++m_lap;
    const int lapsNeeded = m_stage.loop ? std::max(1, m_stage.laps) : 1;
    if (m_lap < lapsNeeded) {
        m_nextGate = 0;
        m_course->ShowAll();
        m_course->SetNext(0);
        return;
    }
    m_course->SetNext(-1);
    m_nextTarget.reset();
    if (m_stage.type == ScenarioType::Race) {
        // Bots already home go first: two finished make the player third, which wins with a target
        // of 3. A target of 0 is taken as 1, so only first place wins.
        m_place = (m_bots ? m_bots->finishedCount() : 0) + 1;
        if (m_place > std::max(1, static_cast<int>(m_stage.target))) {
            Lose("sc.fail.place");
        } else {
            Win(static_cast<float>(m_place));
        }
        return;
    }
    Win(m_elapsed);
}

void ScenarioMode::RacePlace() {
    if (!m_tracker) return;
    const int count = m_tracker->count();
    // Progress in path points: with 40 points, lap 1 at index 5 is 45 and leads a bot on lap 0 at
    // 38.
    const float mine = static_cast<float>(m_tracker->index() + (m_stage.loop ? m_lap : 0) * count);
    int ahead = 0;
    if (m_bots) {
        for (const BotDriver* bot : m_bots->bots()) {
            // Finished bots are added once below, so they are left out here.
            if (bot->finished || !bot->tracker) continue;
            const float theirs =
                static_cast<float>(bot->tracker->index() + (m_stage.loop ? bot->tracker->lap() * count : 0));
            if (theirs > mine) ++ahead;
        }
    }
    m_place = (m_bots ? m_bots->finishedCount() : 0) + ahead + 1;
}

// Needs a car, which RunRules has checked. The drift angle lies between the direction of travel
// and the nose, both flattened to the ground; points grow with speed and the angle's sine, and
// stay in the combo until BankCombo.
void ScenarioMode::Drift(float _dt, Vec3 _pos) {
    Vehicles::VehicleController* car = m_vehicle.get();
    const KvSoftBody* frame = car ? car->frame() : nullptr;
    const Vec3 v = frame ? frame->linearVelocity() : Vec3{};
    const Vec3 f = car->transform().forward();
    const float speed = Platform::Length(FlatOf(v)) * 3.6f;
    float angle = 0.0f;
    if (speed > 1.0f) {
        const Vec3 a = FlatOf(v), b = FlatOf(f);
        const float lengths = Platform::Length(a) * Platform::Length(b);
        // A car standing on its nose has no flat heading, and a division by that zero length must
        // be avoided.
        if (lengths >= 1e-15f) {
            // Rounding can push the ratio just past 1, where acos gives NaN.
            const float cosine = std::clamp(Platform::Dot(a, b) / lengths, -1.0f, 1.0f);
            angle = std::acos(cosine) * Platform::Rad2Deg;
        }
    }
    const auto* telemetry = car->gameObject().GetComponent<Vehicles::VehicleTelemetry>();
    const bool grounded = !telemetry || !telemetry->airborne();
    // No radius means the whole map counts.
    const bool inZone =
        m_stage.zoneRadius <= 0.0f || Platform::Length(FlatOf(_pos - m_stage.zone)) < m_stage.zoneRadius;
    if (grounded && angle > DriftMinAngle && speed > DriftMinKmh && angle < DriftMaxAngle && inZone) {
        m_comboTime += _dt;
        // A second at 60 km/h and 30 degrees adds 60 * 0.5 * 2 = 60 points.
        m_comboPoints +=
            speed * std::sin(std::min(angle, DriftAngleCap) * Platform::Deg2Rad) * _dt * DriftPointsPerKmhSecond;
        // After 5 seconds, floor(5 / 2) = 2 steps give a multiplier of 2.
        m_comboMultiplier = std::min(ComboMax, 1.0f + ComboStep * std::floor(m_comboTime / ComboStepSeconds));
        m_driftIdle = 0.0f;
    } else if (m_comboPoints > 0.0f) {
        // A gap of up to 1.2 seconds keeps points, time and multiplier, so linked drifts form one
        // combo.
        m_driftIdle += _dt;
        if (m_driftIdle > ComboBankSeconds) BankCombo();
    }
}

// With no combo points it adds 0, so TimeUp and Win may both call it for one result.
void ScenarioMode::BankCombo() {
    m_score += m_comboPoints * m_comboMultiplier;
    m_comboPoints = 0.0f;
    m_comboMultiplier = 1.0f;
    m_comboTime = 0.0f;
    m_driftIdle = 0.0f;
}

void ScenarioMode::OnImpact(ImpactLevel _level, float) {
    if (m_phase != ScenarioPhase::Running) return;
    // Relies on impact levels rising from Weak through Medium to Strong. Hard hits are counted in
    // every stage type, though RunRules judges them in Delivery alone.
    if (_level >= ImpactLevel::Medium) ++m_hardHits;
    if (_level >= ImpactLevel::Weak && m_stage.type == ScenarioType::CrashTest) {
        const float base = _level == ImpactLevel::Strong   ? CrashStrong
                           : _level == ImpactLevel::Medium ? CrashMedium
                                                           : CrashWeak;
        const float speed = m_vehicle ? m_vehicle->speedKmh() : 0.0f;
        // A medium hit at 40 km/h gives 250 + 3 * 40 = 370; halves go to the even number, so 104.5
        // gives 104.
        const int points = RoundHalfEven(base + CrashPerKmh * speed);
        m_crashPoints += static_cast<float>(points);
        crashScored.Raise(_level, points);
    }
    if (_level >= ImpactLevel::Medium && m_stage.type == ScenarioType::Drift && m_comboPoints > 0.0f) {
        m_comboPoints = 0.0f;
        m_comboMultiplier = 1.0f;
        m_comboTime = 0.0f;
        comboLost.Raise();
    }
}

void ScenarioMode::CountCrates() {
    int inside = 0;
    for (const Platform::Ptr<Platform::GameObject>& crate : m_crates) {
        if (!crate) continue;
        const Vec3 centre = HazardSpawner::Centre(*crate);
        if (Platform::Length(FlatOf(centre - m_stage.zone)) < m_stage.zoneRadius) ++inside;
    }
    m_cratesInZone = inside;
    m_nextTarget = m_stage.zone;
}

float ScenarioMode::CurrentAir() const {
    const Vehicles::VehicleController* car = m_vehicle.get();
    const auto* telemetry = car ? car->gameObject().GetComponent<Vehicles::VehicleTelemetry>() : nullptr;
    return telemetry ? telemetry->totalAirSeconds() + telemetry->currentAirSeconds() : 0.0f;
}

void ScenarioMode::RespawnPoint(Vec3& _position, Quat& _rotation) const {
    Vec3 point = m_stage.start;
    Vec3 heading;
    bool alongPath = false;
    // A race goes back to the tracker's point, other types to the last gate passed, and a stage
    // with neither to its start.
    if (m_stage.type == ScenarioType::Race && m_tracker) {
        point = m_stage.path[static_cast<size_t>(m_tracker->index())];
        heading = Direction(m_tracker->index());
        alongPath = true;
    } else if (m_stage.path.size() >= 2 && m_lastGateIndex >= 0) {
        const int g = m_stage.checkpoints[static_cast<size_t>(m_lastGateIndex)];
        point = m_stage.path[static_cast<size_t>(g)];
        heading = Direction(g);
        alongPath = true;
    }
    _position = point + Up * RespawnLift;
    _rotation = alongPath ? Quat::LookRotation(heading, Up) : Quat::Euler(0.0f, m_stage.startYaw, 0.0f);
}

void ScenarioMode::SpawnProps() {
    if (!m_extras.spawnProp) return;
    const bool crates = m_stage.type == ScenarioType::Bulldozer;
    // A prop may arrive after the mode is gone, so the callback holds a weak handle.
    std::weak_ptr<ScenarioMode*> self = m_self;
    for (const ScenarioProp& placed : m_stage.props) {
        const Gameplay::PropDefinition* prop = ContentLookup::Prop(placed.propId);
        if (!prop) {
            Platform::Log::Warning("[Scenarios] " + m_stage.id + ": unknown prop " + placed.propId);
            continue;
        }
        m_extras.spawnProp(*prop, placed.position, Quat::Euler(0.0f, placed.yaw, 0.0f),
                           [self, crates](Platform::GameObject* _object) {
                               const auto mode = self.lock();
                               if (_object && mode && crates) (*mode)->m_crates.emplace_back(_object);
                           });
    }
}

void ScenarioMode::OnVehicleSpawned(Vehicles::VehicleController* _vehicle) {
    // The old car is gone by now: its last air time carries into the new one.
    if (m_hasVehicle && _vehicle != m_vehicle.get()) m_airBase += m_lastAir;
    if (m_damage) m_damage->impact.Remove(m_impactToken);
    m_damage = nullptr;
    m_impactToken = 0;
    m_vehicle = _vehicle;
    // Kept apart from m_vehicle, which reads null once its car is destroyed, so the next spawn
    // still knows there was one.
    m_hasVehicle = _vehicle != nullptr;
    // Already carried over, so it must not be added a second time.
    m_lastAir = 0.0f;
    if (!_vehicle) return;
    m_lastAir = CurrentAir();
    if (auto* damage = _vehicle->gameObject().GetComponent<Vehicles::VehicleDamage>()) {
        m_damage = damage;
        m_impactToken = damage->impact.Add([this](ImpactLevel _level, float _impulse) { OnImpact(_level, _impulse); });
    }
}

// ---- Outcomes -------------------------------------------------------------------------

int ScenarioMode::StarsFor(float _value) const {
    // The stricter threshold comes first: with star2 at 90 and star3 at 70, a time of 80 gives two
    // stars and 70 gives three. One star is the least, since only wins are rated.
    if (m_stage.lowerIsBetter()) {
        if (_value <= m_stage.star3) return 3;
        if (_value <= m_stage.star2) return 2;
        return 1;
    }
    if (_value >= m_stage.star3) return 3;
    if (_value >= m_stage.star2) return 2;
    return 1;
}

// A first clear, with no stars held before, pays the full reward plus one StarShare of it per star
// above the first. A replay pays ReplayShare plus one StarShare per star gained: going from 1 to 3
// stars adds two, from 3 to 2 none.
int ScenarioMode::Coins(int32_t _reward, int _stars, int _previous) {
    const float reward = static_cast<float>(_reward);
    if (_previous <= 0) {
        return _reward + (_stars > 1 ? RoundHalfEven(reward * StarShare * static_cast<float>(_stars - 1)) : 0);
    }
    const int gained =
        _stars > _previous ? RoundHalfEven(reward * StarShare * static_cast<float>(_stars - _previous)) : 0;
    return RoundHalfEven(reward * ReplayShare) + gained;
}

void ScenarioMode::TimeUp() {
    switch (m_stage.type) {
    case ScenarioType::Drift:
        BankCombo();
        [[fallthrough]];
    case ScenarioType::CrashTest:
    case ScenarioType::Stunt:
        if (m_score >= m_stage.target) {
            Win(m_score);
        } else {
            Lose("sc.fail.score");
        }
        return;
    default:
        Lose("sc.fail.time");
        return;
    }
}

void ScenarioMode::Win(float _value) {
    // The first outcome stands; later calls in the same tick do nothing, so no reward is paid
    // twice.
    if (m_phase != ScenarioPhase::Running) return;
    float v = _value;
    if (m_stage.type == ScenarioType::Drift) {
        // The combo in progress counts, in the value as in the score.
        BankCombo();
        v = m_score;
    }
    const int stars = StarsFor(v);
    ScenarioProgress& progress = ScenarioProgress::instance();
    // Read before Record below, which may replace the stored best.
    const ScenarioProgress::StageRecord* record = progress.Get(m_stage);
    // A plain pair rather than an optional: GCC's Release build takes the optional's value for unset.
    const bool hasBest = record && record->stars > 0;
    const float best = hasBest ? record->best : 0.0f;
    const bool lower = m_stage.lowerIsBetter();
    const int previous = progress.Record(m_stage, stars, v, lower);
    const int coins = Coins(m_stage.reward, stars, previous);

    const Vehicles::VehicleDefinition* reward = nullptr;
    // Checked after Record, so this win can be the one that completes the category.
    if (progress.IsComplete(m_category) && !progress.WasRewarded(m_category)) {
        progress.MarkRewarded(m_category);
        const Vehicles::VehicleDefinition* car = ContentLookup::Vehicle(m_category.rewardVehicle);
        if (!m_category.rewardVehicle.empty() && !car)
            Platform::Log::Warning("[Scenarios] " + m_category.id + ": unknown reward car " + m_category.rewardVehicle);
        if (ContentLookup::Grant(car)) reward = car;
    }

    progress.Save();
    // What the wallet paid, which its stage limit may hold below the award.
    int64_t paid = 0;
    Wallet* wallet = nullptr;
    if (GameServices::TryGet(wallet)) paid = wallet->Add(coins, CoinSource::Stage);
    SaveService* save = nullptr;
    if (GameServices::TryGet(save)) save->Write();
    GameEvents::ScenarioCompleted(m_category.id, m_stage.id, stars);

    m_result = ScenarioResult{};
    m_result.won = true;
    m_result.stars = stars;
    m_result.previousStars = previous;
    m_result.coins = static_cast<int>(paid);
    m_result.value = v;
    if (!hasBest) {
        m_result.best = v;
        m_result.newBest = true;
    } else if (lower) {
        m_result.best = std::min(best, v);
        m_result.newBest = v < best;
    } else {
        m_result.best = std::max(best, v);
        m_result.newBest = v > best;
    }
    m_result.vehicleReward = reward;
    const auto& stages = m_category.stages;
    for (size_t i = 0; i < stages.size(); ++i) {
        // Compared by address, so a next stage is found only when m_stage refers to the category's
        // own element and not to a copy.
        if (&stages[i] == &m_stage) {
            m_result.next = i + 1 < stages.size() ? &stages[i + 1] : nullptr;
            break;
        }
    }
    // Comes last, as phaseChanged listeners may read m_result.
    Finish(ScenarioPhase::Won);
}

void ScenarioMode::Lose(const std::string& _reasonKey) {
    if (m_phase != ScenarioPhase::Running) return;
    ScenarioProgress& progress = ScenarioProgress::instance();
    // Recorded with zero stars; Coins still treats a stage that holds no stars as a first clear.
    progress.Record(m_stage, 0, 0.0f, m_stage.lowerIsBetter());
    progress.Save();
    m_result = ScenarioResult{};
    m_result.value = m_elapsed;
    m_result.failKey = _reasonKey;
    Finish(ScenarioPhase::Lost);
}

void ScenarioMode::Finish(ScenarioPhase _phase) {
    m_nextTarget.reset();
    // The driver goes off before the brake input is set, so that it does not write over it.
    SetDriver(false);
    Brake();
    m_phase = _phase;
    phaseChanged.Raise(*this);
    if (Gameplay::GameSession* session = m_session.get()) session->EndMode();
}

} // namespace Bentfold::Scenarios
