#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "features/scenarios/session/SessionExtras.h"
#include "platform/base/Event.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

class KvSoftBody;

namespace Platform {
class GameObject;
}
namespace Bentfold::Gameplay {
struct PropCatalog;
struct PropDefinition;
} // namespace Bentfold::Gameplay

namespace Bentfold::Scenarios {

struct ScenarioHazard;
struct ScenarioStage;

// Spawns a stage's hazards: props that appear on a timer at fixed places with a
// random spread, are launched and spun once at their first physics step, may be
// pushed to keep their speed, and go when too old, too low or broken. A
// component on the session's object, from the mode's Begin to its End; it keeps
// spawning until then.
class HazardSpawner final : public Platform::Component {
public:
    // Cap of the keep-speed push: at most this many m/s per second of physics.
    static constexpr float MaxPull = 15.0f;
    // Shortest time between two spawns of one rule, seconds.
    static constexpr float MinInterval = 0.2f;

    // One spawned hazard.
    struct Live {
        Platform::Ptr<Platform::GameObject> go;
        // Spawner time at arrival.
        float born = 0.0f;
        bool launched = false;
        // Index of its rule.
        int hazard = 0;
        // The body kept at speed, and its before-step listener (0 = none).
        Platform::Ptr<KvSoftBody> body;
        Platform::Event<>::Token push = 0;
        // Node buffers, made once at the body's node count.
        std::vector<Platform::Vec3> pos;
        std::vector<Platform::Vec3> vel;
        // Its node velocities stopped being finite.
        bool broken = false;
    };

    // A new spawner on the session's object for the stage's hazard rules, with
    // their props from _props; null without a session. The stage and the prop
    // catalog must outlive it (the content does).
    static HazardSpawner* Begin(const SessionExtras& _extras, const ScenarioStage& _stage,
                                const Gameplay::PropCatalog& _props);

    // Spawner clock, seconds of scaled time since Begin.
    float time() const { return m_time; }
    const std::vector<std::unique_ptr<Live>>& live() const { return m_live; }
    // The live hazards of rule _hazard whose objects exist.
    int Alive(int _hazard) const;

    // The bounds centre of the first renderer in _go or its children, else its position.
    static Platform::Vec3 Centre(const Platform::GameObject& _go);

    // The seed of a stage's spread: FNV-1a over the id's bytes.
    static uint32_t Seed(std::string_view _stageId);

protected:
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Spawn(int _index, const ScenarioHazard& _h);
    // (u * 2 - 1) * _half, u the generator's next double in 0..1; 0 without a draw when _half <= 0.
    float Random(float _half);
    double NextDouble();
    void KeepSpeed(Live& _l);
    static void Unhook(Live& _l);

    SessionExtras m_session;
    const ScenarioStage* m_stage = nullptr;
    std::vector<const Gameplay::PropDefinition*> m_defs;
    std::vector<float> m_next;
    std::vector<std::unique_ptr<Live>> m_live;
    std::mt19937 m_random;
    float m_time = 0.0f;
    // Spawns that arrive after the spawner is gone find it expired.
    std::shared_ptr<HazardSpawner*> m_self = std::make_shared<HazardSpawner*>(this);
};

} // namespace Bentfold::Scenarios
