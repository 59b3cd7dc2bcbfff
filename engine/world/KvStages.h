#pragma once

#include <cstdint>

#include "engine/world/KvWorld.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// The bodies of the numbered stages (KvStage) and the thresholds below which
// a stage does its list's work itself instead of leaving it to a parallel job.
struct KvStages {
    static constexpr int32_t GravityJobThreshold = 48;      // soft bodies for gravity and gas
    static constexpr int32_t ListJobThreshold = 2;          // contacts to compute, bodies to link-solve, items
    static constexpr int32_t IntegrateNodeThreshold = 1200; // nodes of the integrate items
    static constexpr int32_t SkinBlendJobThreshold = 4;     // skin chunks

    // One stage on the calling thread; `_x` is the substep length, or the
    // fraction t for the render stages. Numbers not in KvStage do nothing.
    static void Run(KvWorld* _world, int32_t _stage, float _x, const Platform::Vec3& _gravity);
    // Every contact of the world's solve order, in that order.
    static void SolveOrderedContacts(KvWorld* _world, float _dT);
};

} // namespace Lattix
