// The sequential-impulse solver of one contact: every pass takes back each
// point's impulse, measures the approach of A's point against B's with a
// position bias, and applies a new impulse that only pushes, with Coulomb
// friction that sticks up to the static coefficient and slides at the sliding
// one. Points against a rigid-carried shape couple with the rigid instance.
#include <cmath>

#include "engine/contacts/KvContact.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvRigid.h"

namespace Lattix {

using Platform::Vec3;

namespace {

// Share of the separation that one pass turns into velocity; Bias shows it with numbers.
constexpr float BiasFactor = 0.4f;
constexpr float FloatMax = 3.4028235e38f;

// A point of a soft body: a node (kind 0), an edge point (1) or a face point (2).
struct TrussPoint {
    // Both friction and normal steps go through these four calls, so PointImpulse need not know
    // which kind of point it pushes.
    KvTrussInstance* body;
    int kind;
    // Indices and weights that the kind does not use are set to 0 and never read.
    uint32_t n0, n1, n2;
    float s, t;

    Vec3 Velocity() const {
        if (kind == 0) return body->PointVelocity(n0);
        if (kind == 1) return body->PointVelocity(n0, n1, s);
        return body->PointVelocity(n0, n1, n2, s, t);
    }
    Vec3 Position() const {
        if (kind == 0) return body->PointPosition(n0);
        if (kind == 1) return body->PointPosition(n0, n1, s);
        return body->PointPosition(n0, n1, n2, s, t);
    }
    // The speed the point gains along `_d` per unit of impulse along `_d`, which is how
    // PointImpulse uses it: it divides a speed by the sum of both sides' responses to get an
    // impulse.
    float Response(const Vec3& _d) const {
        if (kind == 0) return body->ImpulseResponse(n0, _d);
        if (kind == 1) return body->ImpulseResponse(n0, n1, s, _d);
        return body->ImpulseResponse(n0, n1, n2, s, t, _d);
    }
    void Apply(const Vec3& _i) const {
        if (kind == 0) {
            body->ApplyContactImpulse(n0, _i);
        } else if (kind == 1) {
            body->ApplyContactImpulse(n0, n1, s, _i);
        } else {
            body->ApplyContactImpulse(n0, n1, n2, s, t, _i);
        }
    }
};

TrussPoint Node(KvTrussInstance* _b, uint32_t _n0) { return {_b, 0, _n0, 0, 0, 0.0f, 0.0f}; }
TrussPoint Edge(KvTrussInstance* _b, uint32_t _n0, uint32_t _n1, float _s) { return {_b, 1, _n0, _n1, 0, _s, 0.0f}; }
TrussPoint Face(KvTrussInstance* _b, uint32_t _n0, uint32_t _n1, uint32_t _n2, float _s, float _t) {
    return {_b, 2, _n0, _n1, _n2, _s, _t};
}

// Adds a velocity along n that would close 0.4 of the separation within `_dT`. With d = -0.01 and
// `_dT` = 0.01 it adds -0.4 along n, so a resting overlap counts as approaching and gets pushed
// out. With d = +0.01 it adds +0.4, so a point still apart may approach at up to 0.4 before any
// impulse arises. `_dT` must not be zero.
Vec3 Bias(const Vec3& _vr, const Vec3& _n, float _d, float _dT) { return _vr + ((_n * _d) * (1.0f / _dT)) * BiasFactor; }

// The new impulse on A of one point from the relative velocity; `_rB` answers
// B's response (0 for a static B). Zero when the point does not approach (vn at
// or above `_limit`) or when neither side can respond at all.
template <typename ResponseB>
Vec3 PointImpulse(const Vec3& _vr, const Vec3& _n, float _f0, float _f1, float _limit, const TrussPoint& _a,
                  ResponseB&& _rB) {
    // n points from B towards A, so a negative vn means that A approaches B, bias included.
    const float vn = KvMath::dot(_n, _vr);
    // Written as a negated comparison so that a NaN speed also ends here with a zero impulse.
    if (!(vn < _limit)) return Vec3{0.0f, 0.0f, 0.0f};
    const float normalResponse = _a.Response(_n) + _rB(_n);
    // A massless node against something immovable takes no impulse at all.
    if (!(normalResponse > 0.0f)) return Vec3{0.0f, 0.0f, 0.0f};
    // With vn = -2 and a response of 0.5, lambda is -4 and A receives 4 along n.
    const float lambda = vn / normalResponse;
    Vec3 i = _n * -lambda;
    // The bias lies along n, so removing the normal part leaves the real sliding velocity and
    // friction never reacts to the position correction.
    const Vec3 vt = _vr - _n * vn;
    const float m = std::sqrt(KvMath::dot(vt, vt));
    // Without measurable sliding there is no direction to brake in, and the division by m would
    // blow up.
    if (m > KvEpsilon) {
        const Vec3 tau{vt.x / m, vt.y / m, vt.z / m};
        const float tangentResponse = _a.Response(tau) + _rB(tau);
        if (tangentResponse > 0.0f) {
            // mu starts as the impulse that stops the sliding entirely. If the static limit is
            // below it, the point slides and mu becomes the sliding limit instead. With a normal
            // impulse of 4, f0 = 0.5, f1 = 0.4, m = 3 and a tangent response of 1, stopping needs
            // 3 but sticking allows 2, so mu is 1.6.
            float mu = m / tangentResponse;
            if (-lambda * _f0 < mu) mu = -lambda * _f1;
            i = i - tau * mu;
        }
    }
    return i;
}

// Kinds 0 to 8: against another soft body's point, or a static shape (`_b` null).
template <typename T>
void SolveSoft(KvContact& _c, int32_t _at, const TrussPoint& _a, const TrussPoint* _b, float _limit, float _dT) {
    // The record is worked on as a copy and must be written back at the end, or the next pass
    // would take back an outdated impulse.
    T p = _c.Read<T>(_at);
    // p.i must be exactly what the bodies already carry from this point. Taking it back first
    // makes the new p.i the full impulse rather than an increment, so friction is limited by the
    // whole normal impulse.
    _a.Apply(-p.i);
    if (_b) _b->Apply(p.i);
    // Velocities are read only after the old impulse is gone from both sides; a static B stands
    // still.
    const Vec3 vB = _b ? _b->Velocity() : Vec3{0.0f, 0.0f, 0.0f};
    const Vec3 vr = Bias(_a.Velocity() - vB, p.n, p.d, _dT);
    auto responseB = [&](const Vec3& _d) { return _b ? _b->Response(_d) : 0.0f; };
    p.i = PointImpulse(vr, p.n, p.f0, p.f1, _limit, _a, responseB);
    // Applied at once, so the points solved after this one already see the changed velocities.
    _a.Apply(p.i);
    if (_b) _b->Apply(-p.i);
    _c.Write(_at, p);
}

// Kinds 9 to 11: B's point on the surface of a rigid-carried shape.
template <typename T>
void SolveRigid(KvContact& _c, int32_t _at, const TrussPoint& _a, float _dT) {
    T p = _c.Read<T>(_at);
    KvShapeInstance* shapeB = _c.ShapeB();
    KvRigidInstance* rigid = shapeB->GetRigid();
    const Vec3 pA = _a.Position();
    // d has the margins taken off, so they are added back to span the full gap from A's point to
    // B's surface. With d = -0.01 and margins of 0.02 and 0.03, pB lies 0.04 from pA against n.
    const Vec3 pB = pA - p.n * ((p.d + _c.ShapeA()->Margin()) + shapeB->Margin());
    const Vec3 i0 = p.i;
    _a.Apply(-i0);
    const Vec3 vA = _a.Velocity();
    // A two-way rigid takes part like a second soft body: its old impulse is returned, its
    // response counts, and it receives the opposite of the new one.
    if (rigid->rigid->type == KvRigidTwoWay) {
        rigid->ApplyImpulse(pB, i0);
        const Vec3 vr = Bias(vA - rigid->PointVelocity(pB), p.n, p.d, _dT);
        p.i = PointImpulse(vr, p.n, p.f0, p.f1, KvEpsilon, _a,
                           [&](const Vec3& _d) { return rigid->ImpulseResponse(pB, _d); });
        _a.Apply(p.i);
        rigid->ApplyImpulse(pB, -p.i);
    } else {
        // Any other rigid type only lends its surface velocity. Its response counts as 0, so A is
        // solved as if against something immovable.
        const Vec3 vr = Bias(vA - rigid->PointVelocity(pB), p.n, p.d, _dT);
        p.i = PointImpulse(vr, p.n, p.f0, p.f1, KvEpsilon, _a, [](const Vec3&) { return 0.0f; });
        _a.Apply(p.i);
        // Only the change since the previous pass is passed on to the rigid, since p.i holds the
        // full impulse each time.
        const Vec3 delta = p.i - i0;
        const float dd = KvMath::dot(delta, delta);
        // Compares the squared length; a negligible change stores nothing and the normalisation
        // below never divides by zero.
        if (dd > KvEpsilon) {
            const float length = std::sqrt(dd);
            const Vec3 u{-delta.x / length, -delta.y / length, -delta.z / length};
            const float ra = _a.Response(u);
            const float rb = rigid->ImpulseResponse(pB, u);
            // The rigid gets the opposite of the change, scaled by A's share of the joint
            // response. With ra = 3 and rb = 1 it stores three quarters of it; the more easily A
            // moves relative to the rigid, the larger the part.
            if (ra + rb > 0.0f) rigid->StoreImpulse(pB, ((-delta) * ra) / (ra + rb));
        }
    }
    _c.Write(_at, p);
}

} // namespace

// A's shape must be carried by a soft body. Each case reads the record for its nodes and weights,
// and the solve function reads it again to update the impulse.
void KvContact::Solve(float _dT) {
    KvTrussInstance* a = ShapeA()->GetTruss();
    KvShapeInstance* shapeB = ShapeB();
    // Node-against-static points first, then everything else in stream order.
    for (int32_t at = Find(KvKindNX, 0); at >= 0; at = Find(KvKindNX, Next(at))) {
        const NXPoint p = Read<NXPoint>(at);
        // The limit is 0 here, where the other kinds pass KvEpsilon.
        SolveSoft<NXPoint>(*this, at, Node(a, p.a0), nullptr, 0.0f, _dT);
    }
    // Each record follows its own header, and SizeAt gives the step to the next one. Impulses are
    // rewritten in place, so the layout stays fixed during the walk.
    for (int32_t header = 0; header + HeaderSize <= data.Length; header += HeaderSize + SizeAt(header)) {
        const int32_t at = header + HeaderSize;
        switch (KindAt(header)) {
        case KvKindNN: {
            const NNPoint p = Read<NNPoint>(at);
            const TrussPoint b = Node(shapeB->GetTruss(), p.b0);
            SolveSoft<NNPoint>(*this, at, Node(a, p.a0), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindNE: {
            const NEPoint p = Read<NEPoint>(at);
            const TrussPoint b = Edge(shapeB->GetTruss(), p.b0, p.b1, p.s);
            SolveSoft<NEPoint>(*this, at, Node(a, p.a0), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindEN: {
            const ENPoint p = Read<ENPoint>(at);
            const TrussPoint b = Node(shapeB->GetTruss(), p.b0);
            SolveSoft<ENPoint>(*this, at, Edge(a, p.a0, p.a1, p.s), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindEE: {
            const EEPoint p = Read<EEPoint>(at);
            // An edge pair has one weight per side: s belongs to A's edge and t to B's.
            const TrussPoint b = Edge(shapeB->GetTruss(), p.b0, p.b1, p.t);
            SolveSoft<EEPoint>(*this, at, Edge(a, p.a0, p.a1, p.s), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindNF: {
            const NFPoint p = Read<NFPoint>(at);
            // Here s and t place the point on B's face; in the mirrored FN case they belong to
            // A's.
            const TrussPoint b = Face(shapeB->GetTruss(), p.b0, p.b1, p.b2, p.s, p.t);
            SolveSoft<NFPoint>(*this, at, Node(a, p.a0), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindFN: {
            const FNPoint p = Read<FNPoint>(at);
            const TrussPoint b = Node(shapeB->GetTruss(), p.b0);
            SolveSoft<FNPoint>(*this, at, Face(a, p.a0, p.a1, p.a2, p.s, p.t), &b, KvEpsilon, _dT);
            break;
        }
        case KvKindEX: {
            const EXPoint p = Read<EXPoint>(at);
            SolveSoft<EXPoint>(*this, at, Edge(a, p.a0, p.a1, p.s), nullptr, KvEpsilon, _dT);
            break;
        }
        case KvKindFX: {
            const FXPoint p = Read<FXPoint>(at);
            SolveSoft<FXPoint>(*this, at, Face(a, p.a0, p.a1, p.a2, p.s, p.t), nullptr, KvEpsilon, _dT);
            break;
        }
        // The rigid kinds share the record layouts of the static kinds; only the solve function
        // differs.
        case KvKindNXRigid: {
            const NXPoint p = Read<NXPoint>(at);
            SolveRigid<NXPoint>(*this, at, Node(a, p.a0), _dT);
            break;
        }
        case KvKindEXRigid: {
            const EXPoint p = Read<EXPoint>(at);
            SolveRigid<EXPoint>(*this, at, Edge(a, p.a0, p.a1, p.s), _dT);
            break;
        }
        case KvKindFXRigid: {
            const FXPoint p = Read<FXPoint>(at);
            SolveRigid<FXPoint>(*this, at, Face(a, p.a0, p.a1, p.a2, p.s, p.t), _dT);
            break;
        }
        default: break; // kind 6 was solved first
        }
    }
    // Must come last, as it reads the impulses and velocities that this pass leaves behind.
    ComputeAverage();
}

namespace {

// A's point and, for the soft-soft kinds, B's, of one record.
struct RecordPoints {
    TrussPoint a;
    bool soft;
    // Empty, with a null body, when `soft` is false, so it may only be evaluated after checking
    // that flag.
    TrussPoint b;
};

// Adds one record to the running sums, but only if its impulse pushes along n by more than
// KvEpsilon; points that are merely near do not dilute the averages.
template <typename T>
void Accumulate(const KvContact& _c, int32_t _at, const RecordPoints& _r, int32_t& _count, Vec3& _position,
                Vec3& _normal, Vec3& _velocity, Vec3& _impulse, float& _minimum) {
    const T p = _c.Read<T>(_at);
    if (!(KvMath::dot(p.i, p.n) > KvEpsilon)) return;
    ++_count;
    const Vec3 pa = _r.a.Position();
    const Vec3 va = _r.a.Velocity();
    if (_r.soft) {
        // Between two soft bodies the contact lies midway between both points.
        _position += (pa + _r.b.Position()) * 0.5f;
        _velocity += va - _r.b.Velocity();
    } else {
        // Without a soft B, the point is A's own moved by d against n; with d = -0.01 that is 0.01
        // along n.
        _position += pa - p.n * p.d;
        _velocity += va;
    }
    _normal += p.n;
    _impulse += p.i;
    if (p.d <= _minimum) _minimum = p.d;
}

} // namespace

// Sums up the pushing points in one walk over the stream, then turns the sums into the contact's
// summary fields.
void KvContact::ComputeAverage() {
    KvTrussInstance* a = ShapeA()->GetTruss();
    KvTrussInstance* b = nullptr;
    int32_t count = 0;
    Vec3 positionSum{0.0f, 0.0f, 0.0f}, normalSum{0.0f, 0.0f, 0.0f}, velocitySum{0.0f, 0.0f, 0.0f},
        impulseSum{0.0f, 0.0f, 0.0f};
    float minimum = FloatMax;
    for (int32_t header = 0; header + HeaderSize <= data.Length; header += HeaderSize + SizeAt(header)) {
        const int32_t at = header + HeaderSize;
        const int16_t kind = KindAt(header);
        // Fetched only once a soft-soft record turns up, since B's shape need not belong to a soft
        // body. The test relies on those kinds being numbered 0 to 5.
        if (kind <= KvKindFN && !b) b = ShapeB()->GetTruss();
        // The first argument serves only to carry the record type; Accumulate reads the record
        // itself.
        auto sum = [&](auto _tag, const RecordPoints& _r) {
            using T = decltype(_tag);
            Accumulate<T>(*this, at, _r, count, positionSum, normalSum, velocitySum, impulseSum, minimum);
        };
        switch (kind) {
        case KvKindNN: {
            const NNPoint p = Read<NNPoint>(at);
            sum(p, {Node(a, p.a0), true, Node(b, p.b0)});
            break;
        }
        case KvKindNE: {
            const NEPoint p = Read<NEPoint>(at);
            sum(p, {Node(a, p.a0), true, Edge(b, p.b0, p.b1, p.s)});
            break;
        }
        case KvKindEN: {
            const ENPoint p = Read<ENPoint>(at);
            sum(p, {Edge(a, p.a0, p.a1, p.s), true, Node(b, p.b0)});
            break;
        }
        case KvKindEE: {
            const EEPoint p = Read<EEPoint>(at);
            sum(p, {Edge(a, p.a0, p.a1, p.s), true, Edge(b, p.b0, p.b1, p.t)});
            break;
        }
        case KvKindNF: {
            const NFPoint p = Read<NFPoint>(at);
            sum(p, {Node(a, p.a0), true, Face(b, p.b0, p.b1, p.b2, p.s, p.t)});
            break;
        }
        case KvKindFN: {
            const FNPoint p = Read<FNPoint>(at);
            sum(p, {Face(a, p.a0, p.a1, p.a2, p.s, p.t), true, Node(b, p.b0)});
            break;
        }
        case KvKindNX:
        case KvKindNXRigid: {
            const NXPoint p = Read<NXPoint>(at);
            sum(p, {Node(a, p.a0), false, {}});
            break;
        }
        case KvKindEX:
        case KvKindEXRigid: {
            const EXPoint p = Read<EXPoint>(at);
            sum(p, {Edge(a, p.a0, p.a1, p.s), false, {}});
            break;
        }
        case KvKindFX:
        case KvKindFXRigid: {
            const FXPoint p = Read<FXPoint>(at);
            sum(p, {Face(a, p.a0, p.a1, p.a2, p.s, p.t), false, {}});
            break;
        }
        default: break;
        }
    }
    pushing = count;
    // With no point that pushed there is nothing to average: a zero summary and
    // a contact reported as empty, rather than NaN positions and normals.
    if (count == 0) {
        position = normal = velocity = impulse = Vec3{0.0f, 0.0f, 0.0f};
        distance = 0.0f;
        return;
    }
    const float n = float(count);
    position = Vec3{positionSum.x / n, positionSum.y / n, positionSum.z / n};
    velocity = Vec3{velocitySum.x / n, velocitySum.y / n, velocitySum.z / n};
    // The impulse stays a total over the points, while position and velocity are means.
    impulse = impulseSum;
    // Scaling the sum to unit length gives the mean direction, so no division by the count is
    // needed.
    normal = normalSum * (1.0f / std::sqrt(KvMath::dot(normalSum, normalSum)));
    // The smallest separation, hence the deepest point: of -0.02 and 0.01 it keeps -0.02.
    distance = minimum;
}

} // namespace Lattix
