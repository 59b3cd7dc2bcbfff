/*
 * Checks the geometric helpers of KvGeom: point in triangle, crossing segments, a plane against a
 * grown box, the sign-bit test and the closest point on a triangle. Tables pair inputs with
 * answers worked by hand, and the closest-point helper is also compared with a double-precision
 * reference over a grid. Results that come back through reference parameters are often preloaded
 * with values the right answer cannot take, so an output left unwritten shows up. Where a number
 * follows directly from the reciprocal estimate, the comparison is exact; elsewhere a tolerance
 * absorbs rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/collision/KvGeom.h"
#include "engine/math/KvMath.h"

using namespace Lattix;
using Platform::Vec3;

namespace {
constexpr float Eps = 0x1p-23f;
} // namespace

TEST(KvGeomPointInTriangle, WeightsUseTheBareEstimate) {
    // rcp_est(1) = 0.998046875, so the weights of the centre of the hypotenuse are 0.499...
    // and a point just outside it is still accepted.
    float u = 0.0f;
    float v = 0.0f;
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    // The height over the triangle's plane plays no part, because the edges have no z component: z
    // is 0.7 here and -3 below. Each weight is 0.5 x 0.998046875 = 0.4990234375, which is exactly
    // representable, hence the exact comparison.
    EXPECT_TRUE(KvGeom::PointInTriangle({0.5f, 0.5f, 0.7f}, a, b, c, u, v));
    EXPECT_EQ(u, 0.4990234375f);
    EXPECT_EQ(v, 0.4990234375f);
    // 0.5005 x 0.998046875 is about 0.49952, so the two weights sum to about 0.99904 and stay
    // under 1. At 0.51 the sum is about 1.018, beyond what the low estimate can hide.
    EXPECT_TRUE(KvGeom::PointInTriangle({0.5005f, 0.5005f, -3.0f}, a, b, c, u, v));
    EXPECT_FALSE(KvGeom::PointInTriangle({0.51f, 0.51f, 0.0f}, a, b, c, u, v));
}

struct InsideCase {
    Vec3 p;
    bool inside;
};

class KvGeomPointInTriangleEdges : public ::testing::TestWithParam<InsideCase> {};

// Points on an edge count as inside: weights down to -2^-23 are accepted.
TEST_P(KvGeomPointInTriangleEdges, AcceptsEdgesWithinEpsilon) {
    // No point in the table has a weight near 7, so finding 7 afterwards would mean the output was
    // not written.
    float u = 7.0f;
    float v = 7.0f;
    EXPECT_EQ(KvGeom::PointInTriangle(GetParam().p, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u, v), GetParam().inside);
    EXPECT_NE(u, 7.0f); // both outputs are written whatever the answer
    EXPECT_NE(v, 7.0f);
}

// The limit 2^-23 is about 1.19e-7, so a coordinate of -1e-7 passes and -2e-7 fails, tried on both
// weights. The last row has two positive weights and fails only because their sum is above 1.
INSTANTIATE_TEST_SUITE_P(Table, KvGeomPointInTriangleEdges,
                         ::testing::Values(InsideCase{{0.25f, 0.25f, 1.0f}, true}, InsideCase{{0.0f, 0.5f, 0.0f}, true},
                                           InsideCase{{0.5f, 0.0f, 0.0f}, true}, InsideCase{{-1e-7f, 0.5f, 0.0f}, true},
                                           InsideCase{{0.5f, -1e-7f, 0.0f}, true},
                                           InsideCase{{-2e-7f, 0.5f, 0.0f}, false},
                                           InsideCase{{0.3f, -2e-7f, 0.0f}, false},
                                           InsideCase{{2.0f, 0.2f, 0.0f}, false}));

TEST(KvGeomSegmentsIntersect, CrossingSegments) {
    float s = 0.0f;
    float t = 0.0f;
    // The segments are 1 apart in z and still count as intersecting: what matters is that the
    // closest points of the two lines fall within both segments. The crossing is at x = 0, halfway
    // along the first, and at y = 0, a quarter of the way from -1 to 3.
    EXPECT_TRUE(KvGeom::SegmentsIntersect({-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 3, 1}, s, t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // The closest points lie beyond the end of the first segment.
    EXPECT_FALSE(KvGeom::SegmentsIntersect({-1, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, s, t));
    // The parameters are not clamped when the answer is false: x = 3 on a segment from -1 to 1
    // gives (3 + 1) / 2 = 2.
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Meeting at an end point is inside.
    EXPECT_TRUE(KvGeom::SegmentsIntersect({0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0}, s, t));
    EXPECT_FLOAT_EQ(s, 1.0f);
}

TEST(KvGeomSegmentsIntersect, ParallelAndShortSegmentsWriteZeros) {
    float s = 5.0f;
    float t = 5.0f;
    // The directions are (1, 0, 0) and (2, 0, 0), so the determinant is 1 x 4 - 2 x 2 = 0 and
    // there is no unique closest pair to report.
    EXPECT_FALSE(KvGeom::SegmentsIntersect({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, s, t));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
    // Crossing but so short that the determinant is below 2^-23: treated as parallel.
    s = t = 5.0f;
    // Both segments are 1e-3 long and perpendicular, so the determinant is 1e-6 x 1e-6 = 1e-12.
    // The threshold is absolute, so the outcome depends on the segments' lengths as well as on
    // their angle.
    EXPECT_FALSE(KvGeom::SegmentsIntersect({-5e-4f, 0, 0}, {5e-4f, 0, 0}, {0, -5e-4f, 0}, {0, 5e-4f, 0}, s, t));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
}

struct PlaneCase {
    Vec3 p, n;
    float margin;
    bool meets;
};

class KvGeomPlaneBounds : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(KvGeomPlaneBounds, PlaneMeetsGrownBox) {
    const PlaneCase& c = GetParam();
    // The box spans -1 to 1 on each axis, so a margin m makes it span -(1 + m) to 1 + m.
    const KvBounds box(-1, -1, -1, 0, 1, 1, 1, 0);
    EXPECT_EQ(KvGeom::PlaneBoundsTest(c.p, c.n, box, c.margin), c.meets);
}

// The margin moves the box's faces, so a diagonal plane is met at a grown corner: at 1.4 the
// corner (2.4, -2.4) reaches only 4.8 of the needed 5. The normal need not have unit length, and
// reversing it leaves the answer as it was.
INSTANTIATE_TEST_SUITE_P(Table, KvGeomPlaneBounds,
                         ::testing::Values(PlaneCase{{0, 0, 0}, {0, 0, 1}, 0.0f, true},
                                           PlaneCase{{0, 0, 1}, {0, 0, 1}, 0.0f, true}, // touches the top face
                                           PlaneCase{{0, 0, 2}, {0, 0, 1}, 0.5f, false},
                                           PlaneCase{{0, 0, 2}, {0, 0, -1}, 1.0f, true},
                                           PlaneCase{{0, 0, -2}, {0, 0, 1}, 1.5f, true},
                                           // x - y = 5 reaches the corner (2.5, -2.5) exactly at margin 1.5
                                           PlaneCase{{5, 0, 0}, {1, -1, 0}, 1.5f, true},
                                           PlaneCase{{5, 0, 0}, {1, -1, 0}, 1.4f, false},
                                           PlaneCase{{5, 0, 0}, {-1, 1, 0}, 1.4f, false}));

TEST(KvGeom, IsNegativeReadsTheSignBit) {
    // An ordinary comparison with zero would be false for -0 and for NaN; reading the bit answers
    // true for both when it is set.
    EXPECT_TRUE(KvGeom::IsNegative(-0.0f));
    EXPECT_FALSE(KvGeom::IsNegative(0.0f));
    EXPECT_TRUE(KvGeom::IsNegative(-1e-30f));
    EXPECT_TRUE(KvGeom::IsNegative(-std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(KvGeom::IsNegative(std::numeric_limits<float>::infinity()));
}

struct ClosestCase {
    Vec3 p;
    float s, t;
};

class KvGeomTriangleClosest : public ::testing::TestWithParam<ClosestCase> {};

// One point in each of the seven regions (and both branches of the corner regions).
TEST_P(KvGeomTriangleClosest, RegionGivesParameters) {
    const ClosestCase& c = GetParam();
    // Both legs are 2 long and start at the origin, so the point for (s, t) is simply (2s, 2t, 0),
    // which the checks below rely on.
    const Vec3 a{0, 0, 0}, b{2, 0, 0}, cc{0, 2, 0};
    float s = -1.0f;
    float t = -1.0f;
    const Vec3 q = KvGeom::TriangleClosest(c.p, a, b, cc, s, t);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(t, c.t);
    EXPECT_FLOAT_EQ(q.x, 2.0f * c.s);
    EXPECT_FLOAT_EQ(q.y, 2.0f * c.t);
    EXPECT_EQ(q.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, KvGeomTriangleClosest,
                         ::testing::Values(ClosestCase{{0.5f, 0.5f, 1.0f}, 0.25f, 0.25f}, // interior
                                           ClosestCase{{-1, -1, 0}, 0.0f, 0.0f},          // corner a
                                           ClosestCase{{-1, -0.5f, 0}, 0.0f, 0.0f},       // corner a, s < 0 side
                                           ClosestCase{{-0.5f, -1, 0}, 0.0f, 0.0f},       // corner a, t < 0 side
                                           ClosestCase{{3, -1, 0}, 1.0f, 0.0f},           // corner b
                                           ClosestCase{{3, 0.5f, 0}, 1.0f, 0.0f},         // corner b, past bc
                                           ClosestCase{{-1, 3, 0}, 0.0f, 1.0f},           // corner c
                                           ClosestCase{{0.5f, 3, 0}, 0.0f, 1.0f},         // corner c, past bc
                                           ClosestCase{{1, -1, 0}, 0.5f, 0.0f},           // edge ab
                                           ClosestCase{{-1, 1, 0}, 0.0f, 0.5f},           // edge ac
                                           ClosestCase{{2, 2, 5}, 0.5f, 0.5f},            // edge bc
                                           ClosestCase{{2.5f, 1.5f, 0}, 0.75f, 0.25f}));  // edge bc

// Against an answer worked in double precision: the nearer of the plane projection (when it
// falls inside) and the closest points of the three edges.
TEST(KvGeomTriangleClosest, MatchesReferenceOverAGrid) {
    struct D {
        double x, y, z;
    };
    auto sub = [](D _a, D _b) { return D{_a.x - _b.x, _a.y - _b.y, _a.z - _b.z}; };
    auto dot = [](D _a, D _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z; };
    // Returns the squared distance from a point to a segment. The clamp turns positions before or
    // past the segment into its end points.
    auto segment = [&](D _p, D _a, D _b) {
        const D e = sub(_b, _a);
        const double k = std::clamp(dot(sub(_p, _a), e) / dot(e, e), 0.0, 1.0);
        const D q{_a.x + e.x * k, _a.y + e.y * k, _a.z + e.z * k};
        return dot(sub(_p, q), sub(_p, q));
    };
    const Vec3 a{0.3f, -0.2f, 0.1f}, b{2.1f, 0.4f, -0.3f}, c{0.5f, 1.7f, 0.6f};
    const D da{a.x, a.y, a.z}, db{b.x, b.y, b.z}, dc{c.x, c.y, c.z};
    const D e0 = sub(db, da), e1 = sub(dc, da);
    const double a00 = dot(e0, e0), a01 = dot(e0, e1), a11 = dot(e1, e1), det = a00 * a11 - a01 * a01;
    for (float x = -2.0f; x <= 4.0f; x += 0.23f) {
        for (float y = -2.0f; y <= 4.0f; y += 0.29f) {
            for (float z = -1.0f; z <= 1.0f; z += 0.5f) {
                const D p{x, y, z};
                double best = std::min({segment(p, da, db), segment(p, db, dc), segment(p, dc, da)});
                const D r = sub(p, da);
                // Cramer's rule on the 2 x 2 system of edge dot products gives the plane
                // projection's weights along e0 and e1.
                const double s0 = (a11 * dot(r, e0) - a01 * dot(r, e1)) / det;
                const double t0 = (a00 * dot(r, e1) - a01 * dot(r, e0)) / det;
                // A projection inside the triangle is at least as near as any edge point, so it
                // replaces the edge result without a comparison.
                if (s0 >= 0 && t0 >= 0 && s0 + t0 <= 1) {
                    const D q{da.x + e0.x * s0 + e1.x * t0, da.y + e0.y * s0 + e1.y * t0, da.z + e0.z * s0 + e1.z * t0};
                    best = dot(sub(p, q), sub(p, q));
                }
                float s = 0.0f;
                float t = 0.0f;
                const Vec3 q = KvGeom::TriangleClosest({x, y, z}, a, b, c, s, t);
                EXPECT_GE(s, 0.0f);
                EXPECT_GE(t, 0.0f);
                EXPECT_LE(s + t, 1.0f + 1e-6f);
                const D dq{q.x, q.y, q.z};
                // Measures the distance to the returned point itself, and takes roots so that the
                // tolerance is in units of length.
                EXPECT_NEAR(std::sqrt(dot(sub(p, dq), sub(p, dq))), std::sqrt(best), 1e-5) << x << " " << y << " " << z;
            }
        }
    }
}
