#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "features/scenarios/mode/ScenarioPhase.h"
#include "features/scenarios/mode/ScenarioResult.h"
#include "features/scenarios/session/SessionExtras.h"
#include "game/gameplay/session/ISessionMode.h"
#include "game/vehicles/ImpactLevel.h"
#include "platform/base/Event.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class GameObject;
}
namespace Bentfold::Gameplay {
class GameSession;
}
namespace Bentfold::Vehicles {
class VehicleController;
class VehicleDamage;
} // namespace Bentfold::Vehicles

namespace Bentfold::Scenarios {

class CourseView;
class HazardSpawner;
class PathTracker;
class ScenarioBots;
class ScenarioCatalog;

// The session mode of one career stage: it names the stage's map and car,
// places the spawn, builds the course, props, bots and hazards, holds the cars
// through a three-second countdown and then applies the rules of the stage's
// type every frame until the stage is won or lost. A win is judged into stars,
// recorded in the career progress, paid in coins and may grant the category's
// reward car; a loss records a play and carries a fail key. It never pays the
// free-roam reward and never allows props. The category and stage belong to the
// catalog, which must outlive the mode (the service keeps it).
class ScenarioMode final : public Gameplay::ISessionMode {
public:
    static constexpr float CountdownSeconds = 3.0f;
    static constexpr float ReplayShare = 0.3f;
    static constexpr float StarShare = 0.25f;
    // Height of the zone's ring wall, metres.
    static constexpr float ZoneHeight = 2.2f;

    // The mode whose Begin ran last and whose End has not; none otherwise.
    static ScenarioMode* current() { return s_current; }
    // Raised by Begin.
    static Platform::Event<ScenarioMode&> began;

    ScenarioMode(const ScenarioCategory& _category, const ScenarioStage& _stage);
    ~ScenarioMode() override;
    ScenarioMode(const ScenarioMode&) = delete;
    ScenarioMode& operator=(const ScenarioMode&) = delete;

    // The session's slots.
    const Gameplay::MapDefinition* map() const override;
    const Vehicles::VehicleDefinition* vehicle() const override;
    const Vehicles::VehicleConfiguration* configuration() const override;
    bool allowProps() const override { return false; }
    bool freeRoamRewards() const override { return false; }
    bool GetSpawn(Platform::Vec3& _position, Platform::Quat& _rotation) override;
    std::unique_ptr<Gameplay::ISessionMode> Retry() override;
    void Begin(Gameplay::GameSession& _session) override;
    void Tick(float _dt) override;
    void End() override;

    // Stars a winning value earns: 1 to 3 by the stage's marks.
    int StarsFor(float _value) const;
    // Coins of a win: the reward on a first clear (previous 0) plus a quarter of
    // it per star above one; on a replay 30 % of it plus a quarter per star
    // gained. Halves of the single-precision products go to the even neighbour.
    static int Coins(int32_t _reward, int _stars, int _previous);

    const ScenarioCategory& category() const { return m_category; }
    const ScenarioStage& stage() const { return m_stage; }
    ScenarioPhase phase() const { return m_phase; }
    float countdown() const { return m_countdown; }
    float elapsed() const { return m_elapsed; }
    // Seconds left of the time limit; -1 without one.
    float timeLeft() const;
    float score() const { return m_score; }
    float comboPoints() const { return m_comboPoints; }
    float comboMultiplier() const { return m_comboMultiplier; }
    int nextGate() const { return m_nextGate; }
    int lap() const { return m_lap; }
    int place() const { return m_place; }
    int racers() const;
    int hardHits() const { return m_hardHits; }
    float crashPoints() const { return m_crashPoints; }
    int cratesInZone() const { return m_cratesInZone; }
    const ScenarioResult& result() const { return m_result; }
    // Where the HUD arrow points: the next gate or the zone.
    const std::optional<Platform::Vec3>& nextTarget() const { return m_nextTarget; }
    Gameplay::GameSession* session() const { return m_session.get(); }
    CourseView* course() const { return m_course.get(); }
    ScenarioBots* bots() const { return m_bots.get(); }
    const std::vector<Platform::Ptr<Platform::GameObject>>& crates() const { return m_crates; }

    Platform::Event<ScenarioMode&> phaseChanged;
    Platform::Event<> gatePassed;
    Platform::Event<> comboLost;
    Platform::Event<Vehicles::ImpactLevel, int> crashScored;

    // Where a respawn puts the player: the race tracker's point, else the last
    // gate passed, else the start; 1.2 m up, looking along the path.
    void RespawnPoint(Platform::Vec3& _position, Platform::Quat& _rotation) const;

private:
    static ScenarioMode* s_current;

    Platform::Vec3 Direction(int _i) const;
    void Hold(bool _hold);
    void RunRules(float _dt);
    void Gates(Platform::Vec3 _pos);
    void RacePlace();
    void Drift(float _dt, Platform::Vec3 _pos);
    void BankCombo();
    void OnImpact(Vehicles::ImpactLevel _level, float _impulse);
    void CountCrates();
    void SpawnProps();
    void OnVehicleSpawned(Vehicles::VehicleController* _vehicle);
    void ListenToDamage(Vehicles::VehicleController* _vehicle);
    float CurrentAir() const;
    void TimeUp();
    void Win(float _value);
    void Lose(const std::string& _reasonKey);
    void Finish(ScenarioPhase _phase);
    void SetDriver(bool _on) const;
    void Brake() const;
    const ScenarioCatalog& Catalog() const;

    const ScenarioCategory& m_category;
    const ScenarioStage& m_stage;
    ScenarioPhase m_phase = ScenarioPhase::Countdown;
    float m_countdown = CountdownSeconds;
    float m_elapsed = 0.0f;
    float m_score = 0.0f;
    float m_comboPoints = 0.0f;
    float m_comboMultiplier = 1.0f;
    int m_nextGate = 0;
    int m_lap = 0;
    int m_place = 1;
    int m_hardHits = 0;
    float m_crashPoints = 0.0f;
    int m_cratesInZone = 0;
    ScenarioResult m_result;
    std::optional<Platform::Vec3> m_nextTarget;
    Platform::Ptr<Gameplay::GameSession> m_session;

    std::shared_ptr<const ScenarioCatalog> m_catalog;
    SessionExtras m_extras;
    std::unique_ptr<CourseView> m_course;
    std::unique_ptr<PathTracker> m_tracker;
    Platform::Ptr<HazardSpawner> m_hazards;
    std::unique_ptr<ScenarioBots> m_bots;
    std::vector<Platform::Ptr<Platform::GameObject>> m_crates;
    Platform::Ptr<Vehicles::VehicleController> m_vehicle;
    // The player's car's damage and the token of OnImpact on it.
    Platform::Ptr<Vehicles::VehicleDamage> m_damage;
    Platform::Event<Vehicles::ImpactLevel, float>::Token m_impactToken = 0;
    Platform::Event<Vehicles::VehicleController*>::Token m_spawnedToken = 0;
    bool m_hasVehicle = false;
    // Air seconds of the player's earlier cars, and the current car's latest.
    float m_airBase = 0.0f;
    float m_lastAir = 0.0f;
    float m_comboTime = 0.0f;
    float m_driftIdle = 0.0f;
    int m_lastGateIndex = -1;
    Platform::Vec3 m_prevPos;
    bool m_hasPrev = false;
    // Props that arrive after the mode is gone find it expired.
    std::shared_ptr<ScenarioMode*> m_self = std::make_shared<ScenarioMode*>(this);
};

} // namespace Bentfold::Scenarios
