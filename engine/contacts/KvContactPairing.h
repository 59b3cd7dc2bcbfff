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
    // The joints and motors a pass solves, in its order, into `_items`. With
    // `_wake` the motors wake their bodies as a pass does; without, nothing
    // changes and the answer says whether waking them would change nothing.
    static bool CollectJointsMotors(KvWorld* _world, KvArray<KvJointMotorRef>& _items, bool _wake);
    static bool GroupJointsMotors(KvWorld* _world, const KvJointMotorRef* _items, int32_t _count);
    // The object a joint or motor belongs to and its base.
    static void Ends(const KvJointMotorRef& _item, uint32_t& _object, uint32_t& _base);
    static void SolveJointMotor(const KvJointMotorRef& _item, float _dT);

    static bool IsDynamic(const KvWorld* _world, uint32_t _objectID);
    static uint32_t Find(KvWorld* _world, uint32_t _slot);
    static void Union(KvWorld* _world, uint32_t _a, uint32_t _b);
    static void ResetIslands(KvWorld* _world);
    static int32_t IslandOf(KvWorld* _world, KvArray<KvIsland>& _islands, uint32_t _slot);

    // Places `_count` island-tagged items by island, keeping their order;
    // `_run(k)` is island k's run, holding its item count on entry.
    template <typename Item, typename RunOf, typename IslandOfItem>
    static void PlaceByIsland(int32_t _islands, RunOf&& _run, KvArray<Item>& _placed, const Item* _items,
                              int32_t _count, IslandOfItem&& _islandOf) {
        int32_t start = 0;
        for (int32_t k = 0; k < _islands; ++k) {
            KvIsland& run = _run(k);
            const int32_t count = run.count;
            run.start = start;
            run.count = 0;
            start += count;
        }
        _placed.Resize(_count);
        for (int32_t i = 0; i < _count; ++i) {
            KvIsland& run = _run(_islandOf(i));
            _placed[run.start + run.count] = _items[i];
            ++run.count;
        }
    }
};

} // namespace Lattix
