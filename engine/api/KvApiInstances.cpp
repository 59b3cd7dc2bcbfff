// Instance families of the handle API: soft bodies, rigid bodies, joints and
// motors as their objects carry them. Each instance knows its object, so only
// the world and the instance are looked up.
#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

namespace {

// Looks up the world and the instance in the world's item pool `_pool`, then
// runs `_action` on the instance; or answers the first failed check.
template <typename Item, typename Action>
int32_t WithInstance(int32_t _worldID, KvPool<Item> KvWorld::*_pool, int32_t _instanceID, int32_t _missing,
                     Action&& _action) {
    // The world has to be resolved first, because the pool is a member of it and cannot be reached
    // through a null pointer.
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    // `_pool` is a pointer to member, so `w->*_pool` picks that family's pool out of this
    // particular world. This lets one body serve all four families.
    auto* instance = FindInstance(w->*_pool, _instanceID);
    // The lookup is the same for each family and only the code differs, so the caller passes it
    // in: 3, 4, 8 or 9.
    if (!instance) return _missing;
    // Runs before the function returns, so the lambdas below can capture the caller's arguments by
    // reference. They write outputs only in here, which is how a failed lookup leaves those
    // outputs untouched.
    _action(*instance);
    // Whatever the action did, the answer is 0 once the instance was found. An impulse too small
    // to apply therefore still counts as success.
    return KvOk;
}

// Ties the truss pool to its error code. The item type is deduced from the member pointer, so pool
// and lambda parameter must agree or the call does not compile.
template <typename Action> int32_t WithTruss(int32_t _worldID, int32_t _instanceID, Action&& _action) {
    return WithInstance(_worldID, &KvWorld::trusses, _instanceID, KvNoTruss, _action);
}

// Rigid counterpart, answering 4 for a missing instance.
template <typename Action> int32_t WithRigid(int32_t _worldID, int32_t _instanceID, Action&& _action) {
    return WithInstance(_worldID, &KvWorld::rigids, _instanceID, KvNoRigid, _action);
}

// Joint counterpart, answering 8 for a missing instance.
template <typename Action> int32_t WithJoint(int32_t _worldID, int32_t _instanceID, Action&& _action) {
    return WithInstance(_worldID, &KvWorld::joints, _instanceID, KvNoJoint, _action);
}

// Motor counterpart, answering 9 for a missing instance.
template <typename Action> int32_t WithMotor(int32_t _worldID, int32_t _instanceID, Action&& _action) {
    return WithInstance(_worldID, &KvWorld::motors, _instanceID, KvNoMotor, _action);
}

} // namespace

// Truss instance family.
int32_t KvTrussInstanceGetNodes(int32_t _worldID, int32_t _instanceID, Vec3* _position, Vec3* _velocity,
                                int32_t _offset, int32_t _count) {
    return WithTruss(_worldID, _instanceID,
                     [&](KvTrussInstance& t) { t.GetNodes(_position, _velocity, _offset, _count); });
}
int32_t KvTrussInstanceSetNodePositions(int32_t _worldID, int32_t _instanceID, const Vec3* _position, int32_t _offset,
                                        int32_t _count) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) {
        t.SetNodePositions(_position, _offset, _count);
        // Wakes the whole body once after the write, even if only part of the nodes moved. Without
        // it, a sleeping body would get new positions but stay asleep.
        t.Wake();
    });
}
int32_t KvTrussInstanceAddRigidVelocity(int32_t _worldID, int32_t _instanceID, const Vec3& _linear,
                                        const Vec3& _angular, const Vec3& _center) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) {
        // With no linear part, an angular velocity of (0, 0, 1) and the centre at the origin, a
        // node at (2, 0, 0) gains (0, 2, 0), while a node at the centre gains nothing.
        t.AddRigidVelocity(_linear, _angular, _center);
        t.Wake();
    });
}
int32_t KvTrussInstanceSetLinks(int32_t _worldID, int32_t _instanceID, const float* _plastic, int32_t _offset,
                                int32_t _count) {
    // No Wake here: a sleeping body stays asleep with its new values until something else
    // activates it.
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.SetLinks(_plastic, _offset, _count); });
}
int32_t KvTrussInstanceGetLinks(int32_t _worldID, int32_t _instanceID, float* _plastic, int32_t _offset,
                                int32_t _count) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.GetLinks(_plastic, _offset, _count); });
}
int32_t KvTrussInstanceActivate(int32_t _worldID, int32_t _instanceID) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.Wake(); });
}

// Soft-body settings: stored and read unchanged.
#define KV_TRUSS_SETTING(Name, field, Param)                                                                           \
    int32_t KvTrussInstanceSet##Name(int32_t _worldID, int32_t _instanceID, float Param) {                             \
        return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.field = Param; });                         \
    }                                                                                                                  \
    int32_t KvTrussInstanceGet##Name(int32_t _worldID, int32_t _instanceID, float& Param) {                            \
        return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { Param = t.field; });                         \
    }

// Each of these lines expands to a setter and a getter, here KvTrussInstanceSetInternalPressure
// and KvTrussInstanceGetInternalPressure on the field `pressure`. The setters neither check the
// value nor wake the body. A setting that needs either should be written out as a function of its
// own.
KV_TRUSS_SETTING(InternalPressure, pressure, _pressure)
KV_TRUSS_SETTING(AdiabaticIndex, adiabat, _adiabat)
KV_TRUSS_SETTING(DeactivationSpeed, sleepSpeed, _speed)
KV_TRUSS_SETTING(DeactivationTime, sleepTime, _time)
#undef KV_TRUSS_SETTING

int32_t KvTrussInstanceApplyImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse) {
    // The argument list selects the overload: an impulse alone acts on the whole body, an added
    // node index on one node, and an added point and face on that face.
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.ApplyImpulse(_impulse); });
}
int32_t KvTrussInstanceApplyNodeImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse, int32_t _node) {
    // The index becomes unsigned, so it has to be non-negative: -1 would turn into 4294967295.
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.ApplyImpulse(_impulse, uint32_t(_node)); });
}
int32_t KvTrussInstanceApplyFaceImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse, const Vec3& _point,
                                        int32_t _face) {
    return WithTruss(_worldID, _instanceID,
                     [&](KvTrussInstance& t) { t.ApplyImpulse(_impulse, _point, uint32_t(_face)); });
}
int32_t KvTrussInstanceSetMassScale(int32_t _worldID, int32_t _instanceID, float _massScale) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) {
        t.massScale = _massScale;
        // The reciprocal is kept next to the scale and has to change with it: a scale of 4 stores
        // 0.25. Code that sets `massScale` alone would leave the two contradicting each other.
        t.imassScale = 1.0f / _massScale;
    });
}
int32_t KvTrussInstanceGetMassScale(int32_t _worldID, int32_t _instanceID, float& _massScale) {
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { _massScale = t.massScale; });
}
int32_t KvTrussInstanceAdjustMass(int32_t _worldID, int32_t _instanceID, float _mass) {
    // A total of 2^-23 (about 0.00000012) or less leaves the masses as they were, and the status
    // is still 0.
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.AdjustMass(_mass); });
}
int32_t KvTrussInstanceSetFastRotation(int32_t _worldID, int32_t _instanceID, int32_t _yes) {
    // Any non-zero int counts as yes, so 1 and -1 have the same effect.
    return WithTruss(_worldID, _instanceID, [&](KvTrussInstance& t) { t.SetFastRotation(_yes != 0); });
}
int32_t KvTrussInstanceGetFastRotation(int32_t _worldID, int32_t _instanceID, int32_t& _yes) {
    // Masks out the one bit before converting, so other bits set in `flags` do not affect the
    // answer.
    return WithTruss(_worldID, _instanceID,
                     [&](KvTrussInstance& t) { _yes = Flag((t.flags & KvTrussInstance::FastRotation) != 0); });
}

// Rigid instance family.
int32_t KvRigidInstanceActivate(int32_t _worldID, int32_t _instanceID) {
    // Activation works on the object that owns the rigid, found through the instance's own world
    // and object handle. This is why the caller does not have to pass the object.
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) { KvWorldOps::Activate(r.world, r.objectID); });
}
int32_t KvRigidInstanceSetLocation(int32_t _worldID, int32_t _instanceID, const Vec3& _position,
                                   const Quat& _rotation) {
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) {
        // The pose is stored exactly as passed, with no normalising of the rotation here, and the
        // object is not activated.
        r.position = _position;
        r.rotation = _rotation;
    });
}
int32_t KvRigidInstanceGetLocation(int32_t _worldID, int32_t _instanceID, Vec3& _position, Quat& _rotation) {
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) {
        _position = r.position;
        _rotation = r.rotation;
    });
}
int32_t KvRigidInstanceSetVelocity(int32_t _worldID, int32_t _instanceID, const Vec3& _linear, const Vec3& _angular) {
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) {
        // Both parts are overwritten, not added to, in contrast to
        // KvTrussInstanceAddRigidVelocity.
        r.linear = _linear;
        r.angular = _angular;
    });
}
int32_t KvRigidInstanceGetVelocity(int32_t _worldID, int32_t _instanceID, Vec3& _linear, Vec3& _angular) {
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) {
        _linear = r.linear;
        _angular = r.angular;
    });
}
int32_t KvRigidInstanceExtractForces(int32_t _worldID, int32_t _instanceID, Vec3& _force, Vec3& _torque) {
    // Reading has a side effect: a second reader calling right after the first finds the reactions
    // already cleared. Let one place extract them and share the result.
    return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) { r.ExtractForces(_force, _torque); });
}

// Rigid-body sleep settings: stored and read unchanged.
#define KV_RIGID_SETTING(Name, field, Param)                                                                           \
    int32_t KvRigidInstanceSet##Name(int32_t _worldID, int32_t _instanceID, float Param) {                             \
        return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) { r.field = Param; });                         \
    }                                                                                                                  \
    int32_t KvRigidInstanceGet##Name(int32_t _worldID, int32_t _instanceID, float& Param) {                            \
        return WithRigid(_worldID, _instanceID, [&](KvRigidInstance& r) { Param = r.field; });                         \
    }

// Expands in the same way as the truss settings: a setter and a getter per line, working directly
// on the field.
KV_RIGID_SETTING(DeactivationSpeed, sleepSpeed, _speed)
KV_RIGID_SETTING(DeactivationTime, sleepTime, _time)
#undef KV_RIGID_SETTING

// Joint instance family.
int32_t KvJointInstanceBreak(int32_t _worldID, int32_t _instanceID) {
    // The bit is added with OR, so the other flags survive and breaking a joint twice is the same
    // as breaking it once. No function here clears the bit.
    return WithJoint(_worldID, _instanceID, [&](KvJointInstance& j) { j.flags |= KvJointInstance::Broken; });
}
int32_t KvJointInstanceIsBroken(int32_t _worldID, int32_t _instanceID, int32_t& _yes) {
    return WithJoint(_worldID, _instanceID,
                     [&](KvJointInstance& j) { _yes = Flag((j.flags & KvJointInstance::Broken) != 0); });
}

// Motor instance family.
int32_t KvMotorInstanceSetRate(int32_t _worldID, int32_t _instanceID, float _rate) {
    // Only the number is stored, and the object is not activated.
    return WithMotor(_worldID, _instanceID, [&](KvMotorInstance& m) { m.rate = _rate; });
}
int32_t KvMotorInstanceGetRate(int32_t _worldID, int32_t _instanceID, float& _rate) {
    return WithMotor(_worldID, _instanceID, [&](KvMotorInstance& m) { _rate = m.rate; });
}
int32_t KvMotorInstanceSetTorque(int32_t _worldID, int32_t _instanceID, float _torque) {
    return WithMotor(_worldID, _instanceID, [&](KvMotorInstance& m) { m.torque = _torque; });
}
int32_t KvMotorInstanceGetTorque(int32_t _worldID, int32_t _instanceID, float& _torque) {
    return WithMotor(_worldID, _instanceID, [&](KvMotorInstance& m) { _torque = m.torque; });
}

} // namespace Lattix
