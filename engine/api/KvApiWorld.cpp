// World, group, object and contact families of the handle API.
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTruss.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

namespace {

// Runs `_action` and answers its code; an action with no code of its own answers KvOk.
template <typename Action, typename... Args>
int32_t Answer(Action& _action, Args&&... _args) {
    // The result type is tested at compile time, so lambdas that return nothing and lambdas that
    // return a code can share the wrappers below. An action that can fail must return int32_t, or
    // its failure would be answered as KvOk.
    if constexpr (std::is_void_v<std::invoke_result_t<Action&, Args...>>) {
        _action(std::forward<Args>(_args)...);
        return KvOk;
    } else {
        return _action(std::forward<Args>(_args)...);
    }
}

// Each looks its handles up in turn and runs `_action` on what they name, or
// answers the first missing one's code.
template <typename Action>
int32_t WithWorld(int32_t _worldID, Action&& _action) {
    // A missing world ends the call before the action runs, so outputs that only the action writes
    // keep the caller's values.
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    return Answer(_action, w);
}

// Nested in WithWorld, so a missing world is reported before a missing group. The inner Answer has
// already produced a code, which the outer one passes through unchanged.
template <typename Action>
int32_t WithGroup(int32_t _worldID, int32_t _groupID, Action&& _action) {
    return WithWorld(_worldID, [&](KvWorld* w) -> int32_t {
        KvAdjacency8* group = FindItem(w->groups, _groupID);
        if (!group) return KvNoGroup;
        return Answer(_action, w, *group);
    });
}

// The action gets both the world and the object because they work as a pair: the object holds the
// IDs of its attachments, and the world holds the pools in which those IDs are looked up.
template <typename Action>
int32_t WithObject(int32_t _worldID, int32_t _objectID, Action&& _action) {
    return WithWorld(_worldID, [&](KvWorld* w) -> int32_t {
        KvObject* o = FindObject(w, _objectID);
        if (!o) return KvNoObject;
        return Answer(_action, w, *o);
    });
}

// The object and then the resource record it is to take on.
template <typename R, typename Action>
int32_t WithObjectRecord(int32_t _worldID, int32_t _objectID, KvPool<KvPtr<R>>& _pool, int32_t _recordID,
                         int32_t _missing, Action&& _action) {
    // The record is looked up last, so when object and record are both missing the answer is
    // KvNoObject. `_missing` comes from the caller because the code depends on the pool, for
    // example KvNoTruss for trusses and KvNoRigid for rigids.
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        R* record = FindRecord(_pool, _recordID);
        if (!record) return _missing;
        return Answer(_action, w, o, record);
    });
}

} // namespace

int32_t KvCreateWorld(int32_t& _worldID) {
    KvGlobals* g = KvGlobals::Get();
    // A full pool is not reported through the return code: the call answers KvOk and the ID is -1,
    // so a caller has to test the ID before using it.
    if (g->worlds.IsFull()) {
        _worldID = -1;
        return KvOk;
    }
    KvWorld* world = KvWorldOps::Create();
    // The world keeps the ID its pool slot was given, so code that holds only the pointer can
    // still name it.
    world->ID = g->worlds.Add(KvPtr<KvWorld>(world));
    _worldID = int32_t(world->ID);
    return KvOk;
}

// Absence is a valid answer here, so this does not go through WithWorld, which would turn it into
// KvNoWorld.
int32_t KvWorldExists(int32_t _worldID, int32_t& _yes) {
    _yes = Flag(FindWorld(_worldID) != nullptr);
    return KvOk;
}

int32_t KvDestroyWorld(int32_t _worldID) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // Freeing a world that workers are still advancing would crash them.
        if (w->asyncInFlight) KvAsyncStep::Sync();
        // Destroy still works on `w`, so the pool entry is removed only afterwards.
        KvWorldOps::Destroy(w);
        KvGlobals::Get()->worlds.Remove(uint32_t(_worldID));
    });
}

// World settings: stored and read unchanged.
#define KV_WORLD_SETTING(Name, Type, field, Param)                                                                     \
    int32_t KvWorldSet##Name(int32_t _worldID, Type Param) {                                                           \
        return WithWorld(_worldID, [&](KvWorld* w) { w->field = static_cast<decltype(w->field)>(Param); });            \
    }                                                                                                                  \
    int32_t KvWorldGet##Name(int32_t _worldID, Type& Param) {                                                          \
        return WithWorld(_worldID, [&](KvWorld* w) { Param = static_cast<Type>(w->field); });                          \
    }

// Each line yields a setter and a getter: the first gives KvWorldSetSimulationStep and
// KvWorldGetSimulationStep over `w->step`. The casts let a field's type differ from the API's.
// Values are not range-checked on the way in, and a missing world leaves the getter's output
// unwritten.
KV_WORLD_SETTING(SimulationStep, float, step, _step)
KV_WORLD_SETTING(SimulationSubstepPower, int32_t, substepPower, _power)
KV_WORLD_SETTING(SolverIterations, int32_t, iterations, _iterations)
KV_WORLD_SETTING(GlobalPressure, float, pressure, _pressure)
#undef KV_WORLD_SETTING

int32_t KvWorldSetGlobalGravity(int32_t _worldID, const Vec3& _gravity) {
    return WithWorld(_worldID, [&](KvWorld* w) { w->gravity = _gravity; });
}

int32_t KvWorldGetGlobalGravity(int32_t _worldID, Vec3& _gravity) {
    return WithWorld(_worldID, [&](KvWorld* w) { _gravity = w->gravity; });
}

// Goes through the same masking as the getter, so both address the same pair of layers for any
// input.
int32_t KvWorldSetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t _yes) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // The mask keeps the low five bits, so world layers run from 0 to 31: layer 33 is taken as
        // 1, and -1 as 31.
        KvWorldOps::Colliding(w, uint32_t(_layerA) & 31u, uint32_t(_layerB) & 31u, _yes != 0);
    });
}

int32_t KvWorldGetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t& _yes) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // Called without the last argument, Colliding reads the pair instead of setting it.
        _yes = Flag(KvWorldOps::Colliding(w, uint32_t(_layerA) & 31u, uint32_t(_layerB) & 31u));
    });
}

int32_t KvWorldAdvance(int32_t _worldID) {
    return WithWorld(_worldID, [&](KvWorld* w) { KvWorldOps::Advance(w); });
}

int32_t KvWorldInterpolate(int32_t _worldID, float _t) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // KvWorldObjectGetInterpolatedTransform makes the same kind of choice between snapshot and
        // live poses. The two have to agree, or a caller would read poses that this call did not
        // update.
        if (KvWorldOps::RendersSnapshot(w)) {
            KvWorldOps::InterpolateSnapshot(w, _t);
        } else {
            KvWorldOps::Interpolate(w, _t);
        }
    });
}

int32_t KvWorldStep(int32_t _worldID, float _deltaTime) {
    return WithWorld(_worldID, [&](KvWorld* w) { KvWorldOps::Step(w, _deltaTime); });
}

int32_t KvWorldCreateGroup(int32_t _worldID, int32_t& _groupID) {
    return WithWorld(_worldID, [&](KvWorld* w) { _groupID = int32_t(KvWorldOps::CreateGroup(w)); });
}

// A missing group is an answer and not an error here; only a missing world gives a code other than
// KvOk.
int32_t KvWorldGroupExists(int32_t _worldID, int32_t _groupID, int32_t& _yes) {
    return WithWorld(_worldID, [&](KvWorld* w) { _yes = Flag(FindItem(w->groups, _groupID) != nullptr); });
}

int32_t KvWorldDestroyGroup(int32_t _worldID, int32_t _groupID) {
    // The lookup only proves that the group exists. The destruction itself goes by ID, so the
    // group reference is left unused.
    return WithGroup(_worldID, _groupID,
                     [&](KvWorld* w, KvAdjacency8&) { KvWorldOps::DestroyGroup(w, uint32_t(_groupID)); });
}

int32_t KvWorldGroupSetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB, int32_t _yes) {
    return WithGroup(_worldID, _groupID, [&](KvWorld*, KvAdjacency8& g) {
        // Group layers keep three bits and so run from 0 to 7, where world layers keep five: 9 is
        // taken as 1. The change applies to this group's own table, not to the world's layers.
        g.Set(uint32_t(_layerA) & 7u, uint32_t(_layerB) & 7u, _yes != 0);
    });
}

int32_t KvWorldGroupGetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB, int32_t& _yes) {
    return WithGroup(_worldID, _groupID, [&](KvWorld*, KvAdjacency8& g) {
        _yes = Flag(g.Check(uint32_t(_layerA) & 7u, uint32_t(_layerB) & 7u));
    });
}

int32_t KvWorldCreateObject(int32_t _worldID, const Mat4& _transform, int32_t& _objectID) {
    return WithWorld(_worldID, [&](KvWorld* w) { _objectID = int32_t(KvWorldOps::CreateObject(w, _transform)); });
}

int32_t KvWorldObjectExists(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    // As with groups, a missing object is answered through `_yes`, while a missing world is
    // answered through the code.
    return WithWorld(_worldID, [&](KvWorld* w) { _yes = Flag(FindObject(w, _objectID) != nullptr); });
}

int32_t KvWorldDestroyObject(int32_t _worldID, int32_t _objectID) {
    return WithObject(_worldID, _objectID,
                      [&](KvWorld* w, KvObject&) { KvWorldOps::DestroyObject(w, uint32_t(_objectID)); });
}

int32_t KvWorldObjectSetGroup(int32_t _worldID, int32_t _objectID, int32_t _groupID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        // -1 takes the object out of its group and needs no lookup. It is stored as 0xFFFFFFFF,
        // which KvWorldObjectGetGroup casts back to -1. Any other ID must name an existing group,
        // or the object keeps the group it had.
        if (_groupID != -1 && !FindItem(w->groups, _groupID)) return KvNoGroup;
        o.groupID = uint32_t(_groupID);
        return KvOk;
    });
}

int32_t KvWorldObjectGetGroup(int32_t _worldID, int32_t _objectID, int32_t& _groupID) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { _groupID = int32_t(o.groupID); });
}

// `_instanceID` is written only after world, object and truss have all been found, so on a failure
// code it keeps the caller's value. The other attach calls follow the same rule.
int32_t KvWorldObjectAttachTruss(int32_t _worldID, int32_t _objectID, int32_t _trussID, int32_t& _instanceID) {
    return WithObjectRecord(_worldID, _objectID, KvGlobals::Get()->trusses, _trussID, KvNoTruss,
                            [&](KvWorld* w, KvObject&, KvTruss* truss) {
                                _instanceID = int32_t(KvWorldOps::AttachTruss(w, uint32_t(_objectID), truss));
                            });
}

int32_t KvWorldObjectAttachRigid(int32_t _worldID, int32_t _objectID, int32_t _rigidID, int32_t& _instanceID) {
    return WithObjectRecord(_worldID, _objectID, KvGlobals::Get()->rigids, _rigidID, KvNoRigid,
                            [&](KvWorld* w, KvObject&, KvRigid* rigid) {
                                _instanceID = int32_t(KvWorldOps::AttachRigid(w, uint32_t(_objectID), rigid));
                            });
}

int32_t KvWorldObjectAttachShape(int32_t _worldID, int32_t _objectID, int32_t _shapeID, int32_t& _instanceID) {
    return WithObjectRecord(_worldID, _objectID, KvGlobals::Get()->shapes, _shapeID, KvNoShape,
                            [&](KvWorld* w, KvObject& o, KvShape* shape) -> int32_t {
                                // A truss shape takes its points from the object's soft body, which must
                                // then be of the same truss.
                                if (shape->type == KvShapeTruss && !w->shapes.Exists(o.shapeID) &&
                                    w->trusses.Exists(o.trussID) &&
                                    w->trusses.Get(o.trussID).instance->truss != shape->resource) {
                                    // Only a truss shape on an object that has a soft body and no
                                    // shape yet can be refused: a shape made from truss A fails on
                                    // a body made from truss B. A mesh shape passes whatever the
                                    // truss. With no soft body, or with a shape already attached,
                                    // the call goes straight on to AttachShape.
                                    return KvWrongShapeType;
                                }
                                _instanceID = int32_t(KvWorldOps::AttachShape(w, uint32_t(_objectID), shape));
                                return KvOk;
                            });
}

int32_t KvWorldObjectAttachSkin(int32_t _worldID, int32_t _objectID, int32_t _skinID, int32_t& _instanceID) {
    return WithObjectRecord(_worldID, _objectID, KvGlobals::Get()->skins, _skinID, KvNoSkin,
                            [&](KvWorld* w, KvObject&, KvSkin* skin) {
                                _instanceID = int32_t(KvWorldOps::AttachSkin(w, uint32_t(_objectID), skin));
                            });
}

namespace {

// Joints and motors act on the object's soft body, so it must have one.
template <typename R>
int32_t AttachToSoftBody(int32_t _worldID, int32_t _objectID, int32_t _baseID, KvPool<KvPtr<R>>& _pool,
                         int32_t _recordID, int32_t _missing, uint32_t (*_attach)(KvWorld*, uint32_t, uint32_t, R*),
                         int32_t& _instanceID) {
    // AttachJoint and AttachMotor share one signature, so a plain function pointer selects between
    // them, while the record type, pool and missing code arrive as matching arguments.
    return WithObjectRecord(_worldID, _objectID, _pool, _recordID, _missing,
                            [&](KvWorld* w, KvObject& o, R* record) -> int32_t {
                                // This test follows the record lookup, so a missing joint answers
                                // KvNoJoint even on an object that has no soft body. `_baseID` is
                                // not checked here but handed on as given.
                                if (!w->trusses.Exists(o.trussID)) return KvNoTruss;
                                _instanceID = int32_t(_attach(w, uint32_t(_objectID), uint32_t(_baseID), record));
                                return KvOk;
                            });
}

} // namespace

int32_t KvWorldObjectAttachJoint(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _jointID,
                                 int32_t& _instanceID) {
    return AttachToSoftBody(_worldID, _objectID, _baseID, KvGlobals::Get()->joints, _jointID, KvNoJoint,
                            KvWorldOps::AttachJoint, _instanceID);
}

int32_t KvWorldObjectDetachJoint(int32_t _worldID, int32_t _objectID, int32_t _instanceID) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // Unlike attaching, detaching from a missing object is passed over and answers KvOk, so a
        // caller may detach after the object has been destroyed. Only a missing world is reported.
        if (FindObject(w, _objectID)) KvWorldOps::DetachJoint(w, uint32_t(_objectID), uint32_t(_instanceID));
    });
}

int32_t KvWorldObjectAttachMotor(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _motorID,
                                 int32_t& _instanceID) {
    return AttachToSoftBody(_worldID, _objectID, _baseID, KvGlobals::Get()->motors, _motorID, KvNoMotor,
                            KvWorldOps::AttachMotor, _instanceID);
}

int32_t KvWorldObjectDetachMotor(int32_t _worldID, int32_t _objectID, int32_t _instanceID) {
    return WithWorld(_worldID, [&](KvWorld* w) {
        // A missing object is tolerated here in the same way as for joints.
        if (FindObject(w, _objectID)) KvWorldOps::DetachMotor(w, uint32_t(_objectID), uint32_t(_instanceID));
    });
}

int32_t KvWorldObjectSetTransform(int32_t _worldID, int32_t _objectID, const Mat4& _transform) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject&) {
        // Only the matrix the world stores for the object is overwritten. This call neither wakes
        // the object nor changes the interpolated poses held by its truss or rigid instance, so
        // KvWorldObjectGetInterpolatedTransform can go on answering an earlier pose.
        std::memcpy(&w->ObjectTransform(uint32_t(_objectID)), &_transform, sizeof(Mat4));
    });
}

int32_t KvWorldObjectGetTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject&) {
        // Gives the stored matrix, with no blending between steps.
        std::memcpy(&_transform, &w->ObjectTransform(uint32_t(_objectID)), sizeof(Mat4));
    });
}

int32_t KvWorldObjectGetInterpolatedTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) {
        const bool snapshot = w->RendersSnapshot();
        // The soft body comes first: an object with both a truss and a rigid instance answers with
        // the truss pose. With neither there is no interpolated pose, and the stored transform is
        // given instead.
        if (w->trusses.Exists(o.trussID)) {
            const KvTrussInstance* t = w->trusses.Get(o.trussID).instance;
            // The render pose belongs to the snapshot and the other to the live state, so taking
            // the wrong one would mix two moments in time within a frame.
            _transform = snapshot ? t->renderInterpolated : t->interpolated;
        } else if (w->rigids.Exists(o.rigidID)) {
            const KvRigidInstance* r = w->rigids.Get(o.rigidID).instance;
            _transform = snapshot ? r->renderInterpolated : r->interpolated;
        } else {
            _transform = w->ObjectTransform(uint32_t(_objectID));
        }
    });
}

namespace {

// The soft body's velocity; zero without one, and zero during an advance
// unless the instance made it into the last snapshot.
int32_t SoftVelocity(int32_t _worldID, int32_t _objectID, Vec3& _out, bool _angular) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) {
        Vec3 v{0.0f, 0.0f, 0.0f};
        if (w->trusses.Exists(o.trussID)) {
            const KvTrussInstance* t = w->trusses.Get(o.trussID).instance;
            // While an advance is in flight the workers may be writing the live velocities, so
            // these are read only when none is running.
            if (!w->asyncInFlight) {
                v = _angular ? t->angular : t->linear;
            } else if (t->renderStamp == w->renderStamp) {
                // Matching stamps mean that the instance's render copies belong to the world's
                // latest snapshot. With the world at stamp 7 and the instance at 6, the copies are
                // out of date and the velocity stays zero.
                v = _angular ? t->renderAngular : t->renderLinear;
            }
        }
        // Written whenever the object exists, so zero with KvOk can also mean that there is no
        // soft body. A rigid body's velocity is not reported here.
        _out = v;
    });
}

} // namespace

int32_t KvWorldObjectGetLinearVelocity(int32_t _worldID, int32_t _objectID, Vec3& _linearVelocity) {
    return SoftVelocity(_worldID, _objectID, _linearVelocity, false);
}

int32_t KvWorldObjectGetAngularVelocity(int32_t _worldID, int32_t _objectID, Vec3& _angularVelocity) {
    return SoftVelocity(_worldID, _objectID, _angularVelocity, true);
}

int32_t KvWorldObjectSetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t _layer) {
    // Masked on the way in, so the stored layer stays within 0 to 31 and the getter can return it
    // as it is: 40 is stored as 8.
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { o.layer = uint32_t(_layer) & 31u; });
}

int32_t KvWorldObjectGetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { _layer = int32_t(o.layer); });
}

int32_t KvWorldObjectSetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t _layer) {
    // Three bits, to match the layers of KvWorldGroupSetColliding: 10 is stored as 2.
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { o.groupLayer = uint32_t(_layer) & 7u; });
}

int32_t KvWorldObjectGetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { _layer = int32_t(o.groupLayer); });
}

int32_t KvWorldObjectSetEnabled(int32_t _worldID, int32_t _objectID, int32_t _yes) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject&) {
        // Any nonzero value enables, so callers are not bound to pass exactly 1.
        if (_yes) {
            KvWorldOps::Enable(w, uint32_t(_objectID));
        } else {
            KvWorldOps::Disable(w, uint32_t(_objectID));
        }
    });
}

int32_t KvWorldObjectGetEnabled(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    return WithObject(_worldID, _objectID,
                      [&](KvWorld* w, KvObject&) { _yes = Flag(KvWorldOps::IsEnabled(w, uint32_t(_objectID))); });
}

int32_t KvWorldObjectSetActive(int32_t _worldID, int32_t _objectID, int32_t _yes) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) {
        // Switching off takes the same path for every kind of object; only switching on depends on
        // what is attached.
        if (!_yes) {
            KvWorldOps::Deactivate(w, uint32_t(_objectID));
            return;
        }
        // A soft body is woken through its instance and the call ends there, so neither Activate
        // nor the rigid body's timer is reached, even if the object also has a rigid instance.
        if (w->trusses.Exists(o.trussID)) {
            w->trusses.Get(o.trussID).instance->Wake();
            return;
        }
        KvWorldOps::Activate(w, uint32_t(_objectID));
        if (w->rigids.Exists(o.rigidID)) {
            // There is no test for an object that is already active, so activating it again also
            // sets the rigid instance's time back to zero.
            w->rigids.Get(o.rigidID).instance->currTime = 0.0f;
        }
    });
}

int32_t KvWorldObjectGetActive(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject&) {
        // During an advance the live active state may be changing on the workers, so the answer
        // comes from the list kept for rendering. IndexOf gives a negative index for an object
        // that is not in it.
        if (w->asyncInFlight) {
            _yes = Flag(w->renderActive.IndexOf(uint32_t(_objectID)) >= 0);
        } else {
            _yes = Flag(KvWorldOps::IsActive(w, uint32_t(_objectID)));
        }
    });
}

// A second name for KvWorldObjectGetActive, with the same answers during and between advances.
int32_t KvWorldObjectIsActive(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    return KvWorldObjectGetActive(_worldID, _objectID, _yes);
}

int32_t KvWorldObjectFirstContact(int32_t _worldID, int32_t _objectID, int32_t& _contactID) {
    // This is the start of the object's contact list and is handed out unchecked. A walk continues
    // with KvWorldObjectNextContact, and KvWorldContactExists tells whether an ID still names a
    // contact.
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) { _contactID = int32_t(o.contactID); });
}

int32_t KvWorldObjectNextContact(int32_t _worldID, int32_t _objectID, int32_t _contactID, int32_t& _nextID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject&) -> int32_t {
        KvContact* c = FindItem(w->contacts, _contactID);
        if (!c) return KvNoContact;
        // A contact joins two objects and has a following contact for each, so the object's ID
        // selects which list to follow. Walking from object A or from object B through the same
        // contact can therefore lead to different ones.
        _nextID = int32_t(KvWorldOps::NextOf(*c, uint32_t(_objectID)));
        return KvOk;
    });
}

int32_t KvWorldContactExists(int32_t _worldID, int32_t _contactID, int32_t& _yes) {
    return WithWorld(_worldID, [&](KvWorld* w) { _yes = Flag(FindItem(w->contacts, _contactID) != nullptr); });
}

int32_t KvWorldContactGetInfo(int32_t _worldID, int32_t _contactID, int32_t& _empty, int32_t& _objectA,
                              int32_t& _objectB, Vec3& _avePosition, Vec3& _aveNormal, float& _minDistance,
                              Vec3& _totalImpulse, Vec3& _relVelocity) {
    return WithWorld(_worldID, [&](KvWorld* w) -> int32_t {
        const KvContact* c = FindItem(w->contacts, _contactID);
        if (!c) return KvNoContact;
        // A contact whose points all stopped pushing reports as empty: it has no
        // summary to give.
        _empty = Flag(c->Silent());
        _objectA = int32_t(c->objectA);
        _objectB = int32_t(c->objectB);
        // A silent contact still reports its two objects, but the five summary outputs keep
        // whatever the caller had in them. Callers must therefore test `_empty` before reading
        // those.
        if (!c->Silent()) {
            _avePosition = c->position;
            _aveNormal = c->normal;
            _minDistance = c->distance;
            _totalImpulse = c->impulse;
            _relVelocity = c->velocity;
        }
        return KvOk;
    });
}

} // namespace Lattix
