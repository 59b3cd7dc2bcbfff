/*
 * Answers each query in closed form: the triangle and line queries solve a two-by-two system of
 * edge dot products, and the plane test compares the signs of two dot products. The functions
 * neither call each other nor share data, so they can run in any order. Parameters returned by
 * reference are written on both outcomes, so a false answer overwrites the caller's values too.
 */
#include "engine/collision/KvGeom.h"

#include "engine/math/KvVec.h"

namespace Lattix {

using Platform::Vec3;

bool KvGeom::PointInTriangle(const Vec3& _p, const Vec3& _a, const Vec3& _b, const Vec3& _c, float& _u, float& _v) {
    // The normal enters the projection twice, so its sign cancels and the order of the cross
    // product does not matter.
    const Vec3 n = KvMath::cross((_c - _a), (_b - _a));
    const float h = KvMath::dot((_p - _a), n);
    const Vec3 projected = (_p - ((n * h) * KvMath::rcp(KvMath::dot(n, n))));
    const Vec3 e0 = (_b - _a);
    const Vec3 e1 = (_c - _a);
    const Vec3 q = (projected - _a);
    const float m = KvMath::dot(e0, e0);
    const float o = KvMath::dot(e1, e1);
    const float r = KvMath::dot(e0, e1);
    // Cramer's rule on the dot products of e0 and e1. With a = (0,0,0), b = (2,0,0), c = (0,2,0)
    // and p = (1,0.5,3), q is (1,0.5,0) and k about 1/16, giving u = 0.5 and v = 0.25, which is
    // inside.
    const float k = KvMath::rcp_est(m * o - r * r);
    const float e0q = KvMath::dot(e0, q);
    const float e1q = KvMath::dot(e1, q);
    _v = k * (m * e1q - r * e0q);
    _u = k * (o * e0q - r * e1q);
    return _u > -Epsilon && _v > -Epsilon && _u + _v < OnePlusEpsilon;
}

bool KvGeom::SegmentsIntersect(const Vec3& _p0, const Vec3& _p1, const Vec3& _q0, const Vec3& _q1, float& _s,
                               float& _t) {
    const Vec3 d1 = (_p1 - _p0);
    const Vec3 d2 = (_q1 - _q0);
    const float e = KvMath::dot(d1, d1);
    const float g = KvMath::dot(d2, d2);
    const float h = KvMath::dot(d1, d2);
    const float den = e * g - h * h;
    // den is |d1|^2 |d2|^2 sin^2 of the angle between the lines, so this cut-off depends on length
    // as well as angle.
    if (den < Epsilon) {
        _s = 0.0f;
        _t = 0.0f;
        return false;
    }
    const Vec3 r = (_p0 - _q0);
    const float f = KvMath::dot(r, d2);
    const float k = KvMath::dot(d1, r);
    const float i = KvMath::rcp(den);
    _s = (h * f - k * g) * i;
    _t = (e * f - k * h) * i;
    // Only the parameters are tested, not the gap between the lines, so skew segments that pass
    // over each other also give true.
    return _s > -Epsilon && _s < OnePlusEpsilon && _t > -Epsilon && _t < OnePlusEpsilon;
}

bool KvGeom::PlaneBoundsTest(const Vec3& _p, const Vec3& _n, const KvBounds& _bounds, float _margin) {
    const float lowMin[3] = {_bounds.min.x - _margin, _bounds.min.y - _margin, _bounds.min.z - _margin};
    const float highMax[3] = {_bounds.max.x + _margin, _bounds.max.y + _margin, _bounds.max.z + _margin};
    const float n[3] = {_n.x, _n.y, _n.z};
    float low[3];
    float high[3];
    // The corners farthest behind and ahead of the plane along its normal.
    for (int i = 0; i < 3; ++i) {
        // For n = (0,-1,0), low takes the greatest y, which gives the smallest dot product.
        low[i] = IsNegative(n[i]) ? highMax[i] : lowMin[i];
        high[i] = IsNegative(n[i]) ? lowMin[i] : highMax[i];
    }
    const float below = KvMath::dot(_n, (Vec3{low[0], low[1], low[2]} - _p));
    const float above = KvMath::dot(_n, (Vec3{high[0], high[1], high[2]} - _p));
    return below <= 0.0f && above >= 0.0f;
}

Vec3 KvGeom::TriangleClosest(const Vec3& _p, const Vec3& _a, const Vec3& _b, const Vec3& _c, float& _s, float& _t) {
    // The seven regions of the triangle's plane: interior, three edges, three corners.
    const Vec3 e0 = (_b - _a);
    const Vec3 e1 = (_c - _a);
    const Vec3 d = (_a - _p);
    const float a00 = KvMath::dot(e0, e0);
    const float a01 = KvMath::dot(e0, e1);
    const float a11 = KvMath::dot(e1, e1);
    const float b0 = KvMath::dot(d, e0);
    const float b1 = KvMath::dot(d, e1);
    // Not negative in exact arithmetic; fabs covers rounding on thin triangles. s and t stay
    // scaled by det until the interior case divides, so the region tests need no division.
    const float det = std::fabs(a00 * a11 - a01 * a01);
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    const float denom = (a11 + a00) - 2.0f * a01;

    if (s + t <= det) {
        if (s < 0.0f) {
            if (b0 >= 0.0f || t >= 0.0f) {
                s = 0.0f;
                t = b1 >= 0.0f ? 0.0f : (a11 > -b1 ? -b1 / a11 : 1.0f);
            } else {
                t = 0.0f;
                s = a00 <= -b0 ? 1.0f : -b0 / a00;
            }
        } else if (t >= 0.0f) {
            const float inv = 1.0f / det;
            s = s * inv;
            t = t * inv;
        } else {
            t = 0.0f;
            s = b0 >= 0.0f ? 0.0f : (a00 > -b0 ? -b0 / a00 : 1.0f);
        }
    } else if (s >= 0.0f) {
        if (t >= 0.0f) {
            // For p = (1,1,0), a = (0,0,0), b = (1,0,0), c = (0,1,0), s = t = det = 1 leads here
            // with u = 1 and denom = 2, so the closest point is (0.5,0.5,0).
            const float u = ((a11 + b1) - a01) - b0;
            if (u <= 0.0f) {
                s = 0.0f;
                t = 1.0f;
            } else if (u < denom) {
                s = u / denom;
                t = 1.0f - s;
            } else {
                s = 1.0f;
                t = 0.0f;
            }
        } else if (a00 + b0 <= a01 + b1) {
            t = 0.0f;
            s = a00 + b0 <= 0.0f ? 1.0f : (b0 < 0.0f ? -b0 / a00 : 0.0f);
        } else {
            const float u = (a00 + b0) - (a01 + b1);
            if (denom > u) {
                t = u / denom;
                s = 1.0f - t;
            } else {
                s = 0.0f;
                t = 1.0f;
            }
        }
    } else if (a11 + b1 > b0 + a01) {
        const float u = (a11 + b1) - (b0 + a01);
        if (denom > u) {
            s = u / denom;
            t = 1.0f - s;
        } else {
            s = 1.0f;
            t = 0.0f;
        }
    } else {
        s = 0.0f;
        t = a11 + b1 <= 0.0f ? 1.0f : (b1 >= 0.0f ? 0.0f : -b1 / a11);
    }

    _s = s;
    _t = t;
    return ((_a + (e0 * s)) + (e1 * t));
}

} // namespace Lattix
