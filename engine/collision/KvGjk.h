#pragma once

#include <cstdint>

#include "engine/collision/IKvSupport.h"
#include "engine/collision/KvConvexSupport.h"
#include "engine/collision/KvEpa.h"
#include "engine/collision/KvFaceSupport.h"
#include "engine/collision/KvGeom.h"
#include "engine/collision/KvGjkPoint.h"
#include "engine/math/KvVec.h"
#include "engine/containers/KvHandle.h"
#include "engine/math/KvMath.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// Closest features of two convex point sets: the Gilbert-Johnson-Keerthi distance algorithm
// with full Voronoi-region simplex solvers, handing over to the expanding polytope when the
// sets overlap. The record is the simplex and the result; it lives for one query.
class KvGjk {
public:
    using Point = KvGjkPoint;

    static constexpr uint32_t MaxIterations = 100;
    // |v|^2 at or below this after a solve: the simplex reached the origin, the sets touch.
    static constexpr float TouchLengthSquared = 0x1p-46f;
    // What Distance answers when a support mapping names no vertex (an empty point set, or
    // one whose dot products are all NaN): no contact, with n = 0.
    static constexpr float NoContact = KvMath::SIMD_MAX.x;

    Point b; // the newest point
    Point c;
    Point d;
    Platform::Vec3 v; // search direction while running; afterwards the unit vector from B towards A
    uint32_t n;       // valid points, filled b, c, d in that order

    // Signed distance between the sets: positive apart, 0 touching, minus the penetration
    // depth overlapping; closest point of A minus closest point of B = distance * v. `_guess`
    // is the first search direction.
    template <IKvSupport TA, IKvSupport TB>
    float Distance(const TA& _supportA, const TB& _supportB, const Platform::Vec3& _guess);

    // The distinct vertex indices of shape A (`_which` = 0) or B (any other value) in the
    // simplex with their weights, in `_idx[0..2]` and `_w[0..2]`; returns 1 (vertex),
    // 2 (edge), 3 (face), or 0 when there is no simplex.
    uint32_t GetFeature(uint32_t _which, uint32_t* _idx, float* _w) const;

    // Adds `_a` to the simplex and reduces it to the feature nearest the origin; true when
    // the origin is enclosed (only a full simplex can enclose it).
    bool Solve(const Point& _a);
    bool Solve2(const Point& _a);
    bool Solve3(const Point& _a);
    bool Solve4(const Point& _a);

    // Resets the simplex to the single point `_p`.
    void Vertex(const Point& _p);

    // (p x e) x e: perpendicular to e, from the line through p towards the origin, of length
    // |e|^2 times the line's distance from the origin.
    static Platform::Vec3 EdgeDirection(const Platform::Vec3& _p, const Platform::Vec3& _e) {
        return KvMath::cross(KvMath::cross(_p, _e), _e);
    }

    // Barycentric weights of the origin's projection on the triangle of slots (d, c, b).
    void Reweight();

    // Points are the same when both vertex indices are; positions are not compared.
    static bool Same(const Point& _x, const Point& _y) { return _x.a == _y.a && _x.b == _y.b; }

private:
    // The plane of triangle (x0, x1, x2): its normal, the bare reciprocal estimate of |normal|^2,
    // and the weight numerators of the three corners for the origin's projection.
    struct Triangle {
        Platform::Vec3 normal;
        float k;
        float w0, w1, w2;
    };

    static Triangle Weigh(const Platform::Vec3& _x0, const Platform::Vec3& _x1, const Platform::Vec3& _x2);

    void SetVertex(const Point& _x);
    // Edge x-y, given dxy = (y - x).(-x) and dyx = (x - y).(-y).
    void SetEdge(const Point& _x, const Point& _y, float _dxy, float _dyx);
    void SetFace(const Point& _x0, float _s0, const Point& _x1, float _s1, const Point& _x2, float _s2,
                 const Platform::Vec3& _v);

    float NoContactResult() {
        n = 0;
        v = Platform::Vec3{0.0f, 0.0f, 0.0f};
        return NoContact;
    }
};

template <IKvSupport TA, IKvSupport TB>
float KvGjk::Distance(const TA& _supportA, const TB& _supportB, const Platform::Vec3& _guess) {
    using Platform::Vec3;

    uint32_t iA = _supportA.Support(_guess);
    uint32_t iB = _supportB.Support((-_guess));
    if (iA == KvNone || iB == KvNone) return NoContactResult();
    b = Point{(_supportA.Vertex(iA) - _supportB.Vertex(iB)), 1.0f, iA, iB};
    v = KvMath::dot(b.p, b.p) > KvGeom::Epsilon ? (-b.p) : _guess;
    n = 1;

    for (uint32_t iteration = 0; iteration < MaxIterations; ++iteration) {
        const Vec3 dir = v;
        iA = _supportA.Support(dir);
        iB = _supportB.Support((-dir));
        if (iA == KvNone || iB == KvNone) return NoContactResult();
        const Point w{(_supportA.Vertex(iA) - _supportB.Vertex(iB)), 0.0f, iA, iB};
        if (Same(w, b) || (n > 1 && Same(w, c)) || (n > 2 && Same(w, d))) break;
        if (KvMath::dot((w.p - b.p), v) <= KvGeom::Epsilon) break; // no progress
        if (Solve(w)) {
            // Overlap: expand the enclosing tetrahedron to the face nearest the surface.
            KvEpa epa{};
            if (!epa.Search(_supportA, _supportB, w, b, c, d)) return NoContactResult();
            const KvEpa::Face& face = epa.face;
            b = epa.pointData[epa.edgeData[face.e0].p0];
            c = epa.pointData[epa.edgeData[face.e1].p0];
            d = epa.pointData[epa.edgeData[face.e2].p0];
            n = 3;
            Reweight();
            v = ((-face.n) * KvMath::rsqrt_est(KvMath::dot(face.n, face.n)));
            return face.d;
        }
        if (KvMath::dot(v, v) <= TouchLengthSquared) {
            v = ((-dir) * KvMath::rsqrt_est(KvMath::dot(dir, dir)));
            return 0.0f;
        }
    }

    Vec3 closest = b.p;
    if (n == 2) {
        closest = ((b.p * b.s) + (c.p * c.s));
    } else if (n == 3) {
        closest = (((b.p * b.s) + (c.p * c.s)) + (d.p * d.s));
    }
    const float dist = KvMath::sqrt(KvMath::dot(closest, closest));
    if (dist > KvGeom::Epsilon) v = (closest * KvMath::rcp(dist));
    return dist;
}

// The pairs contact generation uses are compiled once, in the core.
extern template float KvGjk::Distance<KvFaceSupport, KvConvexSupport>(const KvFaceSupport&, const KvConvexSupport&,
                                                                      const Platform::Vec3&);
extern template float KvGjk::Distance<KvFaceSupport, KvFaceSupport>(const KvFaceSupport&, const KvFaceSupport&,
                                                                    const Platform::Vec3&);

} // namespace Lattix
