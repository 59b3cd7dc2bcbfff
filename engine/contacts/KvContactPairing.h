#pragma once

#include <cstdint>

#include "engine/world/KvWorld.h"

namespace Lattix {

// Once per substep: drop every contact, pair the overlapping objects again
// (A always a soft body), order the contacts into batches that share no soft
// body, and group contacts, and separately joints and motors, into islands
// that can be solved in parallel.
struct KvContactPairing {
    // The process-wide worker count; sizes the batches of the solve order only.
    static int32_t WorkerCount();
    static void SetWorkerCount(int32_t _count);

    static void ContactsBegin(KvWorld* _world);
    static void WorldPairs(KvWorld* _world, uint32_t _a, uint32_t _b);
    static void ObjectPair(KvWorld* _world, uint32_t _oa, uint32_t _ob);
    static bool CollisionDisabled(KvWorld* _world, uint32_t _a, uint32_t _b);
    static void RegisterContact(KvWorld* _world, uint32_t _contactID);
    static void UnregisterContact(KvWorld* _world, uint32_t _contactID);

    static void ScheduleContacts(KvWorld* _world);
    static void BuildContactIslands(KvWorld* _world);

    // Collects the joints and motors to solve in this pass; either groups
    // them into islands (true) or solves them at once (false).
    static bool JointsMotors(KvWorld* _world, float _dT);
    static bool GroupJointsMotors(KvWorld* _world, const KvJointMotorRef* _items, int32_t _count);
    static void SolveJointMotor(const KvJointMotorRef& _item, float _dT);

    static bool IsDynamic(const KvWorld* _world, uint32_t _objectID);
    static uint32_t Find(KvWorld* _world, uint32_t _slot);
    static void Union(KvWorld* _world, uint32_t _a, uint32_t _b);
    static void ResetIslands(KvWorld* _world);
    static int32_t IslandOf(KvWorld* _world, KvArray<KvIsland>& _islands, uint32_t _slot);
};

} // namespace Lattix
