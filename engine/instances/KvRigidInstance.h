#pragma once

#include <cstdint>

#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

namespace Lattix {

struct KvRigid;
struct KvWorld;

// The pose, velocities and derived mass data of one object's rigid body. It
// gets no gravity and no damping: velocities change only through the API and
// through two-way impulses; one-way callers store their reactions instead.
struct KvRigidInstance {
    KvRigid* rigid; // shared record; `type` and `com` are read live
    KvWorld* world; // owning world, not owned
    uint32_t objectID;
    Platform::Vec3 position;      // body frame origin (the object's origin), m
    Platform::Quat rotation;      // orientation (x, y, z, w)
    Platform::Vec3 prevPosition;  // position at the start of the advance
    Platform::Quat prevRotation;  // rotation at the start of the advance
    Platform::Vec3 linear;        // centre-of-mass velocity, m/s
    Platform::Vec3 angular;       // rad/s
    float imass;                  // 1 / mass, taken at spawn
    Platform::Mat3 iinertia;      // inverse inertia, body axes, taken at spawn
    Platform::Vec3 worldCom;      // centre of mass, world
    Platform::Mat3 worldIInertia; // R iinertia R^T
    Platform::Vec3 force;         // stored reaction force, N
    Platform::Vec3 torque;        // stored reaction torque about worldCom, N m
    Platform::Mat4 interpolated;  // render transform of the last interpolation
    uint32_t renderStamp;         // snapshot this instance was last copied into
    Platform::Vec3 renderPosition;
    Platform::Quat renderRotation;
    Platform::Vec3 renderPrevPosition;
    Platform::Quat renderPrevRotation;
    Platform::Mat4 renderInterpolated; // interpolated from the snapshot copies
    Platform::Vec3 renderLinear, renderAngular;
    float sleepSpeed; // resting below this speed measure, m/s
    float sleepTime;  // seconds of rest before the object sleeps
    float currSpeed;  // speed measure of the last integration
    float currTime;   // seconds spent resting

    static KvRigidInstance* Spawn(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvRigidInstance* _instance);
    void Construct(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID);

    // Stages of one advance, in order.
    void Backup();
    void Gravity(const Platform::Vec3& _gravity, float _dT);
    void Prepare();
    void Integrate(float _dT);
    void InterpolateTransform(float _t);
    // The render snapshot's copy: an active instance takes stamp `_stamp` and
    // copies its pose, previous pose and velocities into the render copies;
    // an inactive one keeps its interpolated transform as the render one.
    void TakeSnapshot(bool _active, uint32_t _stamp);

    // Impulse operations of the solvers; points in world space.
    Platform::Vec3 PointVelocity(const Platform::Vec3& _p) const;
    // Inverse effective mass along `_n` at `_p`; 0 for a type-0 body.
    float ImpulseResponse(const Platform::Vec3& _p, const Platform::Vec3& _n) const;
    void ApplyImpulse(const Platform::Vec3& _p, const Platform::Vec3& _impulse);
    // Records the impulse as a mean force over the world's step.
    void StoreImpulse(const Platform::Vec3& _p, const Platform::Vec3& _impulse);
    float TorqueResponse(const Platform::Vec3& _t) const;
    void ApplyTorque(const Platform::Vec3& _t);
    void StoreTorque(const Platform::Vec3& _t);
    // Hands out the reactions stored since the last call and clears them.
    void ExtractForces(Platform::Vec3& _force, Platform::Vec3& _torque);

    // R I R^T for the rotation columns c0, c1, c2.
    static Platform::Mat3 WorldInertia(const Platform::Vec3& _c0, const Platform::Vec3& _c1, const Platform::Vec3& _c2,
                                       const Platform::Mat3& _inertia);
    // m.c0 v.x + m.c1 v.y + m.c2 v.z.
    static Platform::Vec3 MulT(const Platform::Mat3& _m, const Platform::Vec3& _v);
    // The columns of a quaternion's rotation matrix, not renormalised.
    static Platform::Mat3 Axes(const Platform::Quat& _q);

private:
    void WritePose(const Platform::Mat3& _r);
    float RestRadius() const;
};

} // namespace Lattix
