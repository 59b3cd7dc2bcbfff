#pragma once

#include <cmath>
#include <cstdint>

#include "engine/api/KvApi.h"
#include "engine/world/KvAsyncStep.h"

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
            Lattix::KvWorldAdvance(_world);
        }
    }
}

} // namespace LattixScenes
