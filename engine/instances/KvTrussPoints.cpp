// Feature points of a soft body: where a node, edge point or face point is,
// how it moves, how it answers an impulse, and how an impulse spreads over the
// feature's nodes (as a small rigid body of those nodes).
#include <cmath>

#include "engine/instances/KvMass.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

using Platform::Mat3;
using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

namespace {

// The z product is added last, to the sum of x and y. Floating-point addition is not associative,
// so regrouping the terms can change the last bits of the result.
float DotZFirst(const Vec3& _a, const Vec3& _b) { return _a.z * _b.z + (_a.x * _b.x + _a.y * _b.y); }

// The angular velocity a group takes from impulse `_d` at `_p`, from its
// moment about the torque axis alone.
Vec3 AngularFromTensor(const Mat3& _inertia, const Vec3& _q, float _qq) {
    // `_qq` is the squared length of `_q` and must be above zero. Both callers return early at or
    // below KvEpsilon, which keeps this division finite.
    const Vec3 n = _q * (1.0f / std::sqrt(_qq));
    const float in = KvTrussInstance::AxisInertia(_inertia, n);
    // Nodes lying almost on the torque axis have next to no moment about it, so the group is left
    // unturned rather than divided by a tiny number.
    if (in <= KvEpsilon) return Vec3{0.0f, 0.0f, 0.0f};
    return _q * (1.0f / in);
}

// An edge or face point treated as a rigid group of its nodes, with the
// angular velocity the group takes from an impulse along `_d` there.
struct GroupHit {
    // Inverse of the summed, scaled node masses. An edge fills only node[0] and node[1]. Positions
    // here are offsets from the object origin, which is enough because only differences between
    // them are used.
    float im;
    Vec3 node[3];
    Vec3 centre;
    Vec3 p;
    Vec3 w;
};

// `_d` need not be a unit vector: `w` is the turn for exactly the impulse given. ImpulseResponse
// passes its direction, ApplyContactImpulse the whole impulse. The two masses must not sum to
// zero.
GroupHit EdgeHit(const KvTrussInstance& _b, uint32_t _n0, uint32_t _n1, float _s, const Vec3& _d) {
    GroupHit h;
    const float m0 = _b.truss->nodeMass[_n0] * _b.massScale, m1 = _b.massScale * _b.truss->nodeMass[_n1];
    h.im = 1.0f / (m0 + m1);
    h.node[0] = KvXyz(_b.position[_n0]);
    h.node[1] = KvXyz(_b.position[_n1]);
    const Vec3 &a = h.node[0], &b = h.node[1];
    h.centre = (a * m0 + b * m1) * h.im;
    h.p = a + (b - a) * _s;
    // The centre has to be set before this call, which takes the lever arm from it.
    h.w = KvTrussInstance::AngularResponse2(h.centre, a, b, m0, m1, h.p, _d);
    return h;
}

GroupHit FaceHit(const KvTrussInstance& _b, uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t,
                 const Vec3& _d) {
    GroupHit h;
    const float m0 = _b.truss->nodeMass[_n0] * _b.massScale, m1 = _b.truss->nodeMass[_n1] * _b.massScale,
                m2 = _b.truss->nodeMass[_n2] * _b.massScale;
    h.im = 1.0f / ((m0 + m1) + m2);
    h.node[0] = KvXyz(_b.position[_n0]);
    h.node[1] = KvXyz(_b.position[_n1]);
    h.node[2] = KvXyz(_b.position[_n2]);
    const Vec3 &a = h.node[0], &b = h.node[1], &c = h.node[2];
    h.centre = ((a * m0 + b * m1) + c * m2) * h.im;
    // The nodes weigh 1 - s - t, s and t: with s = 0.5 and t = 0.25 the first node counts for
    // 0.25.
    h.p = (a + (b - a) * _s) + (c - a) * _t;
    h.w = KvTrussInstance::AngularResponse3(h.centre, a, b, c, m0, m1, m2, h.p, _d);
    return h;
}

// Velocity change at the point, linear part plus turn, measured along `_d`. Take unit masses at x
// = -1 and x = 1, s = 0.75 and `_d` = (0, 1, 0): im is 0.5, the torque is 0.5 about z, and with a
// moment of 2 w is 0.25, so the result is 0.5 + 0.25 * 0.5 = 0.625.
float Response(const GroupHit& _h, const Vec3& _d) {
    return DotZFirst(_d, _d * _h.im + KvMath::cross(_h.w, _h.p - _h.centre));
}

} // namespace

Vec3 KvTrussInstance::Offset(uint32_t _node) const { return KvXyz(position[_node]); }

// Includes massScale, unlike the record's nodeMass, which is shared and must not be scaled in
// place.
float KvTrussInstance::Mass(uint32_t _node) const { return truss->nodeMass[_node] * massScale; }

Vec3 KvTrussInstance::PointPosition(uint32_t _n0) {
    // Only the translation column is added. The offsets already lie on world axes, so applying the
    // rotation as well would turn them twice.
    const Vec4& t = GetTransform().c3;
    return Offset(_n0) + Vec3{t.x, t.y, t.z};
}

Vec3 KvTrussInstance::PointPosition(uint32_t _n0, uint32_t _n1, float _s) {
    const Vec4& t = GetTransform().c3;
    const Vec3 a = Offset(_n0), b = Offset(_n1);
    return (a + (b - a) * _s) + Vec3{t.x, t.y, t.z};
}

Vec3 KvTrussInstance::PointPosition(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t) {
    const Vec4& t = GetTransform().c3;
    const Vec3 a = Offset(_n0), b = Offset(_n1), c = Offset(_n2);
    return ((a + (b - a) * _s) + (c - a) * _t) + Vec3{t.x, t.y, t.z};
}

Vec3 KvTrussInstance::PointVelocity(uint32_t _n0) const { return KvXyz(velocity[_n0]); }

Vec3 KvTrussInstance::PointVelocity(uint32_t _n0, uint32_t _n1, float _s) const {
    const Vec3 a = KvXyz(velocity[_n0]), b = KvXyz(velocity[_n1]);
    return a + (b - a) * _s;
}

// Uses the same weights as the face point's position, so the velocity belongs to the same material
// point.
Vec3 KvTrussInstance::PointVelocity(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t) const {
    const Vec3 a = KvXyz(velocity[_n0]), b = KvXyz(velocity[_n1]), c = KvXyz(velocity[_n2]);
    return (a + (b - a) * _s) + (c - a) * _t;
}

float KvTrussInstance::AxisInertia(const Mat3& _inertia, const Vec3& _n) {
    const Vec3 in = KvRigidInstance::MulT(_inertia, _n);
    return (_n.x * in.x + _n.y * in.y) + _n.z * in.z;
}

Vec3 KvTrussInstance::AngularResponse2(Vec3& _centre, const Vec3& _a, const Vec3& _b, float _m0, float _m1,
                                       const Vec3& _p, const Vec3& _d) {
    const Vec3 q = KvMath::cross(_p - _centre, _d);
    const float qq = q.z * q.z + (q.x * q.x + q.y * q.y);
    // An impulse whose line passes through the centre has no torque and causes no turn. Returning
    // here also keeps the square root's reciprocal in AngularFromTensor finite.
    if (qq <= KvEpsilon) return Vec3{0.0f, 0.0f, 0.0f};
    float m, im;
    Mat3 inertia;
    KvMass::Mass2(_a, _b, _m0, _m1, m, im, _centre, inertia);
    // The lever arm runs along the edge, so the torque is perpendicular to it. That is why the
    // moment about the torque axis is enough, though two point masses have no inertia about their
    // own line and the full tensor has no inverse.
    return AngularFromTensor(inertia, q, qq);
}

Vec3 KvTrussInstance::AngularResponse3(Vec3& _centre, const Vec3& _a, const Vec3& _b, const Vec3& _c, float _m0,
                                       float _m1, float _m2, const Vec3& _p, const Vec3& _d) {
    const Vec3 q = KvMath::cross(_p - _centre, _d);
    const float qq = q.z * q.z + (q.x * q.x + q.y * q.y);
    if (qq <= KvEpsilon) return Vec3{0.0f, 0.0f, 0.0f};
    float m, im;
    Mat3 inertia, iinertia;
    KvMass::Mass3(_a, _b, _c, _m0, _m1, _m2, m, im, _centre, inertia, iinertia);
    // The inverse tensor is not used, so collinear nodes can still turn about the torque axis.
    return AngularFromTensor(inertia, q, qq);
}

// A single node has no lever arm, so the direction does not matter. A node with zero inverse mass
// answers 0 and is not moved by contacts.
float KvTrussInstance::ImpulseResponse(uint32_t _n0, const Vec3&) const {
    return truss->nodeIMass[_n0] * imassScale;
}

float KvTrussInstance::ImpulseResponse(uint32_t _n0, uint32_t _n1, float _s, const Vec3& _d) const {
    return Response(EdgeHit(*this, _n0, _n1, _s, _d), _d);
}

float KvTrussInstance::ImpulseResponse(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t,
                                       const Vec3& _d) const {
    return Response(FaceHit(*this, _n0, _n1, _n2, _s, _t, _d), _d);
}

void KvTrussInstance::ApplyContactImpulse(uint32_t _n0, const Vec3& _i) {
    const Vec3 dv = _i * (truss->nodeIMass[_n0] * imassScale);
    const Vec4& v = velocity[_n0];
    velocity[_n0] = Vec4{v.x + dv.x, v.y + dv.y, v.z + dv.z, 0.0f};
}

void KvTrussInstance::ApplyContactImpulse(uint32_t _n0, uint32_t _n1, float _s, const Vec3& _i) {
    // The hit is measured once, before either velocity changes, and both nodes share its motion.
    // In the example at Response the nodes gain 0.25 and 0.75, which blend at s = 0.75 to the
    // 0.625 predicted there.
    const GroupHit h = EdgeHit(*this, _n0, _n1, _s, _i);
    const Vec3 lin = _i * h.im;
    AddContactVelocity(_n0, h.node[0], h.centre, lin, h.w);
    AddContactVelocity(_n1, h.node[1], h.centre, lin, h.w);
}

void KvTrussInstance::ApplyContactImpulse(uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t,
                                          const Vec3& _i) {
    const GroupHit h = FaceHit(*this, _n0, _n1, _n2, _s, _t, _i);
    const Vec3 lin = _i * h.im;
    AddContactVelocity(_n0, h.node[0], h.centre, lin, h.w);
    AddContactVelocity(_n1, h.node[1], h.centre, lin, h.w);
    AddContactVelocity(_n2, h.node[2], h.centre, lin, h.w);
}

void KvTrussInstance::AddContactVelocity(uint32_t _node, const Vec3& _p, const Vec3& _centre, const Vec3& _lin,
                                         const Vec3& _w) {
    // Rigid motion of the group at this node: w × (p - centre) plus the linear part. `_p` and
    // `_centre` must be in the same frame.
    const Vec3 v = KvMath::cross(_w, _p - _centre) + (_lin + KvXyz(velocity[_node]));
    velocity[_node] = Vec4{v.x, v.y, v.z, 0.0f};
}

void KvTrussInstance::AddRigidVelocity(uint32_t _node, const Vec3& _p, const Vec3& _centre, const Vec3& _lin,
                                       const Vec3& _w) {
    const Vec3 v = KvMath::cross(_w, _p - _centre) + (_lin + KvXyz(velocity[_node]));
    // Keeps the velocity's w, where AddContactVelocity writes zero.
    velocity[_node] = Vec4{v.x, v.y, v.z, velocity[_node].w};
}

void KvTrussInstance::ApplyImpulse(const Vec3& _impulse, uint32_t _node) {
    // A negligible impulse returns before Activate, so it does not activate the object either.
    if (_impulse.z * _impulse.z + (_impulse.x * _impulse.x + _impulse.y * _impulse.y) <= KvEpsilon) return;
    const Vec3 dv = _impulse * truss->nodeIMass[_node];
    const Vec4& v = velocity[_node];
    velocity[_node] = Vec4{v.x + dv.x, v.y + dv.y, v.z + dv.z, v.w};
    KvWorldOps::Activate(world, objectID);
}

void KvTrussInstance::ApplyImpulse(const Vec3& _impulse, const Vec3& _point, uint32_t _face) {
    if (_impulse.z * _impulse.z + (_impulse.x * _impulse.x + _impulse.y * _impulse.y) <= KvEpsilon) return;
    // Each face owns three consecutive entries: face 2 reads entries 6, 7 and 8.
    const uint32_t n[3] = {truss->faceNodes[3 * _face], truss->faceNodes[3 * _face + 1],
                           truss->faceNodes[3 * _face + 2]};
    const Vec4& t4 = GetTransform().c3;
    const Vec3 t{t4.x, t4.y, t4.z};
    // `_point` is a world position, so the nodes are moved to world space before the centre is
    // formed and `_point - c` is a true lever arm.
    const Vec3 x[3] = {Offset(n[0]) + t, Offset(n[1]) + t, Offset(n[2]) + t};
    float m, im;
    Vec3 c;
    Mat3 inertia, iinertia;
    KvMass::Mass3(x[0], x[1], x[2], Mass(n[0]), Mass(n[1]), Mass(n[2]), m, im, c, inertia, iinertia);
    const Vec3 lin = _impulse * im;
    // Here the full inverse tensor is used, and `_point` is taken as given, without projecting it
    // onto the face.
    Vec3 w = KvRigidInstance::MulT(iinertia, KvMath::cross(_point - c, _impulse));
    // A collinear face has no inverse tensor: it takes the impulse without turning.
    if (!KvFinite(w)) w = Vec3{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) AddRigidVelocity(n[k], x[k], c, lin, w);
    KvWorldOps::Activate(world, objectID);
}

} // namespace Lattix
