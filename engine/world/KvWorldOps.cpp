/*
 * Builds and tears down worlds and their objects, keeps the lists that tie objects, instances and
 * contacts together, and drives the simulation step. Objects refer to their parts by pool handles,
 * so attaching fills a handle field of the object and destroying walks those fields before the
 * object itself goes. Activation keeps two unordered lists whose positions are stored back in the
 * object. Stepping walks the stage list of KvStageList, either at once on the calling thread with
 * parallel work waited for, or as a chain of jobs. Interpolation and the skin blend follow the
 * steps and turn the leftover time into a fraction between 0 and 1.
 */
#include "engine/world/KvWorldOps.h"

#include "engine/containers/KvMemory.h"
#include "engine/instances/KvGas.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvSkinInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvRayCast.h"
#include "engine/world/KvStageList.h"
#include "engine/world/KvStages.h"

namespace Lattix {

int32_t KvWorldOps::s_workerCount = 0;

// Defaults are a 5 ms step with one substep (2^0) of 10 solver passes, and standard gravity along
// +z. The caller owns the world and gives it back through Destroy.
KvWorld* KvWorldOps::Create() {
    KvWorld* w = KvMemory::New<KvWorld>();
    w->objects = KvPool<KvObject>::Create();
    w->transforms = KvPool<Platform::Mat4>::Create();
    w->bounds = KvPool<KvBounds>::Create();
    w->trusses = KvPool<KvTrussItem>::Create();
    w->rigids = KvPool<KvRigidItem>::Create();
    w->shapes = KvPool<KvShapeItem>::Create();
    w->skins = KvPool<KvSkinItem>::Create();
    w->joints = KvPool<KvJointItem>::Create();
    w->motors = KvPool<KvMotorItem>::Create();
    w->groups = KvPool<KvAdjacency8>::Create();
    w->contacts = KvPool<KvContact>::Create();
    // Object boxes already carry the shape margin, so the world tree is not fattened.
    w->tree = KvAATree::Create(0.05f);
    w->tree.margin = 0.0f;
    w->time = 0.0f;
    w->step = 0.005f;
    w->substepPower = 0;
    w->iterations = 10;
    w->gravity = Platform::Vec3{0.0f, 0.0f, 9.80665f};
    w->pressure = KvGas::StandardPressure;
    return w;
}

void KvWorldOps::Destroy(KvWorld* _world) {
    // Objects go first, because DestroyObject reaches into the instance pools, the tree and both
    // object lists, all of which are disposed below.
    for (int32_t i = 0; i < _world->objects.Count(); ++i) {
        if (_world->objects.IsLiveSlot(i)) DestroyObject(_world, _world->objects.IDs[i]);
    }
    // Each live contact holds a data buffer of its own, which has to be released before the pool
    // that stores the contact goes.
    for (int32_t i = 0; i < _world->contacts.Count(); ++i) {
        if (_world->contacts.IsLiveSlot(i)) _world->contacts.Items[i].data.Dispose();
    }
    _world->objects.Dispose();
    _world->transforms.Dispose();
    _world->bounds.Dispose();
    _world->trusses.Dispose();
    _world->rigids.Dispose();
    _world->shapes.Dispose();
    _world->skins.Dispose();
    _world->joints.Dispose();
    _world->motors.Dispose();
    _world->groups.Dispose();
    _world->enabled.Dispose();
    _world->active.Dispose();
    _world->tree.Dispose();
    _world->contacts.Dispose();
    _world->contactOrder.Dispose();
    // An array of arrays: the inner buffers are released one by one before the outer array.
    for (int32_t i = 0; i < _world->contactBuffers.Length; ++i) _world->contactBuffers[i].Dispose();
    _world->contactBuffers.Dispose();
    _world->skinChunks.Dispose();
    _world->islandParent.Dispose();
    _world->islandIndex.Dispose();
    _world->contactIslands.Dispose();
    _world->contactIslandItems.Dispose();
    _world->jointIslands.Dispose();
    _world->jointIslandItems.Dispose();
    _world->solveIslands.Dispose();
    _world->solveIslandTrusses.Dispose();
    _world->solveIslandItems.Dispose();
    _world->solveIslandContacts.Dispose();
    _world->chainTrusses.Dispose();
    _world->chainContacts.Dispose();
    _world->chainIntegrate.Dispose();
    _world->renderActive.Dispose();
    KvMemory::Delete(_world);
}

uint32_t KvWorldOps::CreateGroup(KvWorld* _world) { return _world->groups.Add(KvAdjacency8{}); }

void KvWorldOps::DestroyGroup(KvWorld* _world, uint32_t _groupID) { _world->groups.Remove(_groupID); }

// A new object has a pose and a box but no instances, and is in neither the enabled nor the active
// list until Enable or Activate is called. Answers KvNone when the object pool is full.
uint32_t KvWorldOps::CreateObject(KvWorld* _world, const Platform::Mat4& _transform) {
    if (_world->objects.IsFull()) return KvNone; // transforms and bounds fill in step
    KvObject o;
    o.transformID = _world->transforms.Add(_transform);
    const Platform::Vec4& t = _transform.c3;
    // The box starts as a single point at the pose's translation: for a translation of (1, 2, 3)
    // both corners are (1, 2, 3).
    o.boundsID = _world->bounds.Add(KvBounds(t.x, t.y, t.z, t.w, t.x, t.y, t.z, t.w));
    o.groupID = KvNone;
    o.trussID = KvNone;
    o.rigidID = KvNone;
    o.shapeID = KvNone;
    o.sweepID = KvNone;
    o.skinID = KvNone;
    o.jointID = KvNone;
    o.motorID = KvNone;
    o.enabled = KvNone;
    o.active = KvNone;
    o.layer = 0;
    o.groupLayer = 0;
    o.contactID = KvNone;
    return _world->objects.Add(o);
}

namespace {

// Destroys a joint or motor chain from its last item back to its head.
template <typename Item, typename Instance>
void DestroyChain(KvPool<Item>& _pool, uint32_t _head) {
    // The handles are collected first, since nextID is gone once an item has been removed. New
    // items are put at the head, so walking the collected list backwards destroys the oldest
    // first.
    KvArray<uint32_t> chain{};
    for (uint32_t id = _head; _pool.Exists(id); id = _pool.Get(id).nextID) chain.Add(id);
    for (int32_t i = chain.Length - 1; i >= 0; --i) {
        Instance::Destroy(_pool.Get(chain[i]).instance);
        _pool.Remove(chain[i]);
    }
    chain.Dispose();
}

// Spawns a joint or motor and makes it the head of the object's chain `_head`.
template <typename Item, typename Instance, typename Record>
uint32_t AttachToChain(KvWorld* _world, KvPool<Item>& _pool, uint32_t KvObject::*_head, uint32_t _objectID,
                       uint32_t _baseID, Record* _record) {
    // One object may carry many joints or motors, so the pool can fill up while objects can still
    // be created. Testing before Spawn means no instance is made that lacks an item to own it.
    if (_pool.IsFull()) return KvNone;
    Instance* instance = Instance::Spawn(_record, _world, _objectID, _baseID);
    KvObject& o = _world->objects.Get(_objectID);
    // The item is built with the old head as its nextID before the head field is overwritten with
    // the new handle, so the rest of the chain stays reachable.
    o.*_head = _pool.Add(Item{instance, _objectID, o.*_head});
    return o.*_head;
}

// Removes one item from a chain and destroys its instance; a handle that is not in this chain
// changes nothing.
template <typename Item, typename Instance>
void DetachFromChain(KvPool<Item>& _pool, uint32_t& _head, uint32_t _itemID) {
    // `link` points at the field that holds the current handle, first the object's head and then
    // each item's nextID, so head and middle items need no separate cases. Removing 5 from 7, 5, 3
    // stops with `link` at the nextID of 7, which then becomes 3.
    uint32_t* link = &_head;
    while (_pool.Exists(*link)) {
        if (*link == _itemID) {
            Item& item = _pool.Get(_itemID);
            *link = item.nextID;
            // The item is already out of the chain here, and its nextID has been read; after
            // Remove the reference `item` must not be used.
            Instance::Destroy(item.instance);
            _pool.Remove(_itemID);
            return;
        }
        link = &_pool.Get(*link).nextID;
    }
}

// Spawns the object's instance of `_record` into `_pool`, unless `_slot` of the
// object already names one, and answers the item's handle.
template <typename Instance, typename Item, typename Record>
uint32_t AttachOnce(KvWorld* _world, KvPool<Item>& _pool, uint32_t KvObject::*_slot, uint32_t _objectID,
                    Record* _record) {
    KvObject& o = _world->objects.Get(_objectID);
    // The type is attached at most once per object: a second record is ignored and the first
    // item's handle comes back.
    if (o.*_slot != KvNone) return o.*_slot;
    Instance* instance = Instance::Spawn(_record, _world, _objectID);
    o.*_slot = _pool.Add(Item{instance, _objectID});
    return o.*_slot;
}

// The object lists `enabled` and `active`: `_slot` picks the field of KvObject
// that keeps the object's index in `_list`, KvNone while it is not listed.
void Join(KvWorld* _world, KvArray<uint32_t>& _list, uint32_t KvObject::*_slot, uint32_t _objectID) {
    KvObject& o = _world->objects.Get(_objectID);
    // Joining twice is harmless. Without this test the object would be listed twice while its
    // field could remember only one of the positions.
    if (o.*_slot != KvNone) return;
    o.*_slot = uint32_t(_list.Length);
    _list.Add(_objectID);
}

// Swap-removes the object from `_list`.
void Leave(KvWorld* _world, KvArray<uint32_t>& _list, uint32_t KvObject::*_slot, uint32_t _objectID) {
    KvObject& leaving = _world->objects.Get(_objectID);
    const uint32_t index = leaving.*_slot;
    if (index == KvNone) return;
    const uint32_t last = _list.Last();
    if (_world->objects.Exists(last)) _world->objects.Get(last).*_slot = index;
    _list[index] = last;
    // This has to come after the write to the last object's field. When the leaving object is
    // itself the last, both writes hit the same field and KvNone must be the one that stays.
    leaving.*_slot = KvNone;
    _list.RemoveLast();
}

} // namespace

// A dead handle is ignored, so destroying an object twice does no harm. The instances go first,
// then the list entries, then the box and pose, and the object's own slot last.
void KvWorldOps::DestroyObject(KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return;
    KvObject& o = _world->objects.Get(_objectID);
    if (_world->trusses.Exists(o.trussID)) {
        // The chains are destroyed ahead of the truss instance, while it still exists.
        DestroyChain<KvJointItem, KvJointInstance>(_world->joints, o.jointID);
        DestroyChain<KvMotorItem, KvMotorInstance>(_world->motors, o.motorID);
        o.jointID = KvNone;
        o.motorID = KvNone;
        KvTrussInstance::Destroy(_world->trusses.Get(o.trussID).instance);
        _world->trusses.Remove(o.trussID);
        o.trussID = KvNone;
    }
    if (_world->rigids.Exists(o.rigidID)) {
        KvRigidInstance::Destroy(_world->rigids.Get(o.rigidID).instance);
        _world->rigids.Remove(o.rigidID);
        o.rigidID = KvNone;
    }
    if (_world->shapes.Exists(o.shapeID)) {
        KvShapeInstance::Destroy(_world->shapes.Get(o.shapeID).instance);
        _world->shapes.Remove(o.shapeID);
        // The leaf lives exactly as long as the shape: AttachShape adds both and they are removed
        // together here.
        _world->tree.Remove(o.sweepID);
        o.shapeID = KvNone;
        o.sweepID = KvNone;
    }
    if (_world->skins.Exists(o.skinID)) {
        KvSkinInstance::Destroy(_world->skins.Get(o.skinID).instance);
        _world->skins.Remove(o.skinID);
        o.skinID = KvNone;
    }
    // Leaves both lists: a stale handle left in `enabled` would make the list
    // grow without bound and could alias a new object once serials wrap.
    Disable(_world, _objectID);
    // Reached only after Disable, which needs a live object to find its list positions. The object
    // is removed last because `o` still supplies these two handles.
    _world->bounds.Remove(o.boundsID);
    _world->transforms.Remove(o.transformID);
    _world->objects.Remove(_objectID);
}

uint32_t KvWorldOps::AttachTruss(KvWorld* _world, uint32_t _objectID, KvTruss* _truss) {
    return AttachOnce<KvTrussInstance>(_world, _world->trusses, &KvObject::trussID, _objectID, _truss);
}

uint32_t KvWorldOps::AttachRigid(KvWorld* _world, uint32_t _objectID, KvRigid* _rigid) {
    return AttachOnce<KvRigidInstance>(_world, _world->rigids, &KvObject::rigidID, _objectID, _rigid);
}

uint32_t KvWorldOps::AttachSkin(KvWorld* _world, uint32_t _objectID, KvSkin* _skin) {
    return AttachOnce<KvSkinInstance>(_world, _world->skins, &KvObject::skinID, _objectID, _skin);
}

// Gives the object a shape instance and its leaf in the broad-phase tree. An object that already
// has a shape keeps it, and its handle is returned.
uint32_t KvWorldOps::AttachShape(KvWorld* _world, uint32_t _objectID, KvShape* _shape) {
    if (_world->objects.Get(_objectID).shapeID != KvNone) return _world->objects.Get(_objectID).shapeID;
    // A shape made from a truss needs the truss instance on the same object, so it is attached
    // before the shape is spawned. A truss attached earlier is left as it is.
    if (_shape->type == KvShapeTruss && _shape->resourceID != KvNone &&
        _world->objects.Get(_objectID).trussID == KvNone) {
        AttachTruss(_world, _objectID, static_cast<KvTruss*>(_shape->resource));
    }
    KvShapeInstance* instance = KvShapeInstance::Spawn(_shape, _world, _objectID);
    KvObject& o = _world->objects.Get(_objectID);
    // The leaf is made after Spawn and so takes the object's box as it stands then. It stores the
    // object handle, and its node index is kept for the removal in DestroyObject.
    o.sweepID = _world->tree.Add(_objectID, _world->ObjectBounds(_objectID));
    o.shapeID = _world->shapes.Add(KvShapeItem{instance, _objectID});
    return o.shapeID;
}

uint32_t KvWorldOps::AttachJoint(KvWorld* _world, uint32_t _objectID, uint32_t _baseID, KvJoint* _joint) {
    return AttachToChain<KvJointItem, KvJointInstance>(_world, _world->joints, &KvObject::jointID, _objectID, _baseID,
                                                       _joint);
}

void KvWorldOps::DetachJoint(KvWorld* _world, uint32_t _objectID, uint32_t _jointID) {
    DetachFromChain<KvJointItem, KvJointInstance>(_world->joints, _world->objects.Get(_objectID).jointID, _jointID);
}

uint32_t KvWorldOps::AttachMotor(KvWorld* _world, uint32_t _objectID, uint32_t _baseID, KvMotor* _motor) {
    return AttachToChain<KvMotorItem, KvMotorInstance>(_world, _world->motors, &KvObject::motorID, _objectID, _baseID,
                                                       _motor);
}

void KvWorldOps::DetachMotor(KvWorld* _world, uint32_t _objectID, uint32_t _motorID) {
    DetachFromChain<KvMotorItem, KvMotorInstance>(_world->motors, _world->objects.Get(_objectID).motorID, _motorID);
}

void KvWorldOps::Enable(KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return;
    Join(_world, _world->enabled, &KvObject::enabled, _objectID);
}

// Enabling comes first and Disable deactivates first, so an active object is also an enabled one.
void KvWorldOps::Activate(KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return;
    Enable(_world, _objectID);
    const KvObject& o = _world->objects.Get(_objectID);
    // With neither a truss nor a rigid instance there is nothing to step: the object ends up
    // enabled but stays out of the active list.
    if (o.trussID == KvNone && o.rigidID == KvNone) return;
    Join(_world, _world->active, &KvObject::active, _objectID);
}

void KvWorldOps::Deactivate(KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return;
    Leave(_world, _world->active, &KvObject::active, _objectID);
}

// Leaves the active list before the enabled one, which keeps the active list a subset of the
// enabled list.
void KvWorldOps::Disable(KvWorld* _world, uint32_t _objectID) {
    if (!_world->objects.Exists(_objectID)) return;
    Deactivate(_world, _objectID);
    Leave(_world, _world->enabled, &KvObject::enabled, _objectID);
}

bool KvWorldOps::IsEnabled(const KvWorld* _world, uint32_t _objectID) {
    return _world->objects.Exists(_objectID) && _world->objects.Get(_objectID).enabled != KvNone;
}

bool KvWorldOps::IsActive(const KvWorld* _world, uint32_t _objectID) {
    return _world->objects.Exists(_objectID) && _world->objects.Get(_objectID).active != KvNone;
}

// Wakes the sleeping one of two objects when exactly one is active. Two active or two sleeping
// objects are left alone and the answer is false.
bool KvWorldOps::WakePair(KvWorld* _world, uint32_t _a, uint32_t _b) {
    const bool activeA = IsActive(_world, _a);
    const bool activeB = IsActive(_world, _b);
    if (activeA == activeB) return false;
    const uint32_t sleeper = activeA ? _b : _a;
    Activate(_world, sleeper);
    // Asked again rather than assumed, because Activate only enables an object that has neither
    // truss nor rigid, and such an object has not woken.
    return IsActive(_world, sleeper);
}

// A contact sits in two linked lists at once, one for each of its objects, with separate links for
// each side. An object that is not objectA is taken to be the other one, so the handle must name
// one of the two.
uint32_t& KvWorldOps::PrevOf(KvContact& _contact, uint32_t _objectID) {
    return _contact.objectA == _objectID ? _contact.prevA : _contact.prevB;
}

uint32_t& KvWorldOps::NextOf(KvContact& _contact, uint32_t _objectID) {
    return _contact.objectA == _objectID ? _contact.nextA : _contact.nextB;
}

// Puts the contact at the head of one object's list and writes its links through `_prev` and
// `_next`. It is called for one side at a time. With head 4 and new contact 9, 9 gets no previous
// and next 4, the object's head becomes 9, and 4's previous becomes 9.
void KvWorldOps::Link(KvWorld* _world, uint32_t _contactID, uint32_t _objectID, uint32_t* _prev, uint32_t* _next) {
    KvObject& o = _world->objects.Get(_objectID);
    // A head handle whose contact no longer exists counts as an empty list.
    const uint32_t head = o.contactID;
    *_prev = KvNone;
    *_next = _world->contacts.Exists(head) ? head : KvNone;
    o.contactID = _contactID;
    if (_world->contacts.Exists(head)) PrevOf(_world->contacts.Get(head), _objectID) = _contactID;
}

// Joins the neighbours of a contact in one object's list; the contact's own links are not changed.
// Taking 4 out of 9, 4, 2 means `_prev` 9 and `_next` 2, so 9's next becomes 2 and 2's previous
// becomes 9.
void KvWorldOps::Unlink(KvWorld* _world, uint32_t _objectID, uint32_t _prev, uint32_t _next) {
    if (_world->contacts.Exists(_prev)) {
        NextOf(_world->contacts.Get(_prev), _objectID) = _next;
    } else {
        // With no live previous contact the removed one was the head, so the object itself has to
        // point at the next, or at KvNone if the list is now empty.
        _world->objects.Get(_objectID).contactID = _world->contacts.Exists(_next) ? _next : KvNone;
    }
    if (_world->contacts.Exists(_next)) PrevOf(_world->contacts.Get(_next), _objectID) = _prev;
}

bool KvWorldOps::RayCast(KvWorld* _world, const Platform::Vec3& _origin, const Platform::Vec3& _direction,
                         float _distance, uint32_t _skipObjectID, uint32_t& _objectID, Platform::Vec3& _point,
                         Platform::Vec3& _normal, uint32_t& _face) {
    return KvRayCast::World(_world, _origin, _direction, _distance, _skipObjectID, _objectID, _point, _normal, _face);
}

// The object must exist and carry a skin, since its skin handle is used without a test.
void KvWorldOps::ComputeSkinning(KvWorld* _world, uint32_t _objectID, Platform::Vec3* _positions,
                                 Platform::Vec3* _normals, Platform::Vec4* _tangents, int32_t _offset, int32_t _count) {
    const uint32_t skinID = _world->objects.Get(_objectID).skinID;
    _world->skins.Get(skinID).instance->Compute(_positions, _normals, _tangents, _offset, _count);
}

void KvWorldOps::Colliding(KvWorld* _world, uint32_t _layerA, uint32_t _layerB, bool _yes) {
    _world->layers.Set(_layerA, _layerB, _yes);
}

bool KvWorldOps::Colliding(const KvWorld* _world, uint32_t _layerA, uint32_t _layerB) {
    return _world->layers.Check(_layerA, _layerB);
}

// The step. Both forms of the advance walk the one stage list of a substep
// (KvStageList): the inline form on the calling thread, each parallel work
// scheduled and waited for at once; the chained form as one chain of jobs,
// each depending on the one before, that runs on the workers while the caller
// goes on.

namespace {

using Platform::JobHandle;
using Platform::Vec3;
using Work = KvStageList::Work;

// The accumulating step catches up at most this much time per call and drops the rest.
constexpr float MaxStepBacklog = 1.0f / 30.0f;

// The remainder keeps the shift count below the 32 bits of the value, as a larger shift is
// undefined in C++. A power of 3 gives 8 substeps.
uint32_t Substeps(const KvWorld* _w) { return 1u << (_w->substepPower % 32u); }

// Runs one substep of length `_dT` and returns when all its parallel work is done, so every list
// entry sees the finished results of the one before.
void RunInlineSubstep(KvWorld* _w, float _dT) {
    Platform::JobSystem& jobs = KvJobs::System();
    const Vec3 gravity = _w->gravity;
    const uint32_t iterations = _w->iterations;
    KvStageList::Walk(KvStageList::Form::Inline, iterations, [&](const KvStageList::Entry& _e) {
        // The island solve ran this substep's passes already.
        if (_e.repeat == KvStageList::Repeat::Iteration && _w->islandsSolve) return;
        // An entry's serial stage runs before its parallel work, so the lengths read below are
        // those the stage has left behind.
        if (_e.stage != KvStageList::NoStage) KvStages::Run(_w, _e.stage, _dT, gravity);
        switch (_e.work) {
        case Work::None: break;
        case Work::JointMotorIslands:
            if (_w->jointIslands.Length > 0) {
                jobs.Wait(jobs.ScheduleParallelFor(_w->jointIslands.Length, [_w, _dT](int32_t _i) {
                    KvJobs::SolveJointMotorIsland(_w, _i, _dT);
                }));
            }
            break;
        case Work::ContactSolve:
            if (_w->contactOrder.Length == 0) break;
            // Contact islands are solved in parallel with one job index each. Without islands the
            // contacts are solved serially in the world's solve order.
            if (_w->contactIslands.Length > 0) {
                jobs.Wait(jobs.ScheduleParallelFor(_w->contactIslands.Length, [_w, _dT](int32_t _i) {
                    KvJobs::SolveContactIsland(_w, _i, _dT);
                }));
            } else {
                KvStages::SolveOrderedContacts(_w, _dT);
            }
            break;
        default:
            // The remaining kinds of work share one counter, chainCount, as the number of items to
            // process.
            if (_w->chainCount.count > 0) {
                jobs.Wait(jobs.ScheduleParallelFor(_w->chainCount.count,
                                                   KvJobs::ListWork(_w, _e.work, _dT, gravity, _w->pressure, iterations)));
            }
            break;
        }
    });
}

// The chunks' blend (parallel from four chunks), then the merge of their boxes.
void BlendSkins(KvWorld* _w, float _t) {
    const int32_t n = _w->skinChunks.Length;
    if (n == 0) return;
    // Below the threshold the chunks are blended on the calling thread. Either way all of them are
    // finished before the merge, which combines the boxes the blend wrote.
    if (n >= KvStages::SkinBlendJobThreshold) {
        Platform::JobSystem& jobs = KvJobs::System();
        jobs.Wait(jobs.ScheduleParallelFor(n, [_w](int32_t _i) { KvSkinInstance::BlendChunk(_w->skinChunks[_i]); }));
    } else {
        for (int32_t i = 0; i < n; ++i) KvSkinInstance::BlendChunk(_w->skinChunks[i]);
    }
    KvStages::Run(_w, KvStageMergeSkinChunks, _t, _w->gravity);
}

} // namespace

void KvWorldOps::RunStage(KvWorld* _w, int32_t _stage, float _x, const Vec3& _gravity) {
    KvStages::Run(_w, _stage, _x, _gravity);
}

// Advances by exactly one fixed step, split into equal substeps: a step of 0.005 s with power 2
// gives four of 0.00125 s. The backup runs once for the whole step, and neither `time` nor the
// interpolated poses are touched here.
void KvWorldOps::Advance(KvWorld* _w) {
    KvStages::Run(_w, KvStageBackup, 0.0f, _w->gravity);
    const uint32_t n = Substeps(_w);
    const float dT = _w->step / float(n);
    for (uint32_t s = 0; s < n; ++s) RunInlineSubstep(_w, dT);
}

// The step's length, gravity, pressure, substeps and passes are read now; the
// stages read the rest of the world when they run.
JobHandle KvWorldOps::ScheduleAdvance(KvWorld* _w, JobHandle _after) {
    Platform::JobSystem& jobs = KvJobs::System();
    const uint32_t n = Substeps(_w);
    const float dT = _w->step / float(n);
    const Vec3 gravity = _w->gravity;
    const float pressure = _w->pressure;
    const uint32_t iterations = _w->iterations;
    // The address is passed on, not the value: an earlier job in the chain sets the count, so it
    // is read only when the deferred job is about to start.
    const int32_t* count = &_w->chainCount.count;
    auto stage = [&](int32_t _stage, JobHandle _prev) {
        // The job keeps its own copies of the stage number, length and gravity, because it may run
        // after this function has returned. The world is held by pointer and must outlive the
        // returned handle.
        return jobs.Schedule([_w, _stage, dT, gravity] { KvStages::Run(_w, _stage, dT, gravity); }, _prev);
    };
    JobHandle last = stage(KvStageBackup, _after);
    for (uint32_t s = 0; s < n; ++s) {
        KvStageList::Walk(KvStageList::Form::Chained, iterations, [&](const KvStageList::Entry& _e) {
            // This walk can schedule only serial stages and list work, so an entry with another
            // kind of work would otherwise be passed over without notice.
            KV_ASSERT(_e.work == Work::None || KvStageList::IsListWork(_e.work));
            // Each job depends on `last` and then replaces it, which makes the whole advance one
            // strict sequence; waiting on the final handle waits for everything.
            if (_e.stage != KvStageList::NoStage) last = stage(_e.stage, last);
            if (KvStageList::IsListWork(_e.work)) {
                last = jobs.ScheduleParallelForDeferred(count, KvJobs::ListWork(_w, _e.work, dT, gravity, pressure, iterations), last);
            }
        });
    }
    return last;
}

// Adds the elapsed time and runs whole steps until none is left unspent, then interpolates. With a
// step of 0.005 and 0.012 elapsed, three steps take `time` through 0.007 and 0.002 to -0.003. Each
// step here is a single substep of full length; substepPower is not used.
void KvWorldOps::Step(KvWorld* _w, float _elapsed) {
    // Guards the divisions by the step below, and the loop, which would not end with a step of
    // zero. The elapsed time is not added in this case.
    if (_w->step < KvEpsilon) return;
    _w->time += _elapsed;
    // At a step of 0.005 this is 6, since 6.67 is cut down to a whole number.
    const int32_t cap = int32_t(MaxStepBacklog / _w->step);
    int32_t steps = 0;
    while (_w->time > 0.0f) {
        KvStages::Run(_w, KvStageBackup, 0.0f, _w->gravity);
        RunInlineSubstep(_w, _w->step);
        _w->time -= _w->step;
        // Taking off whole steps instead of setting zero keeps the fraction of a step. With 0.101
        // s elapsed and a step of 0.005, six steps leave 0.071, which drops to -0.004 without
        // being simulated.
        if (++steps == cap && _w->time > 0.0f) {
            while (_w->time > 0.0f) _w->time -= _w->step; // the backlog is dropped
            break;
        }
    }
    // After stepping, `time` lies above -step and at most 0, so t lies above 0 and at most 1:
    // -0.003 with a step of 0.005 gives 0.4.
    const float t = 1.0f + _w->time / _w->step;
    KvStages::Run(_w, KvStageInterpolate, t, _w->gravity);
    KvStages::Run(_w, KvStageSkinBones, t, _w->gravity);
    BlendSkins(_w, t);
}

void KvWorldOps::Interpolate(KvWorld* _w, float _t) {
    // The inverse of the formula in Step, so `time` agrees with the fraction shown: t of 0.4 at a
    // step of 0.005 stores -0.003.
    _w->time = (_t - 1.0f) * _w->step;
    KvStages::Run(_w, KvStageInterpolate, _t, _w->gravity);
    KvStages::Run(_w, KvStageSkinBones, _t, _w->gravity);
    BlendSkins(_w, _t);
}

// Differs from Interpolate only in the two stages it runs, which are the snapshot forms; `time` is
// set in the same way.
void KvWorldOps::InterpolateSnapshot(KvWorld* _w, float _t) {
    _w->time = (_t - 1.0f) * _w->step;
    KvStages::Run(_w, KvStageInterpolateSnapshot, _t, _w->gravity);
    KvStages::Run(_w, KvStageSkinBonesSnapshot, _t, _w->gravity);
    BlendSkins(_w, _t);
}

bool KvWorldOps::RenderActive(const KvWorld* _w, uint32_t _objectID) {
    // A linear search of the snapshot's own list, so the cost grows with its length, whereas
    // IsActive reads the live state from a field of the object.
    return _w->renderActive.IndexOf(_objectID) >= 0;
}

} // namespace Lattix
