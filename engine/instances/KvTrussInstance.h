#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/math/KvMath.h"
#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvTruss;
struct KvWorld;

// What four links of the conflict-free prefix keep through one substep, lane
// by lane (node positions and masses do not change within it): the nodes'
// byte offsets in the node arrays, the unit direction, stiffness times
// stretch, all ones unless the link has no length, and the links' impulses
// (which reach `linkImpulse` when the substep integrates); and from the
// masses, stiffness, damping and step alone, which outlast the substep while
// they stay the same: the scaled inverse masses, the effective mass and the
// reciprocal of the impulse denominator.
// Two four-link groups' substep constants side by side (lanes 0-3 the first
// group, 4-7 the second), so that two groups sharing no node run as eight.
struct KvLinkPair {
    uint32_t offsetA[8], offsetB[8]; // byte offsets of the links' nodes
    KvMath::Simd8 nx, ny, nz, kdl;
    KvMath::Mask8 keep;
    KvMath::Simd8 px, py, pz;
    KvMath::Simd8 wA, wB, k, c, m, invDen;
    int32_t groups; // 2, or 1 for a last group on its own
    int32_t apart;  // 1 when the two groups share no node
};

// The moving state of one object's soft body. Node positions are offsets from
// the object origin on world axes; the object transform follows the body's
// three reference nodes after every integration.
struct KvTrussInstance {
    uint32_t local;                          // trussLocals entry: object transform in the reference frame
    KvArray<Platform::Vec4> position;        // node offsets, w = 0
    KvArray<Platform::Vec4> pposition;       // node offsets at the start of the step
    KvArray<Platform::Vec4> velocity;        // m/s, w = 0
    KvArray<Platform::Vec4> linkImpulse;     // impulse each link applied this substep
    KvArray<float> linkPlastic;              // plastic offset per link, m
    KvTruss* truss;                          // shared record, not owned
    KvWorld* world;                          // owning world, not owned
    uint32_t objectID;
    float sleepSpeed;                        // resting below this RMS node speed, m/s
    float sleepTime;                         // seconds of rest before the body sleeps
    float currSpeed;                         // RMS node speed of the last integration
    float currTime;                          // seconds spent below sleepSpeed
    Platform::Vec3 com;                      // gas reference point
    Platform::Vec3 linear;                   // centre-of-mass velocity
    Platform::Vec3 angular;                  // angular velocity
    float pressure;                          // gauge pressure of the gas, Pa
    float adiabat;                           // adiabatic index; <= 0 switches the gas off
    Platform::Mat4 previous;                 // object transform at the start of the step
    Platform::Mat4 interpolated;             // object transform for rendering
    float massScale;                         // factor on every node mass
    float imassScale;                        // 1 / massScale
    uint32_t flags;                          // bit 0: fast rotation
    uint32_t renderStamp;                    // snapshot this instance was last copied into
    Platform::Mat4 renderTransform, renderPrevious, renderInterpolated;
    KvArray<Platform::Vec4> renderPosition, renderPPosition;
    Platform::Vec3 renderLinear, renderAngular;
    KvArray<KvLinkPair> linkPairs;   // the prefix's substep constants, eight links each
    uint32_t linkGroupStamp;         // the world substep they belong to; 0 for none
    uint32_t linkGroupMasses;        // 1 once the mass terms are filled in, for linkGroupStep
    float linkGroupStep;             // the substep length the mass terms were formed with

    static constexpr uint32_t FastRotation = 1u;

    static KvTrussInstance* Spawn(KvTruss* _truss, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvTrussInstance* _instance);
    void Construct(KvTruss* _truss, KvWorld* _world, uint32_t _objectID);
    void Kill();
    void Reset();

    Platform::Mat4& GetTransform();
    void SetTransform(const Platform::Mat4& _transform);
    // The frame of the reference nodes; the identity when they are out of range.
    Platform::Mat4 ReferenceTransform();

    // Stages of one step, in order.
    void Backup();
    void Prepare();
    void Gravity(const Platform::Vec3& _gravity, float _dT);
    void Pressure(float _dT, float _external);
    void Solve(float _dT) { Solve4(_dT); }
    void Solve4(float _dT);
    // The prefix's constants for this substep into `linkPairs`; the mass
    // terms only where their inputs changed, when `_keepMasses`.
    void MeasureLinkGroups(float _dT, bool _keepMasses);
    // The prefix's impulses from `linkPairs` back into `linkImpulse`, when
    // they were solved in the world's current substep.
    void StoreLinkImpulses();
    void Integrate(float _dT);
    // Integration's plastic yield of every link.
    void YieldLinks();

    void InterpolateTransform(float _t);
    // The render snapshot's copy: an active instance takes stamp `_stamp` and
    // copies its pose, previous pose and velocities into the render copies;
    // an inactive one keeps its interpolated transform as the render one.
    void TakeSnapshot(bool _active, uint32_t _stamp);
    static Platform::Mat4 InterpolateFrom(const Platform::Mat4& _previous, const Platform::Mat4& _cur, float _t);
    static Platform::Mat4 Slerp(Platform::Quat _qa, Platform::Quat _qb, float _t, const Platform::Vec3& _pa,
                                const Platform::Vec3& _pb);
    static Platform::Vec4 RotateVector(const Platform::Quat& _q, const Platform::Vec4& _v);

    // Bulk access for the API.
    void GetNodes(Platform::Vec3* _positions, Platform::Vec3* _velocities, int32_t _offset, int32_t _count) const;
    void SetNodePositions(const Platform::Vec3* _positions, int32_t _offset, int32_t _count);
    void AddRigidVelocity(const Platform::Vec3& _dv, const Platform::Vec3& _dw, const Platform::Vec3& _center);
    void SetLinks(const float* _plastic, int32_t _offset, int32_t _count);
    void GetLinks(float* _plastic, int32_t _offset, int32_t _count) const;
    void AdjustMass(float _mass);
    void SetFastRotation(bool _yes);
    // Activates the object and restarts the countdown to sleep.
    void Wake();
    // Spreads a whole-body impulse by the unscaled node masses, then wakes the body.
    void ApplyImpulse(const Platform::Vec3& _impulse);
    int32_t NodeCount() const;
    int32_t FaceCount() const;

    // Feature points: a node, an edge point a + (b - a) s, a face point
    // a + (b - a) s + (c - a) t. Positions are world positions.
    Platform::Vec3 PointPosition(uint32_t _n0);
    Platform::Vec3 PointPosition(uint32_t _n0, uint32_t _n1, float _s);
    Platform::Vec3 PointPosition(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t);
    Platform::Vec3 PointVelocity(uint32_t _n0) const;
    Platform::Vec3 PointVelocity(uint32_t _n0, uint32_t _n1, float _s) const;
    Platform::Vec3 PointVelocity(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t) const;
    // Velocity change along `_d` per unit impulse along `_d` at the point.
    float ImpulseResponse(uint32_t _n0, const Platform::Vec3& _d) const;
    float ImpulseResponse(uint32_t _n0, uint32_t _n1, float _s, const Platform::Vec3& _d) const;
    float ImpulseResponse(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t, const Platform::Vec3& _d) const;
    static Platform::Vec3 AngularResponse2(Platform::Vec3& _centre, const Platform::Vec3& _a, const Platform::Vec3& _b,
                                           float _m0, float _m1, const Platform::Vec3& _p, const Platform::Vec3& _d);
    static Platform::Vec3 AngularResponse3(Platform::Vec3& _centre, const Platform::Vec3& _a, const Platform::Vec3& _b,
                                           const Platform::Vec3& _c, float _m0, float _m1, float _m2,
                                           const Platform::Vec3& _p, const Platform::Vec3& _d);
    static float AxisInertia(const Platform::Mat3& _inertia, const Platform::Vec3& _n);
    void ApplyContactImpulse(uint32_t _n0, const Platform::Vec3& _i);
    void ApplyContactImpulse(uint32_t _n0, uint32_t _n1, float _s, const Platform::Vec3& _i);
    void ApplyContactImpulse(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t, const Platform::Vec3& _i);
    void AddContactVelocity(uint32_t _node, const Platform::Vec3& _p, const Platform::Vec3& _centre,
                            const Platform::Vec3& _lin, const Platform::Vec3& _w);
    void AddRigidVelocity(uint32_t _node, const Platform::Vec3& _p, const Platform::Vec3& _centre,
                          const Platform::Vec3& _lin, const Platform::Vec3& _w);
    // API impulses use the unscaled masses and wake the body.
    void ApplyImpulse(const Platform::Vec3& _impulse, uint32_t _node);
    void ApplyImpulse(const Platform::Vec3& _impulse, const Platform::Vec3& _point, uint32_t _face);

private:
    void WriteLinkImpulses();
    bool ReferenceFrame(Platform::Mat4& _frame);
    Platform::Vec3 Offset(uint32_t _node) const;
    float Mass(uint32_t _node) const;
};

} // namespace Lattix
