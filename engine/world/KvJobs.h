#pragma once

#include <cstdint>

#include <functional>

#include "engine/world/KvStageList.h"
#include "engine/world/KvWorld.h"
#include "platform/base/JobSystem.h"

namespace Lattix {

// The job system the step runs on (the process's pool unless a caller, such as
// a test, sets another), and the per-index work of the step's parallel jobs.
struct KvJobs {
    static Platform::JobSystem& System();
    static void SetSystem(Platform::JobSystem* _system);

    // One stage on the calling thread.
    static void Stage(KvWorld* _world, int32_t _stage, float _x, const Platform::Vec3& _gravity);

    static void GravityPressure(KvTrussInstance* _truss, const Platform::Vec3& _gravity, float _dT, float _pressure);
    static void IntegrateShape(const KvIntegrateItem& _item, float _dT);
    static void SolveContactIsland(KvWorld* _world, int32_t _island, float _dT);
    static void SolveJointMotorIsland(KvWorld* _world, int32_t _island, float _dT);

    // The per-index work of a list work of the stage list over the world's
    // chain list (or its solve islands), with the substep's values fixed now.
    static std::function<void(int32_t)> ListWork(KvWorld* _world, KvStageList::Work _work, float _dT,
                                                 const Platform::Vec3& _gravity, float _pressure,
                                                 uint32_t _iterations);
};

} // namespace Lattix
