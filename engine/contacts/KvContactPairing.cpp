/*
 * Rebuilds a world's contacts from overlapping object bounds, puts them in a solving order, and
 * groups contacts, or joints and motors, into islands of connected objects. ContactsBegin drops
 * the old contacts and walks the tree for new pairs, ScheduleContacts then fills contactOrder, and
 * BuildContactIslands reads that order, so the three must run in this sequence. JointsMotors
 * either solves its items on the spot or leaves them grouped for its caller. Both groupings work
 * in the world's islandParent and islandIndex arrays, so they must not overlap in time on one
 * world.
 */
#include "engine/contacts/KvContactPairing.h"

#include "engine/contacts/KvContact.h"
#include "engine/containers/KvHandle.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/records/KvShape.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

namespace {

// Follows the object's joint list through nextID until an ID no longer exists. It compares only
// baseID, so a joint stored the other way round is missed; CollisionDisabled therefore asks once
// for each direction. A broken joint no longer suppresses contacts.
bool JoinedWithoutCollision(KvWorld* _world, uint32_t _object, uint32_t _base) {
    for (uint32_t id = _world->objects.Get(_object).jointID; _world->joints.Exists(id);
         id = _world->joints.Get(id).nextID) {
        const KvJointInstance* joint = _world->joints.Get(id).instance;
        if (joint->baseID == _base && (joint->flags & KvJoint::NoCollision) && !(joint->flags & KvJointInstance::Broken)) return true;
    }
    return false;
}

// Whether KvWorldOps::Activate of `_objectID` would leave both object lists as they are.
bool ActivateChangesNothing(const KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return true;
    if (!KvWorldOps::IsEnabled(_world, _objectID)) return false;
    return KvWorldOps::IsActive(_world, _objectID) || !KvContactPairing::IsDynamic(_world, _objectID);
}

} // namespace

int32_t KvContactPairing::WorkerCount() { return KvWorldOps::s_workerCount; }

// The count is static, so it applies to every world. ScheduleContacts reads it once per call, so a
// change shows in the next schedule.
void KvContactPairing::SetWorkerCount(int32_t _count) { KvWorldOps::s_workerCount = _count; }

void KvContactPairing::ContactsBegin(KvWorld* _world) {
    for (int32_t i = 0; i < _world->active.Length; ++i) {
        const KvObject& o = _world->objects.Get(_world->active[i]);
        // Leaf bounds must be current before WorldPairs tests them. Only active objects are
        // refreshed here, and an object without a live shape is passed over.
        if (_world->shapes.Exists(o.shapeID)) _world->tree.Update(o.sweepID, _world->ObjectBounds(_world->active[i]));
    }
    KvPool<KvContact>& contacts = _world->contacts;
    for (int32_t i = 0; i < contacts.Count(); ++i) {
        // Unlinking is a pass of its own because a contact's prev and next links name other
        // contacts; all of them are still in the pool while the lists are taken apart.
        if (contacts.IsLiveSlot(i)) UnregisterContact(_world, contacts.IDs[i]);
    }
    for (int32_t i = 0; i < contacts.Count(); ++i) {
        if (!contacts.IsLiveSlot(i)) continue;
        KvArray<uint8_t>& stream = contacts.Items[i].data;
        // The emptied stream is parked in contactBuffers before its contact goes, and ObjectPair
        // hands it to a new contact instead of starting without one.
        if (stream.IsCreated()) {
            stream.Clear();
            _world->contactBuffers.Add(stream);
        }
        contacts.Remove(contacts.IDs[i]);
    }
    if (_world->tree.rootID != KvNone) WorldPairs(_world, _world->tree.rootID, _world->tree.rootID);
}

// Equal arguments mean all pairs inside one subtree; different ones mean pairs across two
// subtrees. With leaves 1, 2 under one child and 3, 4 under the other, the self calls give (1,2)
// and (3,4) and the cross call gives up to four more, so no pair comes up twice.
void KvContactPairing::WorldPairs(KvWorld* _world, uint32_t _a, uint32_t _b) {
    const KvAATree& tree = _world->tree;
    if (_a == _b) {
        if (tree.IsLeaf(_a)) return;
        const uint32_t c0 = tree.Child0(_a), c1 = tree.Child1(_a);
        WorldPairs(_world, c0, c0);
        WorldPairs(_world, c1, c1);
        WorldPairs(_world, c0, c1);
        return;
    }
    if (!KvBounds::Overlap(tree.Volume(_a), tree.Volume(_b))) return;
    const bool leafA = tree.IsLeaf(_a), leafB = tree.IsLeaf(_b);
    if (leafA && leafB) {
        ObjectPair(_world, tree.Data(_a), tree.Data(_b));
        return;
    }
    // Splits the larger volume, but never a leaf, which has no children to visit. On equal volumes
    // _a is split.
    const bool descendB =
        leafA || (!leafB && KvBounds::VolumeOf(tree.Volume(_b)) > KvBounds::VolumeOf(tree.Volume(_a)));
    if (descendB) {
        WorldPairs(_world, _a, tree.Child0(_b));
        WorldPairs(_world, _a, tree.Child1(_b));
    } else {
        WorldPairs(_world, tree.Child0(_a), _b);
        WorldPairs(_world, tree.Child1(_a), _b);
    }
}

void KvContactPairing::ObjectPair(KvWorld* _world, uint32_t _oa, uint32_t _ob) {
    if (!_world->objects.Exists(_oa) || !_world->objects.Exists(_ob)) return;
    // Two inactive objects get no contact; one active side is enough.
    if (!KvWorldOps::IsActive(_world, _oa) && !KvWorldOps::IsActive(_world, _ob)) return;
    const KvObject& oa = _world->objects.Get(_oa);
    const KvObject& ob = _world->objects.Get(_ob);
    if (oa.trussID == KvNone && ob.trussID == KvNone) return;
    uint32_t a, b;
    // Puts a live truss on side A, which ScheduleContacts and BuildContactIslands count on when
    // they treat only B as possibly static. Between two trusses the smaller ID becomes A, so
    // objects 7 and 3 give a = 3, b = 7 whichever way the tree reports them.
    if (_world->trusses.Exists(oa.trussID) && _world->trusses.Exists(ob.trussID)) {
        a = _oa < _ob ? _oa : _ob;
        b = _oa < _ob ? _ob : _oa;
    } else if (_world->trusses.Exists(oa.trussID)) {
        a = _oa;
        b = _ob;
    } else {
        a = _ob;
        b = _oa;
    }
    if (!_world->shapes.Exists(_world->objects.Get(a).shapeID) || !_world->shapes.Exists(_world->objects.Get(b).shapeID)) {
        return;
    }
    if (CollisionDisabled(_world, a, b)) return;
    KvContact contact = KvContact::Create(_world, a, b);
    if (_world->contactBuffers.Length > 0) {
        contact.data = _world->contactBuffers.Last();
        _world->contactBuffers.RemoveLast();
    }
    // Registration goes by the returned ID because the link fields must be those of the pooled
    // contact, not of this local one.
    const uint32_t id = _world->contacts.Add(contact);
    if (id == KvNone) {
        // The stream may already have been taken out of contactBuffers, so nothing else would
        // release it.
        contact.data.Dispose(); // no slot left this substep
        return;
    }
    RegisterContact(_world, id);
}

bool KvContactPairing::CollisionDisabled(KvWorld* _world, uint32_t _a, uint32_t _b) {
    const KvObject& a = _world->objects.Get(_a);
    const KvObject& b = _world->objects.Get(_b);
    // When both objects share a live group, the group's table alone decides and the world layers
    // are not consulted. In all other cases the layers decide.
    if (_world->groups.Exists(a.groupID) && b.groupID == a.groupID) {
        if (!_world->groups.Get(a.groupID).Check(a.groupLayer, b.groupLayer)) return true;
    } else if (!_world->layers.Check(a.layer, b.layer)) {
        return true;
    }
    return JoinedWithoutCollision(_world, _a, _b) || JoinedWithoutCollision(_world, _b, _a);
}

// A contact sits in two lists at once, one per object, with a separate prev/next pair for each
// side.
void KvContactPairing::RegisterContact(KvWorld* _world, uint32_t _contactID) {
    KvContact& c = _world->contacts.Get(_contactID);
    KvWorldOps::Link(_world, _contactID, c.objectA, &c.prevA, &c.nextA);
    KvWorldOps::Link(_world, _contactID, c.objectB, &c.prevB, &c.nextB);
}

void KvContactPairing::UnregisterContact(KvWorld* _world, uint32_t _contactID) {
    const KvContact& c = _world->contacts.Get(_contactID);
    // An object may have been removed since the contact was made; its list is gone then, and only
    // the other side is unlinked.
    if (_world->objects.Exists(c.objectA)) KvWorldOps::Unlink(_world, c.objectA, c.prevA, c.nextA);
    if (_world->objects.Exists(c.objectB)) KvWorldOps::Unlink(_world, c.objectB, c.prevB, c.nextB);
}

// Greedy ordering: a contact joins the current batch if neither of its objects is in it yet. Only
// the resulting order is stored, not where batches begin.
void KvContactPairing::ScheduleContacts(KvWorld* _world) {
    KvArray<uint32_t>& order = _world->contactOrder;
    order.Clear();
    KvArray<uint32_t> remaining{};
    for (int32_t i = 0; i < _world->contacts.Count(); ++i) {
        if (_world->contacts.IsLiveSlot(i)) remaining.Add(_world->contacts.IDs[i]);
    }
    KvArray<uint32_t> batch{};
    const int32_t limit = 2 * WorkerCount();
    while (remaining.Length > 0) {
        int32_t found = -1;
        for (int32_t i = 0; i < remaining.Length && found < 0; ++i) {
            const KvContact& c = _world->contacts.Get(remaining[i]);
            if (batch.IndexOf(c.objectA) < 0 && batch.IndexOf(c.objectB) < 0) found = i;
        }
        if (found >= 0) {
            const uint32_t id = remaining[found];
            // Fills the gap with the last entry, so nothing shifts: [5, 6, 7, 8] with found = 1
            // becomes [5, 8, 7].
            remaining[found] = remaining.Last();
            remaining.RemoveLast();
            const KvContact& c = _world->contacts.Get(id);
            batch.Add(c.objectA);
            // A B side that is not a truss is left out, so several contacts against the same one
            // can share a batch.
            if (c.ShapeB()->shape->type == KvShapeTruss) batch.Add(c.objectB);
            order.Add(id);
        } else {
            // Every remaining contact clashes with the batch. Once it is empty the next search
            // must succeed, which guarantees that the loop ends.
            batch.Clear();
        }
        if (batch.Length == limit) batch.Clear();
    }
    batch.Dispose();
    remaining.Dispose();
}

void KvContactPairing::BuildContactIslands(KvWorld* _world) {
    _world->contactIslands.Clear();
    _world->contactIslandItems.Clear();
    const int32_t n = _world->contactOrder.Length;
    // Below 400 contacts both island lists stay empty.
    if (n < 400) return;
    ResetIslands(_world);
    for (int32_t i = 0; i < n; ++i) {
        const KvContact& c = _world->contacts.Get(_world->contactOrder[i]);
        // A static B must not join islands: two piles resting on one static floor stay two
        // islands.
        if (IsDynamic(_world, c.objectB)) Union(_world, KvHandleSlot(c.objectA), KvHandleSlot(c.objectB));
    }
    KvArray<int32_t> islandOfContact{};
    islandOfContact.Resize(n);
    KvArray<KvContactRef> refs{};
    refs.Resize(n);
    for (int32_t i = 0; i < n; ++i) {
        KvContact& c = _world->contacts.Get(_world->contactOrder[i]);
        // Numbering starts only after all unions, since a later union could change the root an
        // island number is stored under.
        const int32_t island = IslandOf(_world, _world->contactIslands, KvHandleSlot(c.objectA));
        ++_world->contactIslands[island].count;
        islandOfContact[i] = island;
        // These are raw addresses into the contact pool, good only while the contacts stay where
        // they are.
        refs[i] = KvContactRef{&c};
    }
    if (_world->contactIslands.Length < 4) {
        _world->contactIslands.Clear();
    } else {
        PlaceByIsland(
            _world->contactIslands.Length, [&](int32_t _k) -> KvIsland& { return _world->contactIslands[_k]; },
            _world->contactIslandItems, refs.Ptr, n, [&](int32_t _i) { return islandOfContact[_i]; });
    }
    refs.Dispose();
    islandOfContact.Dispose();
}

// With _wake set, the ends of each collected motor are activated and the result is true. Without
// it nothing is woken, and the result tells whether waking would have changed nothing.
bool KvContactPairing::CollectJointsMotors(KvWorld* _world, KvArray<KvJointMotorRef>& _items, bool _wake) {
    _items.Clear();
    bool quiet = true;
    for (int32_t i = 0; i < _world->joints.Count(); ++i) {
        if (!_world->joints.IsLiveSlot(i)) continue;
        KvJointInstance* joint = _world->joints.Items[i].instance;
        if (KvWorldOps::IsActive(_world, joint->objectID)) _items.Add(KvJointMotorRef{joint, nullptr});
    }
    for (int32_t i = 0; i < _world->motors.Count(); ++i) {
        if (!_world->motors.IsLiveSlot(i)) continue;
        KvMotorInstance* motor = _world->motors.Items[i].instance;
        // Written as a negated comparison so that a NaN torque is skipped too.
        if (!(motor->torque >= KvEpsilon)) continue;
        const bool holding = (motor->rate < 0.0f ? -motor->rate : motor->rate) < KvEpsilon;
        // A motor with almost no rate only holds its object still, so it does not wake a sleeping
        // one. A rate of -2 counts as 2 and is driving.
        if (holding && !KvWorldOps::IsActive(_world, motor->objectID)) continue;
        if (_wake) {
            KvWorldOps::Activate(_world, motor->objectID);
            KvWorldOps::Activate(_world, motor->baseID);
        } else {
            quiet = quiet && ActivateChangesNothing(_world, motor->objectID) &&
                    ActivateChangesNothing(_world, motor->baseID);
        }
        _items.Add(KvJointMotorRef{nullptr, motor});
    }
    return quiet;
}

// True means the items are grouped in jointIslandItems and still unsolved; false means they were
// solved here one after another, joints before motors.
bool KvContactPairing::JointsMotors(KvWorld* _world, float _dT) {
    _world->jointIslands.Clear();
    _world->jointIslandItems.Clear();
    KvArray<KvJointMotorRef> items{};
    CollectJointsMotors(_world, items, true);
    bool grouped = false;
    if (items.Length >= 128) grouped = GroupJointsMotors(_world, items.Ptr, items.Length);
    if (!grouped) {
        // A failed grouping leaves its few islands in the list, so they are removed before solving
        // in sequence.
        _world->jointIslands.Clear();
        _world->jointIslandItems.Clear();
        for (int32_t i = 0; i < items.Length; ++i) SolveJointMotor(items[i], _dT);
    }
    items.Dispose();
    return grouped;
}

bool KvContactPairing::GroupJointsMotors(KvWorld* _world, const KvJointMotorRef* _items, int32_t _count) {
    ResetIslands(_world);
    for (int32_t i = 0; i < _count; ++i) {
        uint32_t object, base;
        Ends(_items[i], object, base);
        if (IsDynamic(_world, object) && IsDynamic(_world, base)) Union(_world, KvHandleSlot(object), KvHandleSlot(base));
    }
    KvArray<int32_t> islandOfItem{};
    islandOfItem.Resize(_count);
    for (int32_t i = 0; i < _count; ++i) {
        uint32_t object, base;
        Ends(_items[i], object, base);
        const int32_t island = IslandOf(_world, _world->jointIslands, KvHandleSlot(object));
        ++_world->jointIslands[island].count;
        islandOfItem[i] = island;
    }
    // Fewer than four islands counts as not grouped, the same threshold as for contacts.
    const bool grouped = _world->jointIslands.Length >= 4;
    if (grouped) {
        PlaceByIsland(
            _world->jointIslands.Length, [&](int32_t _k) -> KvIsland& { return _world->jointIslands[_k]; },
            _world->jointIslandItems, _items, _count, [&](int32_t _i) { return islandOfItem[_i]; });
    }
    islandOfItem.Dispose();
    return grouped;
}

void KvContactPairing::Ends(const KvJointMotorRef& _item, uint32_t& _object, uint32_t& _base) {
    _object = _item.joint ? _item.joint->objectID : _item.motor->objectID;
    _base = _item.joint ? _item.joint->baseID : _item.motor->baseID;
}

void KvContactPairing::SolveJointMotor(const KvJointMotorRef& _item, float _dT) {
    if (_item.joint) {
        _item.joint->Solve(_dT);
    } else {
        _item.motor->Solve(_dT);
    }
}

// An object that no longer exists counts as not dynamic, so stale IDs never cause a union.
bool KvContactPairing::IsDynamic(const KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return false;
    const KvObject& o = _world->objects.Get(_objectID);
    return o.trussID != KvNone || o.rigidID != KvNone;
}

uint32_t KvContactPairing::Find(KvWorld* _world, uint32_t _slot) {
    KvArray<uint32_t>& parent = _world->islandParent;
    while (parent[_slot] != _slot) {
        // Points each visited slot at its grandparent, shortening the path for later calls. For
        // the chain 4, 3, 2, 1 a search from 4 visits 2 and then 1, and leaves 4 pointing at 2.
        parent[_slot] = parent[parent[_slot]];
        _slot = parent[_slot];
    }
    return _slot;
}

void KvContactPairing::Union(KvWorld* _world, uint32_t _a, uint32_t _b) {
    const uint32_t ra = Find(_world, _a), rb = Find(_world, _b);
    if (ra == rb) return;
    // The lower root wins, so an island's root is its lowest slot whatever the order of unions:
    // roots 5 and 2 give parent[5] = 2.
    if (ra > rb) {
        _world->islandParent[ra] = rb;
    } else {
        _world->islandParent[rb] = ra;
    }
}

// Must run before each grouping. Every slot becomes its own root, and -1 marks a root without an
// island number; the arrays cover all object slots because handles index them by slot.
void KvContactPairing::ResetIslands(KvWorld* _world) {
    const int32_t slots = _world->objects.Count();
    _world->islandParent.Resize(slots);
    _world->islandIndex.Resize(slots);
    for (int32_t s = 0; s < slots; ++s) {
        _world->islandParent[s] = uint32_t(s);
        _world->islandIndex[s] = -1;
    }
}

// Gives out numbers in the order roots are first met, adding an empty island each time; the caller
// does the counting.
int32_t KvContactPairing::IslandOf(KvWorld* _world, KvArray<KvIsland>& _islands, uint32_t _slot) {
    const uint32_t root = Find(_world, _slot);
    if (_world->islandIndex[root] < 0) {
        _world->islandIndex[root] = _islands.Length;
        _islands.Add(KvIsland{0, 0});
    }
    return _world->islandIndex[root];
}

} // namespace Lattix
