#pragma once

#include <cmath>

#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/trees/KvBounds.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// Small narrow-phase primitives on triangles, segments and boxes. Pure functions: no state,
// no allocation, nothing reported; degenerate input flows through the arithmetic.
class KvGeom {
public:
    // The small threshold of the narrow phase, 2^-23.
    static constexpr float Epsilon = KvEpsilon;
    // The upper bound of a parameter or weight sum that still counts as inside, 1 + 2^-23.
    static constexpr float OnePlusEpsilon = KvOnePlusEpsilon;

    // Barycentric coordinates of `_p` projected on the triangle's plane (`_u` along b - a,
    // `_v` along c - a); true inside, edges included to within Epsilon.
    static bool PointInTriangle(const Platform::Vec3& _p, const Platform::Vec3& _a, const Platform::Vec3& _b,
                                const Platform::Vec3& _c, float& _u, float& _v);

    // Parameters of the mutually closest points of the lines p0 + s (p1 - p0) and
    // q0 + t (q1 - q0); true when both lie within the segments. Parallel (or very short)
    // segments give s = t = 0 and false.
    static bool SegmentsIntersect(const Platform::Vec3& _p0, const Platform::Vec3& _p1, const Platform::Vec3& _q0,
                                  const Platform::Vec3& _q1, float& _s, float& _t);

    // True when the plane through `_p` with normal `_n` meets `_bounds` grown by `_margin`.
    static bool PlaneBoundsTest(const Platform::Vec3& _p, const Platform::Vec3& _n, const KvBounds& _bounds,
                                float _margin);

    // The closest point of triangle (a, b, c) to `_p`, a + s (b - a) + t (c - a).
    static Platform::Vec3 TriangleClosest(const Platform::Vec3& _p, const Platform::Vec3& _a, const Platform::Vec3& _b,
                                          const Platform::Vec3& _c, float& _s, float& _t);

    // The sign bit is set: -0 counts as negative.
    static bool IsNegative(float _x) { return std::signbit(_x); }
};

} // namespace Lattix
