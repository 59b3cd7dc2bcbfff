#pragma once

#include <cstdint>

#include "platform/base/Vec3.h"

namespace Lattix {

struct KvMotor;
struct KvWorld;
struct KvTrussInstance;
struct KvRigidInstance;

// Turns one object's soft body about the line through two of its nodes,
// relative to a soft, rigid or no base, towards a target rate under a torque
// limit; the base takes the opposite impulse.
struct KvMotorInstance {
    KvMotor* motor;    // shared record, not owned
    KvWorld* world;    // owning world, not owned
    uint32_t objectID; // the object whose truss carries the axis
    uint32_t baseID;   // the base object; one that names nothing is no base
    float rate;        // target relative angular velocity about the axis, rad/s
    float torque;      // largest torque, N m; below 2^-23 the motor is off
    float impulse;     // angular impulse of the running substep, N m s
    // 1 while `impulse` belongs to the running substep: a motor whose object
    // woke after the substep's preparation clears it at its first solve.
    uint32_t prepared;

    static KvMotorInstance* Spawn(KvMotor* _motor, KvWorld* _world, uint32_t _objectID, uint32_t _baseID);
    static void Destroy(KvMotorInstance* _instance);

    // Stage 4: the substep starts from no impulse.
    void Prepare();
    // Stage 5, once per solver iteration.
    void Solve(float _dT);
    // Stage 6, with the joints' wear: ends the substep.
    void Solved();

    KvTrussInstance* GetTruss();
    bool HasBaseTruss() const;
    KvTrussInstance* GetBaseTruss();
    bool HasBaseRigid() const;
    KvRigidInstance* GetBaseRigid();

    // Sums over a side's node set: its three reference nodes when `_reference`,
    // else all its nodes. Positions are node world positions relative to `_p0`.
    static float AxisInertia(const KvTrussInstance& _t, const Platform::Vec3& _origin, const Platform::Vec3& _p0,
                             const Platform::Vec3& _axis, bool _reference);
    static float AddInertia(const KvTrussInstance& _t, uint32_t _i, const Platform::Vec3& _origin,
                            const Platform::Vec3& _p0, const Platform::Vec3& _axis, float _inertia);
    // Angular momentum about the axis against the line moving with v0 and v1,
    // less the share `_w` had added.
    static float AngularMomentum(const KvTrussInstance& _t, const Platform::Vec3& _origin, const Platform::Vec3& _p0,
                                 const Platform::Vec3& _axis, float _ialen, const Platform::Vec3& _v0,
                                 const Platform::Vec3& _v1, const Platform::Vec3& _w, bool _reference);
    static float AddMomentum(const KvTrussInstance& _t, uint32_t _i, const Platform::Vec3& _origin,
                             const Platform::Vec3& _p0, const Platform::Vec3& _axis, float _ialen,
                             const Platform::Vec3& _v0, const Platform::Vec3& _v1, const Platform::Vec3& _w,
                             float _sum);
    static void ApplyAngular(KvTrussInstance& _t, const Platform::Vec3& _origin, const Platform::Vec3& _p0,
                             const Platform::Vec3& _axis, const Platform::Vec3& _w, bool _reference);
    static void AddAngular(KvTrussInstance& _t, uint32_t _i, const Platform::Vec3& _origin, const Platform::Vec3& _p0,
                           const Platform::Vec3& _axis, const Platform::Vec3& _w);
};

} // namespace Lattix
