/*
 * Supplies the job system and the work that the step's parallel jobs run for one index. ListWork
 * turns a kind of work into a function over the world's chain lists or solve islands, and the
 * other helpers handle one truss, shape or island on the calling thread.
 */
#include "engine/world/KvJobs.h"

#include "engine/contacts/KvContact.h"
#include "engine/contacts/KvContactPairing.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/world/KvSolveIslands.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

namespace {
// Null selects the shared pool. The pointer is not owned, so a system set here must outlive its
// use.
Platform::JobSystem* s_system = nullptr;
}

Platform::JobSystem& KvJobs::System() { return s_system ? *s_system : Platform::JobSystem::Shared(); }

void KvJobs::SetSystem(Platform::JobSystem* _system) { s_system = _system; }

void KvJobs::Stage(KvWorld* _world, int32_t _stage, float _x, const Platform::Vec3& _gravity) {
    KvWorldOps::RunStage(_world, _stage, _x, _gravity);
}

void KvJobs::GravityPressure(KvTrussInstance* _truss, const Platform::Vec3& _gravity, float _dT, float _pressure) {
    _truss->Gravity(_gravity, _dT);
    _truss->Pressure(_dT, _pressure);
}

void KvJobs::IntegrateShape(const KvIntegrateItem& _item, float _dT) {
    // Either pointer may be null; when both are set, the truss is integrated before the shape is
    // updated.
    if (_item.truss) _item.truss->Integrate(_dT);
    if (_item.shape) _item.shape->Update(_dT);
}

void KvJobs::SolveContactIsland(KvWorld* _world, int32_t _island, float _dT) {
    // An island is a range of the item list: start 4 and count 3 solve items 4, 5 and 6, in that
    // order.
    const KvIsland island = _world->contactIslands[_island];
    for (int32_t i = 0; i < island.count; ++i) _world->contactIslandItems[island.start + i].p->Solve(_dT);
}

void KvJobs::SolveJointMotorIsland(KvWorld* _world, int32_t _island, float _dT) {
    const KvIsland island = _world->jointIslands[_island];
    for (int32_t i = 0; i < island.count; ++i) {
        KvContactPairing::SolveJointMotor(_world->jointIslandItems[island.start + i], _dT);
    }
}

std::function<void(int32_t)> KvJobs::ListWork(KvWorld* _w, KvStageList::Work _work, float _dT,
                                              const Platform::Vec3& _gravity, float _pressure,
                                              uint32_t _iterations) {
    using Work = KvStageList::Work;
    switch (_work) {
    case Work::GravityPressure:
        // The values are captured by copy, gravity included, so the function can outlive this
        // call. The world is held by pointer and its list is indexed only when the function runs,
        // so both must still be valid then.
        return [_w, _gravity, _dT, _pressure](int32_t _i) {
            GravityPressure(_w->chainTrusses[_i].p, _gravity, _dT, _pressure);
        };
    case Work::ContactCompute: return [_w, _dT](int32_t _i) { _w->chainContacts[_i].p->Compute(_dT); };
    case Work::LinkSolve: return [_w, _dT](int32_t _i) { _w->chainTrusses[_i].p->Solve(_dT); };
    case Work::Integrate: return [_w, _dT](int32_t _i) { IntegrateShape(_w->chainIntegrate[_i], _dT); };
    case Work::IslandSolve:
        return [_w, _dT, _iterations](int32_t _i) { KvSolveIslands::Solve(_w, _i, _dT, _iterations); };
    // Other kinds yield an empty function, which the caller must test for before calling.
    default: return nullptr;
    }
}

} // namespace Lattix
