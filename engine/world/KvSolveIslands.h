#pragma once

#include <cstdint>

#include "engine/world/KvWorld.h"

namespace Lattix {

// A substep's solver passes island by island. Bodies that share no contact,
// joint or motor in a substep do not touch each other's data in it, so all
// passes of one island back to back give the bits of the passes over the
// whole world, while the island's link constants and velocities stay in the
// cache of the thread that solves it. Within an island every pass keeps the
// world's order: link solves, joints and motors, contacts. The island's soft
// bodies then integrate (and their shapes update) in the same job, which is
// exact because integration reads nothing of another body, and what the
// substep integrates before them (joint wear, rigid bodies) reads nothing
// that soft-body integration writes.
struct KvSolveIslands {
    // Groups the substep's soft bodies, joints, motors and contacts (the
    // contacts in solve order) into `solveIslands`, heaviest first, and sets
    // `islandsSolve`. It stays 0, and the passes run over the whole world, when
    // fewer than two islands form, when one island holds more than twice one
    // thread's share of the links (the per-pass parallel link solve spreads it
    // better; on one thread any two islands do), or when a motor would wake a
    // body during the passes (which changes what the later passes solve).
    static void Build(KvWorld* _world);
    // Every pass of island `_island`, then its soft bodies' integration.
    static void Solve(KvWorld* _world, int32_t _island, float _dT, uint32_t _iterations);
};

} // namespace Lattix
