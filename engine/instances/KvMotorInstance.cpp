// A motor drives the relative angular velocity of two bodies about an axis
// through two nodes of the first; each iteration recomputes the substep's
// clamped impulse and applies only its change.
#include "engine/instances/KvMotorInstance.h"

#include <cmath>

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Vec3;
using Platform::Vec4;

namespace {

// Visits a side's node set in order: its reference nodes or all its nodes.
template <typename F> void ForEachNode(const KvTrussInstance& _t, bool _reference, F _visit) {
    // Reference entries beyond the body's node count are skipped, so a list that doesn't fit the
    // body can't index outside its arrays.
    const uint32_t count = uint32_t(_t.position.Length);
    if (_reference) {
        for (uint32_t node : _t.truss->reference) {
            if (node < count) _visit(node);
        }
    } else {
        for (uint32_t node = 0; node < count; ++node) _visit(node);
    }
}

// The node's offset from the axis, perpendicular to it.
Vec3 Radial(const KvTrussInstance& _t, uint32_t _i, const Vec3& _origin, const Vec3& _p0, const Vec3& _axis) {
    const Vec3 r = (_origin + KvXyz(_t.position[_i])) - _p0;
    return r - _axis * KvMath::dot(_axis, r);
}

} // namespace

KvMotorInstance* KvMotorInstance::Spawn(KvMotor* _motor, KvWorld* _world, uint32_t _objectID, uint32_t _baseID) {
    KvMotorInstance* instance = KvMemory::New<KvMotorInstance>();
    instance->motor = _motor;
    instance->world = _world;
    instance->objectID = _objectID;
    instance->baseID = _baseID;
    // With zero torque Solve returns at once, so a new motor rests until a torque is set.
    instance->rate = 0.0f;
    instance->torque = 0.0f;
    KvRecordRetain(_motor);
    return instance;
}

void KvMotorInstance::Destroy(KvMotorInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->motors, _instance->motor);
    KvMemory::Delete(_instance);
}

void KvMotorInstance::Prepare() {
    // The solve treats `impulse` as already present in the velocities, so it has to start each
    // substep at zero.
    impulse = 0.0f;
    prepared = 1;
}

void KvMotorInstance::Solved() { prepared = 0; }

// Checks neither handle, and Solve dereferences the result: the object and its soft body must be
// live.
KvTrussInstance* KvMotorInstance::GetTruss() {
    return world->trusses.Get(world->objects.Get(objectID).trussID).instance;
}

bool KvMotorInstance::HasBaseTruss() const {
    return world->objects.Exists(baseID) && world->trusses.Exists(world->objects.Get(baseID).trussID);
}

KvTrussInstance* KvMotorInstance::GetBaseTruss() {
    return world->trusses.Get(world->objects.Get(baseID).trussID).instance;
}

bool KvMotorInstance::HasBaseRigid() const {
    return world->objects.Exists(baseID) && world->rigids.Exists(world->objects.Get(baseID).rigidID);
}

KvRigidInstance* KvMotorInstance::GetBaseRigid() {
    return world->rigids.Get(world->objects.Get(baseID).rigidID).instance;
}

void KvMotorInstance::Solve(float _dT) {
    if (torque < KvEpsilon) return;
    if (!prepared) Prepare();
    const uint32_t flags = motor->flags;
    KvTrussInstance& a = *GetTruss();
    const Vec3 origin = KvTranslation(a.GetTransform());
    const Vec3 p0 = origin + KvXyz(a.position[motor->axis0]);
    const Vec3 p1 = origin + KvXyz(a.position[motor->axis1]);
    const Vec3 e = p1 - p0;
    const float len = std::sqrt(KvMath::dot(e, e));
    // Also used by AddMomentum to turn a distance along the axis into a fraction between the two
    // axis nodes.
    const float ialen = 1.0f / len;
    // Coincident axis nodes give no axis: the motor rests this substep.
    if (!std::isfinite(ialen)) return;
    const Vec3 axis = e * ialen;

    // A side without mass off the axis has no inertia about it: no drive either.
    const float inertiaA = AxisInertia(a, origin, p0, axis, flags & KvMotor::ByReferenceA);
    const float invA = 1.0f / inertiaA;
    if (!std::isfinite(invA)) return;

    KvTrussInstance* soft = HasBaseTruss() ? GetBaseTruss() : nullptr;
    // A soft body on the base takes precedence over a rigid. With neither, `invB` and `wB` stay 0
    // and the motor turns its body against the world.
    KvRigidInstance* rigid = !soft && HasBaseRigid() ? GetBaseRigid() : nullptr;
    Vec3 baseOrigin{0.0f, 0.0f, 0.0f};
    float invB = 0.0f;
    if (soft) {
        baseOrigin = KvTranslation(soft->GetTransform());
        invB = 1.0f / AxisInertia(*soft, baseOrigin, p0, axis, flags & KvMotor::ByReferenceB);
        if (!std::isfinite(invB)) return;
    } else if (rigid && rigid->rigid->type == KvRigidTwoWay) {
        // A rigid that is not two-way keeps `invB` at 0: its own spin counts in `wB`, but the
        // drive treats it as immovable.
        invB = rigid->TorqueResponse(axis);
    }

    const Vec3 v0 = KvXyz(a.velocity[motor->axis0]);
    const Vec3 v1 = KvXyz(a.velocity[motor->axis1]);
    const float old = impulse;

    // Relative angular velocity with the old impulse taken back on both sides.
    const float wA = invA * AngularMomentum(a, origin, p0, axis, ialen, v0, v1, axis * invA * old, flags & KvMotor::ByReferenceA);
    float wB = 0.0f;
    if (soft) {
        // Side B is measured against the same moving axis of the first body, hence the same `v0`
        // and `v1`. Its old share has the opposite sign because the impulse turned it the other
        // way.
        wB = invB * AngularMomentum(*soft, baseOrigin, p0, axis, ialen, v0, v1, -axis * invB * old, flags & KvMotor::ByReferenceB);
    } else if (rigid) {
        wB = KvMath::dot(rigid->angular, axis);
        // A two-way body turned by the old impulse; measure it without that share.
        if (rigid->rigid->type == KvRigidTwoWay) wB = wB + invB * old;
    }

    // The impulse that would bring wA - wB to `rate`. With wA 1, wB 0, rate 5 and both inverses
    // 0.5 it is 4: side A gains 2, side B loses 2, and the difference becomes 5.
    const float wanted = -((wA - wB) - rate) / (invA + invB);
    // The limit applies to the total of the substep, not to one iteration. A torque of 100 at
    // `_dT` 0.01 allows 1, so a wanted 4 becomes 1. The next iteration takes that 1 back, wants 4
    // again, and its change is 0, so repeating the solve can't exceed the torque.
    const float most = torque * _dT;
    const float j = std::fabs(wanted) > most ? std::copysign(most, wanted) : wanted;
    impulse = j;
    const float dJ = j - old;

    // The velocities still contain `old`, which was removed only in the measurement, so just the
    // difference is applied.
    ApplyAngular(a, origin, p0, axis, axis * invA * dJ, flags & KvMotor::ByReferenceA);
    if (soft) {
        ApplyAngular(*soft, baseOrigin, p0, axis, -axis * invB * dJ, flags & KvMotor::ByReferenceB);
    } else if (rigid && rigid->rigid->type == KvRigidTwoWay) {
        rigid->ApplyTorque(-axis * dJ);
    } else if (rigid) {
        const Vec3 t = axis * dJ;
        if (KvMath::dot(t, t) > KvEpsilon) {
            const float kr = rigid->TorqueResponse(axis);
            // Scales the reaction by the share a yielding body would have taken: with `invA` and
            // `kr` equal, half of it. Very small changes are not stored.
            rigid->StoreTorque(-axis * dJ * invA / (invA + kr));
        }
    }
}

float KvMotorInstance::AxisInertia(const KvTrussInstance& _t, const Vec3& _origin, const Vec3& _p0, const Vec3& _axis,
                                   bool _reference) {
    // Sums mass times squared distance from the axis. AngularMomentum and ApplyAngular must walk
    // the same node set, or the impulse would not produce the computed change of spin.
    float inertia = 0.0f;
    ForEachNode(_t, _reference, [&](uint32_t _i) { inertia = AddInertia(_t, _i, _origin, _p0, _axis, inertia); });
    return inertia;
}

float KvMotorInstance::AddInertia(const KvTrussInstance& _t, uint32_t _i, const Vec3& _origin, const Vec3& _p0,
                                  const Vec3& _axis, float _inertia) {
    const Vec3 rp = Radial(_t, _i, _origin, _p0, _axis);
    const float m = _t.truss->nodeMass[_i] * _t.massScale;
    return _inertia + m * KvMath::dot(rp, rp);
}

float KvMotorInstance::AngularMomentum(const KvTrussInstance& _t, const Vec3& _origin, const Vec3& _p0,
                                       const Vec3& _axis, float _ialen, const Vec3& _v0, const Vec3& _v1,
                                       const Vec3& _w, bool _reference) {
    float sum = 0.0f;
    ForEachNode(_t, _reference,
                [&](uint32_t _i) { sum = AddMomentum(_t, _i, _origin, _p0, _axis, _ialen, _v0, _v1, _w, sum); });
    return sum;
}

float KvMotorInstance::AddMomentum(const KvTrussInstance& _t, uint32_t _i, const Vec3& _origin, const Vec3& _p0,
                                   const Vec3& _axis, float _ialen, const Vec3& _v0, const Vec3& _v1, const Vec3& _w,
                                   float _sum) {
    const Vec3 r = (_origin + KvXyz(_t.position[_i])) - _p0;
    const float along = KvMath::dot(_axis, r);
    const Vec3 rp = r - _axis * along;
    // The velocity of the axis at the node's foot point, interpolated between the axis nodes and
    // extended beyond them. For an axis of length 2 and a node 1 along it, this is the average of
    // `_v0` and `_v1`. Subtracting it keeps the travel and tilting of the axis from counting as
    // spin.
    const Vec3 line = _v0 + (_v1 - _v0) * (along * _ialen);
    // `_w` is the spin from the old impulse. Removing it here leaves the stored velocities
    // untouched.
    const Vec3 v = (KvXyz(_t.velocity[_i]) - line) - KvMath::cross(_w, rp);
    const float m = _t.truss->nodeMass[_i] * _t.massScale;
    return _sum + KvMath::dot(_axis * m, KvMath::cross(rp, v));
}

void KvMotorInstance::ApplyAngular(KvTrussInstance& _t, const Vec3& _origin, const Vec3& _p0, const Vec3& _axis,
                                   const Vec3& _w, bool _reference) {
    ForEachNode(_t, _reference, [&](uint32_t _i) { AddAngular(_t, _i, _origin, _p0, _axis, _w); });
}

void KvMotorInstance::AddAngular(KvTrussInstance& _t, uint32_t _i, const Vec3& _origin, const Vec3& _p0,
                                 const Vec3& _axis, const Vec3& _w) {
    // Adds the velocity of a rigid turn about the axis, so nodes farther out gain more and a node
    // on the axis gains nothing.
    const Vec3 v = KvXyz(_t.velocity[_i]) + KvMath::cross(_w, Radial(_t, _i, _origin, _p0, _axis));
    _t.velocity[_i] = KvDirection(v);
}

} // namespace Lattix
