/*
 * Carries one rigid body through an advance and keeps the world's transform for its object in step
 * with it. Construct takes the first pose from that transform; from then on position and rotation
 * lead, and Backup and Integrate write them back over it. The impulse and torque methods change
 * only velocities or the stored reactions, so they move nothing until the next Integrate. They all
 * read worldCom and worldIInertia, which are caches and must be rebuilt whenever the rotation
 * changes. InterpolateTransform needs the pose that Backup saved.
 */
#include "engine/instances/KvRigidInstance.h"

#include <cmath>

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvLibm.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvShape.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Length;
using Platform::Mat3;
using Platform::Mat4;
using Platform::Quat;
using Platform::Vec3;
using Platform::Vec4;

KvRigidInstance* KvRigidInstance::Spawn(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID) {
    KvRigidInstance* instance = KvMemory::New<KvRigidInstance>();
    instance->Construct(_rigid, _world, _objectID);
    // Holds the shared record for this instance's lifetime; Destroy gives the hold back.
    KvRecordRetain(_rigid);
    return instance;
}

void KvRigidInstance::Destroy(KvRigidInstance* _instance) {
    if (!_instance) return;
    // The record pointer lives in the instance, so the release has to come before the delete.
    KvRecordRelease(KvGlobals::Get()->rigids, _instance->rigid);
    KvMemory::Delete(_instance);
}

void KvRigidInstance::Construct(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID) {
    rigid = _rigid;
    world = _world;
    objectID = _objectID;
    position = Vec3{0.0f, 0.0f, 0.0f};
    rotation = Quat{0.0f, 0.0f, 0.0f, 1.0f};
    linear = Vec3{0.0f, 0.0f, 0.0f};
    angular = Vec3{0.0f, 0.0f, 0.0f};
    force = Vec3{0.0f, 0.0f, 0.0f};
    torque = Vec3{0.0f, 0.0f, 0.0f};

    const Mat4 m = world->ObjectTransform(objectID);
    const Vec3 c0 = KvXyz(m.c0), c1 = KvXyz(m.c1), c2 = KvXyz(m.c2);
    // Dividing by the lengths strips scale, since a quaternion needs pure rotation axes; no column
    // may have zero length.
    rotation = KvMath::quaternion(Mat3{c0 / Length(c0), c1 / Length(c1), c2 / Length(c2)});
    position = KvTranslation(m);
    imass = 1.0f / rigid->mass;
    const Vec3 com = rigid->com;
    // The columns as they stand, scale included.
    worldCom = ((KvTranslation(m) + c0 * com.x) + c1 * com.y) + c2 * com.z;
    iinertia = KvMath::inverse(rigid->inertia);
    // Scale in these columns lasts only until the next Backup, which rebuilds worldCom and this
    // matrix from the quaternion.
    worldIInertia = WorldInertia(c0, c1, c2, iinertia);
    interpolated = m;
    renderInterpolated = m;
    sleepSpeed = 0.2f;
    sleepTime = 2.0f;
    currSpeed = 0.0f;
    currTime = 0.0f;
}

// The object's transform is [R | position]; centre of mass and inverse inertia follow R.
void KvRigidInstance::WritePose(const Mat3& _r) {
    // Reads the position member, so callers set that first. The columns written are pure rotation,
    // so any scale in the object's transform ends here.
    world->ObjectTransform(objectID) = Mat4{KvDirection(_r.c0), KvDirection(_r.c1), KvDirection(_r.c2),
                                            Vec4{position.x, position.y, position.z, 1.0f}};
}

void KvRigidInstance::Backup() {
    prevPosition = position;
    prevRotation = rotation;
    const Mat3 r = Axes(rotation);
    WritePose(r);
    // Derived afresh from the pose, so small errors that Integrate adds up in worldCom don't
    // outlive the advance.
    worldCom = position + MulT(r, rigid->com);
    worldIInertia = WorldInertia(r.c0, r.c1, r.c2, iinertia);
}

void KvRigidInstance::Gravity(const Vec3&, float) {}

// Stored reactions accumulate over every substep until ExtractForces hands
// them out, so a substep's preparation leaves them alone.
void KvRigidInstance::Prepare() {}

void KvRigidInstance::Integrate(float _dT) {
    // The centre of mass moves in a straight line; the origin is worked out from it below, once
    // the new rotation is known.
    worldCom += linear * _dT;

    const Vec3 a = angular * _dT;
    const float theta = Length(a);
    Quat dq{0.0f, 0.0f, 0.0f, 1.0f};
    // Guards the divisions by theta. For angular (0, 0, 2) and a step of 0.01, theta is 0.02 and
    // dq is about (0, 0, 0.01, 0.99995).
    if (theta > 1e-8f) {
        float s, c;
        KvLibm::sincosf(theta / 2.0f, &s, &c);
        dq = Quat{(a.x * s) / theta, (a.y * s) / theta, (a.z * s) / theta, c};
    }
    const Quat& q = rotation;
    // The product dq * q, with the turn on the left because angular is in world axes. It needs its
    // own variable, as q refers to the rotation being replaced.
    const Quat p{
        ((dq.w * q.x + dq.x * q.w) + dq.y * q.z) - dq.z * q.y, ((dq.w * q.y - dq.x * q.z) + dq.y * q.w) + dq.z * q.x,
        ((dq.w * q.z + dq.x * q.y) - dq.y * q.x) + dq.z * q.w, ((dq.w * q.w - dq.x * q.x) - dq.y * q.y) - dq.z * q.z};
    // Rounding would let the length drift over many steps, and Axes gives a true rotation only for
    // a unit quaternion.
    const float len = std::sqrt(((p.x * p.x + p.y * p.y) + p.z * p.z) + p.w * p.w);
    rotation = Quat{p.x / len, p.y / len, p.z / len, p.w / len};

    const Mat3 r = Axes(rotation);
    // Makes the body turn about its centre of mass: with com (1, 0, 0) and a quarter turn about z,
    // the origin lies at worldCom - (0, 1, 0).
    position = worldCom - MulT(r, rigid->com);
    WritePose(r);
    worldIInertia = WorldInertia(r.c0, r.c1, r.c2, iinertia);

    // Rest: the fastest a point of the shape's box can move.
    currSpeed = Length(angular) * RestRadius() + Length(linear);
    // Rest must be unbroken, as one faster step restarts the count. With radius 0.5, angular speed
    // 0.3 and linear speed 0.1 the measure is 0.25, above 0.2, so the time returns to 0.
    if (currSpeed < sleepSpeed) {
        currTime += _dT;
    } else {
        currTime = 0.0f;
    }
}

// Half the diagonal of the shape resource's box; 0 without a shape.
float KvRigidInstance::RestRadius() const {
    const uint32_t shapeID = world->objects.Get(objectID).shapeID;
    // The speed measure is then linear speed alone, so a body without a shape that only spins
    // counts as resting.
    if (!world->shapes.Exists(shapeID)) return 0.0f;
    const KvBounds box = world->shapes.Get(shapeID).instance->shape->ResourceBounds();
    const Vec3 lo = KvXyz(box.min), hi = KvXyz(box.max);
    const Vec3 c = (lo + hi) * 0.5f;
    const Vec3 h = hi - c;
    return KvMath::sqrt(KvMath::dot(h, h));
}

void KvRigidInstance::TakeSnapshot(bool _active, uint32_t _stamp) {
    // Returns before the stamp is set, so renderStamp and the copied pose stay those of the last
    // active snapshot.
    if (!_active) {
        renderInterpolated = interpolated;
        return;
    }
    renderStamp = _stamp;
    renderPosition = position;
    renderRotation = rotation;
    renderPrevPosition = prevPosition;
    renderPrevRotation = prevRotation;
    renderLinear = linear;
    renderAngular = angular;
}

void KvRigidInstance::InterpolateTransform(float _t) {
    interpolated = KvTrussInstance::Slerp(prevRotation, rotation, _t, prevPosition, position);
}

Vec3 KvRigidInstance::PointVelocity(const Vec3& _p) const { return linear + KvMath::cross(angular, _p - worldCom); }

float KvRigidInstance::ImpulseResponse(const Vec3& _p, const Vec3& _n) const {
    if (rigid->type == KvRigidReactions) return 0.0f;
    const Vec3 r = _p - worldCom;
    // Velocity gained along _n at _p per unit impulse along _n, which must have unit length. With
    // imass 0.5, r (1, 0, 0), _n (0, 1, 0) and an identity worldIInertia it is 0.5 + 1 = 1.5.
    return imass + KvMath::dot(_n, KvMath::cross(MulT(worldIInertia, KvMath::cross(r, _n)), r));
}

// Doesn't look at the body's type: the caller chooses between this and StoreImpulse.
void KvRigidInstance::ApplyImpulse(const Vec3& _p, const Vec3& _impulse) {
    const Vec3 r = _p - worldCom;
    linear += _impulse * imass;
    angular += MulT(worldIInertia, KvMath::cross(r, _impulse));
}

void KvRigidInstance::StoreImpulse(const Vec3& _p, const Vec3& _impulse) {
    // Dividing by the whole step lets impulses from several substeps add up to one mean force:
    // four of 0.5 N s in a step of 0.02 s give 4 * 25 = 100 N.
    const Vec3 f = _impulse / world->step;
    force += f;
    torque += KvMath::cross(_p - worldCom, f);
}

float KvRigidInstance::TorqueResponse(const Vec3& _t) const {
    if (rigid->type == KvRigidReactions) return 0.0f;
    // For a unit axis, the angular velocity gained about it per unit angular impulse.
    return KvMath::dot(_t, MulT(worldIInertia, _t));
}

void KvRigidInstance::ApplyTorque(const Vec3& _t) { angular += MulT(worldIInertia, _t); }

void KvRigidInstance::StoreTorque(const Vec3& _t) { torque += _t / world->step; }

void KvRigidInstance::ExtractForces(Vec3& _force, Vec3& _torque) {
    _force = force;
    _torque = torque;
    force = Vec3{0.0f, 0.0f, 0.0f};
    torque = Vec3{0.0f, 0.0f, 0.0f};
}

Mat3 KvRigidInstance::WorldInertia(const Vec3& _c0, const Vec3& _c1, const Vec3& _c2, const Mat3& _inertia) {
    const Mat3 r{_c0, _c1, _c2};
    // First R times the matrix, then that times R^T. A diagonal (1, 2, 3) under a quarter turn
    // about z becomes (2, 1, 3).
    const Mat3 ri{MulT(r, _inertia.c0), MulT(r, _inertia.c1), MulT(r, _inertia.c2)};
    // Column j of R^T is row j of R.
    return Mat3{MulT(ri, Vec3{_c0.x, _c1.x, _c2.x}), MulT(ri, Vec3{_c0.y, _c1.y, _c2.y}),
                MulT(ri, Vec3{_c0.z, _c1.z, _c2.z})};
}

Vec3 KvRigidInstance::MulT(const Mat3& _m, const Vec3& _v) { return (_m.c0 * _v.x + _m.c1 * _v.y) + _m.c2 * _v.z; }

Mat3 KvRigidInstance::Axes(const Quat& _q) {
    const float x = _q.x, y = _q.y, z = _q.z, w = _q.w;
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    return Mat3{{1.0f - y * y2 - z * z2, w * z2 + y * x2, z * x2 - w * y2},
                {y * x2 - w * z2, 1.0f - x * x2 - z * z2, z * y2 + w * x2},
                {w * y2 + z * x2, z * y2 - w * x2, 1.0f - x * x2 - y * y2}};
}

} // namespace Lattix
