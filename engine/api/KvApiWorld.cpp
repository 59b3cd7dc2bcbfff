// World, group, object and contact families of the handle API.
#include <cstring>

#include "engine/api/KvApi.h"
#include "engine/api/KvApiLookup.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvAsyncStep.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

namespace {

// Looks the world and then the object up and runs `_action` on them, or answers
// the first missing one's code.
template <typename Action>
int32_t WithObject(int32_t _worldID, int32_t _objectID, Action&& _action) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvObject* o = FindObject(w, _objectID);
    if (!o) return KvNoObject;
    return _action(w, *o);
}

} // namespace

int32_t KvCreateWorld(int32_t& _worldID) {
    KvGlobals* g = KvGlobals::Get();
    if (g->worlds.IsFull()) {
        _worldID = -1;
        return KvOk;
    }
    KvWorld* world = KvWorldOps::Create();
    world->ID = g->worlds.Add(KvPtr<KvWorld>(world));
    _worldID = int32_t(world->ID);
    return KvOk;
}

int32_t KvWorldExists(int32_t _worldID, int32_t& _yes) {
    _yes = Flag(FindWorld(_worldID) != nullptr);
    return KvOk;
}

int32_t KvDestroyWorld(int32_t _worldID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    // Freeing a world that workers are still advancing would crash them.
    if (w->asyncInFlight) KvAsyncStep::Sync();
    KvWorldOps::Destroy(w);
    KvGlobals::Get()->worlds.Remove(uint32_t(_worldID));
    return KvOk;
}

// World settings: stored and read unchanged.
#define KV_WORLD_SETTING(Name, Type, field, Param)                                                                     \
    int32_t KvWorldSet##Name(int32_t _worldID, Type Param) {                                                           \
        KvWorld* w = FindWorld(_worldID);                                                                              \
        if (!w) return KvNoWorld;                                                                                      \
        w->field = static_cast<decltype(w->field)>(Param);                                                             \
        return KvOk;                                                                                                   \
    }                                                                                                                  \
    int32_t KvWorldGet##Name(int32_t _worldID, Type& Param) {                                                          \
        KvWorld* w = FindWorld(_worldID);                                                                              \
        if (!w) return KvNoWorld;                                                                                      \
        Param = static_cast<Type>(w->field);                                                                           \
        return KvOk;                                                                                                   \
    }

KV_WORLD_SETTING(SimulationStep, float, step, _step)
KV_WORLD_SETTING(SimulationSubstepPower, int32_t, substepPower, _power)
KV_WORLD_SETTING(SolverIterations, int32_t, iterations, _iterations)
KV_WORLD_SETTING(GlobalPressure, float, pressure, _pressure)
#undef KV_WORLD_SETTING

int32_t KvWorldSetGlobalGravity(int32_t _worldID, const Vec3& _gravity) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    w->gravity = _gravity;
    return KvOk;
}

int32_t KvWorldGetGlobalGravity(int32_t _worldID, Vec3& _gravity) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _gravity = w->gravity;
    return KvOk;
}

int32_t KvWorldSetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvWorldOps::Colliding(w, uint32_t(_layerA) & 31u, uint32_t(_layerB) & 31u, _yes != 0);
    return KvOk;
}

int32_t KvWorldGetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _yes = Flag(KvWorldOps::Colliding(w, uint32_t(_layerA) & 31u, uint32_t(_layerB) & 31u));
    return KvOk;
}

int32_t KvWorldAdvance(int32_t _worldID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvWorldOps::Advance(w);
    return KvOk;
}

int32_t KvWorldInterpolate(int32_t _worldID, float _t) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (KvWorldOps::RendersSnapshot(w)) {
        KvWorldOps::InterpolateSnapshot(w, _t);
    } else {
        KvWorldOps::Interpolate(w, _t);
    }
    return KvOk;
}

int32_t KvWorldStep(int32_t _worldID, float _deltaTime) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvWorldOps::Step(w, _deltaTime);
    return KvOk;
}

int32_t KvWorldCreateGroup(int32_t _worldID, int32_t& _groupID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _groupID = int32_t(KvWorldOps::CreateGroup(w));
    return KvOk;
}

int32_t KvWorldGroupExists(int32_t _worldID, int32_t _groupID, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _yes = Flag(w->groups.Exists(uint32_t(_groupID)));
    return KvOk;
}

int32_t KvWorldDestroyGroup(int32_t _worldID, int32_t _groupID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!w->groups.Exists(uint32_t(_groupID))) return KvNoGroup;
    KvWorldOps::DestroyGroup(w, uint32_t(_groupID));
    return KvOk;
}

int32_t KvWorldGroupSetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB, int32_t _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!w->groups.Exists(uint32_t(_groupID))) return KvNoGroup;
    w->groups.Get(uint32_t(_groupID)).Set(uint32_t(_layerA) & 7u, uint32_t(_layerB) & 7u, _yes != 0);
    return KvOk;
}

int32_t KvWorldGroupGetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB,
                                 int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!w->groups.Exists(uint32_t(_groupID))) return KvNoGroup;
    _yes = Flag(w->groups.Get(uint32_t(_groupID)).Check(uint32_t(_layerA) & 7u, uint32_t(_layerB) & 7u));
    return KvOk;
}

int32_t KvWorldCreateObject(int32_t _worldID, const Mat4& _transform, int32_t& _objectID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _objectID = int32_t(KvWorldOps::CreateObject(w, _transform));
    return KvOk;
}

int32_t KvWorldObjectExists(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _yes = Flag(FindObject(w, _objectID) != nullptr);
    return KvOk;
}

int32_t KvWorldDestroyObject(int32_t _worldID, int32_t _objectID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    KvWorldOps::DestroyObject(w, uint32_t(_objectID));
    return KvOk;
}

int32_t KvWorldObjectSetGroup(int32_t _worldID, int32_t _objectID, int32_t _groupID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        if (_groupID != -1 && !w->groups.Exists(uint32_t(_groupID))) return KvNoGroup;
        o.groupID = uint32_t(_groupID);
        return KvOk;
    });
}

int32_t KvWorldObjectGetGroup(int32_t _worldID, int32_t _objectID, int32_t& _groupID) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        _groupID = int32_t(o.groupID);
        return KvOk;
    });
}

int32_t KvWorldObjectAttachTruss(int32_t _worldID, int32_t _objectID, int32_t _trussID, int32_t& _instanceID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    KvTruss* truss = FindRecord(KvGlobals::Get()->trusses, _trussID);
    if (!truss) return KvNoTruss;
    _instanceID = int32_t(KvWorldOps::AttachTruss(w, uint32_t(_objectID), truss));
    return KvOk;
}

int32_t KvWorldObjectAttachRigid(int32_t _worldID, int32_t _objectID, int32_t _rigidID, int32_t& _instanceID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    KvRigid* rigid = FindRecord(KvGlobals::Get()->rigids, _rigidID);
    if (!rigid) return KvNoRigid;
    _instanceID = int32_t(KvWorldOps::AttachRigid(w, uint32_t(_objectID), rigid));
    return KvOk;
}

int32_t KvWorldObjectAttachShape(int32_t _worldID, int32_t _objectID, int32_t _shapeID, int32_t& _instanceID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        KvShape* shape = FindRecord(KvGlobals::Get()->shapes, _shapeID);
        if (!shape) return KvNoShape;
        // A truss shape takes its points from the object's soft body, which must
        // then be of the same truss.
        if (shape->type == KvShapeTruss && !w->shapes.Exists(o.shapeID) && w->trusses.Exists(o.trussID) &&
            w->trusses.Get(o.trussID).instance->truss != shape->resource) {
            return KvWrongShapeType;
        }
        _instanceID = int32_t(KvWorldOps::AttachShape(w, uint32_t(_objectID), shape));
        return KvOk;
    });
}

int32_t KvWorldObjectAttachSkin(int32_t _worldID, int32_t _objectID, int32_t _skinID, int32_t& _instanceID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    KvSkin* skin = FindRecord(KvGlobals::Get()->skins, _skinID);
    if (!skin) return KvNoSkin;
    _instanceID = int32_t(KvWorldOps::AttachSkin(w, uint32_t(_objectID), skin));
    return KvOk;
}

int32_t KvWorldObjectAttachJoint(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _jointID,
                                 int32_t& _instanceID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        KvJoint* joint = FindRecord(KvGlobals::Get()->joints, _jointID);
        if (!joint) return KvNoJoint;
        if (!w->trusses.Exists(o.trussID)) return KvNoTruss;
        _instanceID = int32_t(KvWorldOps::AttachJoint(w, uint32_t(_objectID), uint32_t(_baseID), joint));
        return KvOk;
    });
}

int32_t KvWorldObjectDetachJoint(int32_t _worldID, int32_t _objectID, int32_t _instanceID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (FindObject(w, _objectID)) KvWorldOps::DetachJoint(w, uint32_t(_objectID), uint32_t(_instanceID));
    return KvOk;
}

int32_t KvWorldObjectAttachMotor(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _motorID,
                                 int32_t& _instanceID) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        KvMotor* motor = FindRecord(KvGlobals::Get()->motors, _motorID);
        if (!motor) return KvNoMotor;
        if (!w->trusses.Exists(o.trussID)) return KvNoTruss;
        _instanceID = int32_t(KvWorldOps::AttachMotor(w, uint32_t(_objectID), uint32_t(_baseID), motor));
        return KvOk;
    });
}

int32_t KvWorldObjectDetachMotor(int32_t _worldID, int32_t _objectID, int32_t _instanceID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (FindObject(w, _objectID)) KvWorldOps::DetachMotor(w, uint32_t(_objectID), uint32_t(_instanceID));
    return KvOk;
}

int32_t KvWorldObjectSetTransform(int32_t _worldID, int32_t _objectID, const Mat4& _transform) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    std::memcpy(&w->ObjectTransform(uint32_t(_objectID)), &_transform, sizeof(Mat4));
    return KvOk;
}

int32_t KvWorldObjectGetTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    std::memcpy(&_transform, &w->ObjectTransform(uint32_t(_objectID)), sizeof(Mat4));
    return KvOk;
}

int32_t KvWorldObjectGetInterpolatedTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        const bool snapshot = w->RendersSnapshot();
        if (w->trusses.Exists(o.trussID)) {
            const KvTrussInstance* t = w->trusses.Get(o.trussID).instance;
            _transform = snapshot ? t->renderInterpolated : t->interpolated;
        } else if (w->rigids.Exists(o.rigidID)) {
            const KvRigidInstance* r = w->rigids.Get(o.rigidID).instance;
            _transform = snapshot ? r->renderInterpolated : r->interpolated;
        } else {
            _transform = w->ObjectTransform(uint32_t(_objectID));
        }
        return KvOk;
    });
}

namespace {

// The soft body's velocity; zero without one, and zero during an advance
// unless the instance made it into the last snapshot.
int32_t SoftVelocity(int32_t _worldID, int32_t _objectID, Vec3& _out, bool _angular) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvObject* o = FindObject(w, _objectID);
    if (!o) return KvNoObject;
    Vec3 v{0.0f, 0.0f, 0.0f};
    if (w->trusses.Exists(o->trussID)) {
        const KvTrussInstance* t = w->trusses.Get(o->trussID).instance;
        if (!w->asyncInFlight) {
            v = _angular ? t->angular : t->linear;
        } else if (t->renderStamp == w->renderStamp) {
            v = _angular ? t->renderAngular : t->renderLinear;
        }
    }
    _out = v;
    return KvOk;
}

} // namespace

int32_t KvWorldObjectGetLinearVelocity(int32_t _worldID, int32_t _objectID, Vec3& _linearVelocity) {
    return SoftVelocity(_worldID, _objectID, _linearVelocity, false);
}

int32_t KvWorldObjectGetAngularVelocity(int32_t _worldID, int32_t _objectID, Vec3& _angularVelocity) {
    return SoftVelocity(_worldID, _objectID, _angularVelocity, true);
}

int32_t KvWorldObjectSetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        o.layer = uint32_t(_layer) & 31u;
        return KvOk;
    });
}

int32_t KvWorldObjectGetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        _layer = int32_t(o.layer);
        return KvOk;
    });
}

int32_t KvWorldObjectSetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        o.groupLayer = uint32_t(_layer) & 7u;
        return KvOk;
    });
}

int32_t KvWorldObjectGetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        _layer = int32_t(o.groupLayer);
        return KvOk;
    });
}

int32_t KvWorldObjectSetEnabled(int32_t _worldID, int32_t _objectID, int32_t _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    if (_yes) {
        KvWorldOps::Enable(w, uint32_t(_objectID));
    } else {
        KvWorldOps::Disable(w, uint32_t(_objectID));
    }
    return KvOk;
}

int32_t KvWorldObjectGetEnabled(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    _yes = Flag(KvWorldOps::IsEnabled(w, uint32_t(_objectID)));
    return KvOk;
}

int32_t KvWorldObjectSetActive(int32_t _worldID, int32_t _objectID, int32_t _yes) {
    return WithObject(_worldID, _objectID, [&](KvWorld* w, KvObject& o) -> int32_t {
        if (!_yes) {
            KvWorldOps::Deactivate(w, uint32_t(_objectID));
            return KvOk;
        }
        if (w->trusses.Exists(o.trussID)) {
            w->trusses.Get(o.trussID).instance->Wake();
            return KvOk;
        }
        KvWorldOps::Activate(w, uint32_t(_objectID));
        if (w->rigids.Exists(o.rigidID)) {
            w->rigids.Get(o.rigidID).instance->currTime = 0.0f;
        }
        return KvOk;
    });
}

int32_t KvWorldObjectGetActive(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    if (w->asyncInFlight) {
        _yes = Flag(w->renderActive.IndexOf(uint32_t(_objectID)) >= 0);
    } else {
        _yes = Flag(KvWorldOps::IsActive(w, uint32_t(_objectID)));
    }
    return KvOk;
}

int32_t KvWorldObjectIsActive(int32_t _worldID, int32_t _objectID, int32_t& _yes) {
    return KvWorldObjectGetActive(_worldID, _objectID, _yes);
}

int32_t KvWorldObjectFirstContact(int32_t _worldID, int32_t _objectID, int32_t& _contactID) {
    return WithObject(_worldID, _objectID, [&](KvWorld*, KvObject& o) -> int32_t {
        _contactID = int32_t(o.contactID);
        return KvOk;
    });
}

int32_t KvWorldObjectNextContact(int32_t _worldID, int32_t _objectID, int32_t _contactID, int32_t& _nextID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!FindObject(w, _objectID)) return KvNoObject;
    if (!w->contacts.Exists(uint32_t(_contactID))) return KvNoContact;
    _nextID = int32_t(KvWorldOps::NextOf(w->contacts.Get(uint32_t(_contactID)), uint32_t(_objectID)));
    return KvOk;
}

int32_t KvWorldContactExists(int32_t _worldID, int32_t _contactID, int32_t& _yes) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    _yes = Flag(w->contacts.Exists(uint32_t(_contactID)));
    return KvOk;
}

int32_t KvWorldContactGetInfo(int32_t _worldID, int32_t _contactID, int32_t& _empty, int32_t& _objectA,
                              int32_t& _objectB, Vec3& _avePosition, Vec3& _aveNormal, float& _minDistance,
                              Vec3& _totalImpulse, Vec3& _relVelocity) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    if (!w->contacts.Exists(uint32_t(_contactID))) return KvNoContact;
    const KvContact& c = w->contacts.Get(uint32_t(_contactID));
    // A contact whose points all stopped pushing reports as empty: it has no
    // summary to give.
    _empty = Flag(c.Silent());
    _objectA = int32_t(c.objectA);
    _objectB = int32_t(c.objectB);
    if (!c.Silent()) {
        _avePosition = c.position;
        _aveNormal = c.normal;
        _minDistance = c.distance;
        _totalImpulse = c.impulse;
        _relVelocity = c.velocity;
    }
    return KvOk;
}

} // namespace Lattix
