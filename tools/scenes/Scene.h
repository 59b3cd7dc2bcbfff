#pragma once

#include <cmath>
#include <cstdint>

#include "engine/api/KvApi.h"
#include "engine/api/KvAsyncStep.h"
#include "tools/scenes/LattixScenes.h"

namespace LattixScenes {

// How a scene advances: the inline advance, or the chained one kicked and
// synced every step as the scene layer's asynchronous mode does.
enum class StepMode { Inline, Chained };

inline int StepsFor(float _seconds, float _step) { return int(std::lround(_seconds / _step)); }

inline void Run(int32_t _world, int _steps, StepMode _mode) {
    for (int s = 0; s < _steps; ++s) {
        if (_mode == StepMode::Chained) {
            Lattix::KvAsyncStep::Kick(_world);
            Lattix::KvAsyncStep::Sync();
        } else {
            Check(Lattix::KvWorldAdvance(_world));
        }
    }
}

// What every scene has: its world, the records it made (destroyed after the
// world) and its fixed step.
class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() { Check(KvDestroyWorld(world)); }

    // Steps for `_seconds` of scene time.
    void Simulate(float _seconds, StepMode _mode) { Run(world, StepsFor(_seconds, m_step), _mode); }

    int32_t world = -1;

protected:
    Scene(float _step, int32_t _iterations, int32_t _power) : world(World(_step, _iterations, _power)), m_step(_step) {}

    Records m_records;

private:
    float m_step;
};

} // namespace LattixScenes
