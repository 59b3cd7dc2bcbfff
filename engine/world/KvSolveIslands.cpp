/*
 * Splits a substep's solver work into groups of bodies that can be solved apart, and solves one
 * such group. Build joins bodies through their contacts, joints and motors with a union-find,
 * counts each island's share, decides whether solving by island pays, and then places the work
 * into three world arrays where an island is a start and a count. Solve reads those ranges, so it
 * needs a Build that accepted the islands in the same substep.
 */
#include "engine/world/KvSolveIslands.h"

#include <algorithm>

#include "engine/contacts/KvContact.h"
#include "engine/contacts/KvContactPairing.h"
#include "engine/containers/KvHandle.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvSimLists.h"

namespace Lattix {

namespace {

using Pairing = KvContactPairing;

// A static end must join nothing: two bodies hinged to the same static floor do not affect each
// other, and a union through the floor would put both into one island.
void JoinIfDynamic(KvWorld* _w, uint32_t _a, uint32_t _b) {
    if (Pairing::IsDynamic(_w, _a) && Pairing::IsDynamic(_w, _b))
        Pairing::Union(_w, KvHandleSlot(_a), KvHandleSlot(_b));
}

} // namespace

void KvSolveIslands::Build(KvWorld* _w) {
    _w->islandsSolve = 0;
    KvArray<KvSolveIsland>& islands = _w->solveIslands;
    islands.Clear();
    KvArray<KvJointMotorRef> items{};
    KvArray<KvIntegrateItem> trusses{};
    KvArray<KvContactRef> contacts{};
    KvArray<int32_t> islandOf{};
    // A false result skips the grouping, so no island forms and islandsSolve stays 0.
    if (Pairing::CollectJointsMotors(_w, items, false)) {
        int32_t nodes = 0;
        // Soft keeps only items with a truss, which the loops below dereference.
        KvSimLists::ActiveIntegrateItems(_w, trusses, nodes, KvSimLists::Which::Soft);
        for (int32_t i = 0; i < _w->contactOrder.Length; ++i) {
            contacts.Add(KvContactRef{&_w->contacts.Get(_w->contactOrder[i])});
        }
        Pairing::ResetIslands(_w);
        for (int32_t i = 0; i < contacts.Length; ++i) {
            // A is always a soft body; a static B joins nothing.
            if (Pairing::IsDynamic(_w, contacts[i].p->objectB)) {
                Pairing::Union(_w, KvHandleSlot(contacts[i].p->objectA), KvHandleSlot(contacts[i].p->objectB));
            }
        }
        for (int32_t i = 0; i < items.Length; ++i) {
            uint32_t object, base;
            Pairing::Ends(items[i], object, base);
            JoinIfDynamic(_w, object, base);
        }
        // Finds or opens the island of an object and appends its index to islandOf, one tag per
        // call. The tags are read back by position, so the calls must follow the lists: trusses,
        // then items, then contacts. A negative islandIndex means that the root has no island yet.
        auto island = [&](uint32_t _object) -> KvSolveIsland& {
            const uint32_t root = Pairing::Find(_w, KvHandleSlot(_object));
            if (_w->islandIndex[root] < 0) {
                _w->islandIndex[root] = islands.Length;
                islands.Add(KvSolveIsland{});
            }
            islandOf.Add(_w->islandIndex[root]);
            return islands[_w->islandIndex[root]];
        };
        int32_t links = 0;
        for (int32_t i = 0; i < trusses.Length; ++i) {
            KvSolveIsland& s = island(trusses[i].truss->objectID);
            ++s.trusses.count;
            s.links += trusses[i].truss->truss->LinkCount();
            links += trusses[i].truss->truss->LinkCount();
        }
        for (int32_t i = 0; i < items.Length; ++i) {
            uint32_t object, base;
            Pairing::Ends(items[i], object, base);
            ++island(object).items.count;
        }
        // Counting by objectA is enough, since a dynamic objectB was joined to the same root
        // above.
        for (int32_t i = 0; i < contacts.Length; ++i) ++island(contacts[i].p->objectA).contacts.count;
        int32_t heaviest = 0;
        for (int32_t k = 0; k < islands.Length; ++k) heaviest = std::max(heaviest, islands[k].links);
        // Both forms give the same bits, so the choice may follow the threads.
        const Platform::JobSystem& jobs = KvJobs::System();
        const int64_t threads = jobs.serial() ? 1 : jobs.workerCount() + 1;
        // With 4 threads and 1000 links, a heaviest island of 500 links is accepted (2000 <= 2000)
        // and one of 501 is not (2004). The products are 64-bit so that large link counts cannot
        // overflow.
        _w->islandsSolve = islands.Length >= 2 && int64_t(heaviest) * threads <= 2 * int64_t(links) ? 1 : 0;
    }
    if (_w->islandsSolve) {
        // The tags name islands by their position before the sort, so all three placements must
        // come before it. The pointer moves on by each list's length to reach the next list's
        // tags.
        const int32_t* tag = islandOf.Ptr;
        Pairing::PlaceByIsland(
            islands.Length, [&](int32_t _k) -> KvIsland& { return islands[_k].trusses; }, _w->solveIslandTrusses,
            trusses.Ptr, trusses.Length, [&](int32_t _i) { return tag[_i]; });
        tag += trusses.Length;
        Pairing::PlaceByIsland(
            islands.Length, [&](int32_t _k) -> KvIsland& { return islands[_k].items; }, _w->solveIslandItems, items.Ptr,
            items.Length, [&](int32_t _i) { return tag[_i]; });
        tag += items.Length;
        Pairing::PlaceByIsland(
            islands.Length, [&](int32_t _k) -> KvIsland& { return islands[_k].contacts; }, _w->solveIslandContacts,
            contacts.Ptr, contacts.Length, [&](int32_t _i) { return tag[_i]; });
        // Heaviest first, so the last islands the workers take are short ones.
        std::stable_sort(islands.Ptr, islands.Ptr + islands.Length,
                         [](const KvSolveIsland& _a, const KvSolveIsland& _b) { return _a.links > _b.links; });
        // The passes skip the per-pass joint islands.
        _w->jointIslands.Clear();
        _w->jointIslandItems.Clear();
    } else {
        // Stage 29 takes its chain count from this array's length, so rejected islands left here
        // would be solved in addition to the normal passes.
        islands.Clear();
    }
    islandOf.Dispose();
    contacts.Dispose();
    trusses.Dispose();
    items.Dispose();
}

void KvSolveIslands::Solve(KvWorld* _w, int32_t _island, float _dT, uint32_t _iterations) {
    const KvSolveIsland& s = _w->solveIslands[_island];
    const KvIntegrateItem* trusses = _w->solveIslandTrusses.Ptr + s.trusses.start;
    const KvJointMotorRef* items = _w->solveIslandItems.Ptr + s.items.start;
    const KvContactRef* contacts = _w->solveIslandContacts.Ptr + s.contacts.start;
    // With zero iterations only the integration below runs.
    for (uint32_t k = 0; k < _iterations; ++k) {
        for (int32_t i = 0; i < s.trusses.count; ++i) trusses[i].truss->Solve(_dT);
        for (int32_t i = 0; i < s.items.count; ++i) KvContactPairing::SolveJointMotor(items[i], _dT);
        for (int32_t i = 0; i < s.contacts.count; ++i) contacts[i].p->Solve(_dT);
    }
    // While the island is still in cache: what integration does to each of
    // its bodies depends on that body alone.
    for (int32_t i = 0; i < s.trusses.count; ++i) KvJobs::IntegrateShape(trusses[i], _dT);
}

} // namespace Lattix
