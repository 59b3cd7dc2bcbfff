/*
 * Tests the distance query between two convex sets, from whole queries down to single simplex
 * steps. Distance asks both support mappings for vertices, feeds their differences to Solve, and
 * leaves its outcome in the simplex slots b, c and d, the count n and the direction v; GetFeature
 * then reads those slots, so it has to follow a query or a simplex set by hand. A positive result
 * is a gap, a negative one is a penetration depth obtained from the polytope, and NoContact marks
 * a set that named no vertex. The first tests cover separated, touching and overlapping sets, and
 * the later ones set up a simplex directly to check Solve, its helpers and GetFeature.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "CollisionTestKit.h"
#include "engine/collision/KvGjk.h"
#include "engine/math/KvMath.h"

using namespace Lattix;
using namespace CollisionTestKit;

namespace {

using Tri = std::array<Vec3, 3>;

// The difference of two centroids serves as the starting guess in the table of separated
// triangles.
Vec3 Centroid(const Tri& _t) { return Mul(Add(Add(_t[0], _t[1]), _t[2]), 1.0f / 3.0f); }

// The closest point of one side: its feature's corners by weight.
Vec3 FeaturePoint(const KvGjk& _gjk, uint32_t _which, const std::vector<Vec3>& _corners, uint32_t* _count = nullptr) {
    // Three entries suffice because a feature is at most a face.
    uint32_t idx[3];
    float w[3];
    const uint32_t count = _gjk.GetFeature(_which, idx, w);
    if (_count) *_count = count;
    Vec3 p{0, 0, 0};
    // The indices refer to the corners in the order they were given to the support mapping, so the
    // caller must pass the same order. The weights are not rescaled to sum to 1, so their estimate
    // error carries over into the point.
    for (uint32_t i = 0; i < count; ++i) p = Add(p, Mul(_corners[idx[i]], w[i]));
    return p;
}

// Slot order depends on the order in which the query found its points, so the indices are sorted
// before they are compared with a table entry.
std::vector<uint32_t> FeatureIndices(const KvGjk& _gjk, uint32_t _which) {
    uint32_t idx[3];
    float w[3];
    const uint32_t count = _gjk.GetFeature(_which, idx, w);
    std::vector<uint32_t> r(idx, idx + count);
    std::sort(r.begin(), r.end());
    return r;
}

// The plane of the face (b, c, d) worked as the polytope works it.
KvEpa::Face PlaneOf(const KvGjk& _gjk) {
    auto epa = std::make_unique<KvEpa>();
    *epa = KvEpa{};
    // The corners go in as b, c, d and the half-edges start at them in that order. The order fixes
    // the winding, hence the sign of the normal and of the offset, and it also matters for the
    // bit-exact comparison in the overlap test.
    epa->pointData[0] = _gjk.b;
    epa->pointData[1] = _gjk.c;
    epa->pointData[2] = _gjk.d;
    epa->edgeData[0].p0 = 0;
    epa->edgeData[1].p0 = 1;
    epa->edgeData[2].p0 = 2;
    epa->faceData[0].e0 = 0;
    epa->faceData[0].e1 = 1;
    epa->faceData[0].e2 = 2;
    epa->UpdateFace(0);
    return epa->faceData[0];
}

} // namespace

// The direction v points from B to A, and the feature lists must be in ascending order because
// they are compared with sorted indices.
struct SeparatedCase {
    const char* name;
    Tri a, b;
    float distance;
    Vec3 v;
    std::vector<uint32_t> featureA, featureB;
};

class KvGjkSeparatedFaces : public ::testing::TestWithParam<SeparatedCase> {};

TEST_P(KvGjkSeparatedFaces, DistanceDirectionAndFeatures) {
    const SeparatedCase& c = GetParam();
    KvGjk gjk{};
    const KvFaceSupport a(c.a[0], c.a[1], c.a[2]);
    const KvFaceSupport b(c.b[0], c.b[1], c.b[2]);
    const float dist = gjk.Distance(a, b, Sub(Centroid(c.a), Centroid(c.b)));
    // Weights are products with the bare reciprocal estimate (8 bits), so the closest points
    // carry an error of a few parts in a thousand.
    EXPECT_NEAR(dist, c.distance, 0.01f);
    // The length is held to 1e-5 although the direction itself is only good to about 0.01: a
    // separated result is normalised accurately, whatever error the weights brought in.
    EXPECT_NEAR(Length(gjk.v), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(gjk.v, c.v, 0.01f));
    EXPECT_EQ(FeatureIndices(gjk, 0), c.featureA);
    EXPECT_EQ(FeatureIndices(gjk, 1), c.featureB);
    // Closest point of A minus closest point of B is the distance along v.
    const Vec3 pa = FeaturePoint(gjk, 0, {c.a.begin(), c.a.end()});
    const Vec3 pb = FeaturePoint(gjk, 1, {c.b.begin(), c.b.end()});
    EXPECT_TRUE(Near(Sub(pa, pb), Mul(gjk.v, dist), 0.02f));
}

// Each row makes a different pair of features the closest. In EdgeVertex, for example, B's corner
// at x = 0.3 lies under A's edge from x = -1 to 1, so only that edge and that corner take part and
// the gap is the height difference of 1.
INSTANTIATE_TEST_SUITE_P(Table, KvGjkSeparatedFaces,
                         ::testing::Values(SeparatedCase{"VertexVertex",
                                                         {{{1, 0, 0}, {2, 1, 0}, {2, 0, 1}}},
                                                         {{{-1, 0, 0}, {-2, -1, 0}, {-2, 0, -1}}},
                                                         2.0f,
                                                         {1, 0, 0},
                                                         {0},
                                                         {0}},
                                           SeparatedCase{"VertexFace",
                                                         {{{0, 0, 1}, {0.5f, 0, 2}, {0, 0.5f, 2}}},
                                                         {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
                                                         1.0f,
                                                         {0, 0, 1},
                                                         {0},
                                                         {0, 1, 2}},
                                           SeparatedCase{"FaceVertex",
                                                         {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
                                                         {{{0, 0, -1}, {0.5f, 0, -2}, {0, 0.5f, -2}}},
                                                         1.0f,
                                                         {0, 0, 1},
                                                         {0, 1, 2},
                                                         {0}},
                                           SeparatedCase{"EdgeEdge",
                                                         {{{-1, 0, 1}, {1, 0, 1}, {0, 0, 2}}},
                                                         {{{0, -1, 0}, {0, 1, 0}, {0, 0, -1}}},
                                                         1.0f,
                                                         {0, 0, 1},
                                                         {0, 1},
                                                         {0, 1}},
                                           SeparatedCase{"EdgeVertex",
                                                         {{{-1, 0, 1}, {1, 0, 1}, {0, 0, 2}}},
                                                         {{{0.3f, 0, 0}, {0.3f, 1, -1}, {0.3f, -1, -1}}},
                                                         1.0f,
                                                         {0, 0, 1},
                                                         {0, 1},
                                                         {0}}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST(KvGjk, FaceAgainstPointCloud) {
    // The cube's corner (1, 1, 1) faces the middle of the triangle in x + y + z = 6.
    const std::vector<Vec4> cube = Cube({0, 0, 0}, 1.0f);
    const KvConvexSupport cloud{cube.data(), 8};
    const KvFaceSupport face({6, 0, 0}, {0, 6, 0}, {0, 0, 6});
    KvGjk gjk{};
    // The corner's coordinates sum to 3 and the plane's to 6, so the gap is 3 / sqrt(3) = sqrt(3).
    // The guess is the exact reverse of the final direction, which shows that it need not resemble
    // the answer.
    const float dist = gjk.Distance(face, cloud, Vec3{-1, -1, -1});
    EXPECT_NEAR(dist, std::sqrt(3.0f), 0.01f);
    const float r = 1.0f / std::sqrt(3.0f);
    EXPECT_TRUE(Near(gjk.v, {r, r, r}, 0.01f));
    EXPECT_EQ(FeatureIndices(gjk, 0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(FeatureIndices(gjk, 1), (std::vector<uint32_t>{7}));
    uint32_t idx[3];
    float w[3];
    // The closest point is (2, 2, 2), the centroid of the face, so each corner weighs one third.
    ASSERT_EQ(gjk.GetFeature(0, idx, w), 3u);
    for (float x : w) EXPECT_NEAR(x, 1.0f / 3.0f, 0.005f);
}

// Neither side is a triangle here. The first cube starts at x = 3.5 - 1 = 2.5 and the second ends
// at x = 1, which leaves 1.5; they overlap in y and z, so the direction is purely x.
TEST(KvGjk, GenericBodyRunsOtherPairs) {
    const std::vector<Vec4> a = Cube({3.5f, 0.5f, 0.25f}, 1.0f);
    const std::vector<Vec4> b = Cube({0, 0, 0}, 1.0f);
    KvGjk gjk{};
    const float dist = gjk.Distance(KvConvexSupport{a.data(), 8}, KvConvexSupport{b.data(), 8}, Vec3{1, 0, 0});
    EXPECT_NEAR(dist, 1.5f, 0.01f);
    EXPECT_TRUE(Near(gjk.v, {1, 0, 0}, 0.01f));
}

// A vertex result carries weight 1, so the distance and direction are exact to the bit.
TEST(KvGjk, VertexResultIsExact) {
    const KvFaceSupport a({1, 0.5f, 0.25f}, {2, 1, 0}, {2, 0, 1});
    const KvFaceSupport b({-1, 0, 0}, {-2, -1, 0}, {-2, 0, -1});
    KvGjk gjk{};
    const float dist = gjk.Distance(a, b, Vec3{1, 0, 0});
    ASSERT_EQ(gjk.n, 1u);
    // The difference of the two nearest corners, (1, 0.5, 0.25) - (-1, 0, 0). Its components are
    // exact in binary, so the expected value below can be built with the same math functions and
    // compared bit for bit.
    const Vec3 c{2, 0.5f, 0.25f};
    const float expected = KvMath::sqrt(KvMath::dot(c, c));
    EXPECT_EQ(Bits(dist), Bits(expected));
    EXPECT_EQ(Bits(gjk.v.x), Bits(c.x * KvMath::rcp(expected)));
    EXPECT_EQ(Bits(gjk.v.y), Bits(c.y * KvMath::rcp(expected)));
}

TEST(KvGjk, TouchingSetsReturnExactlyZeroWithEstimateNormalisedDirection) {
    // The triangles share the corner at the origin; the simplex collapses onto it.
    const KvFaceSupport a({0, 0, 0}, {1, 1, 0}, {1, 0, 1});
    const KvFaceSupport b({0, 0, 0}, {-1, -1, 0}, {-1, 0, -1});
    KvGjk gjk{};
    // This guess first yields the corners (1, 1, 0) and (-1, -1, 0), whose difference is (2, 2,
    // 0). Searching back from there, both sides answer their corner at the origin, and the
    // difference becomes zero.
    const float dist = gjk.Distance(a, b, Vec3{4.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f});
    EXPECT_EQ(Bits(dist), Bits(0.0f));
    // The last search direction was (-2, -2, 0).
    const float k = KvMath::rsqrt_est(8.0f);
    // With a zero difference there is no direction left to normalise, so v is the last search
    // direction negated, (2, 2, 0), scaled by the estimate for its squared length 8.
    EXPECT_EQ(Bits(gjk.v.x), Bits(2.0f * k));
    EXPECT_EQ(Bits(gjk.v.y), Bits(2.0f * k));
    // A caller must not expect a unit vector when the distance is zero.
    EXPECT_NE(Length(gjk.v), 1.0f);
    EXPECT_EQ(FeatureIndices(gjk, 0), (std::vector<uint32_t>{0}));
    EXPECT_EQ(FeatureIndices(gjk, 1), (std::vector<uint32_t>{0}));
}

TEST(KvGjk, FirstPointAtTheOriginKeepsTheGuessUnnormalised) {
    const KvFaceSupport a({0, 0, 0}, {-1, 1, 0}, {-1, -1, 0});
    const KvFaceSupport b({0, 0, 0}, {1, 1, 0.5f}, {1, -1, 0.5f});
    KvGjk gjk{};
    // Along (3, 0, 0) each side answers its corner at the origin, so the very first difference is
    // zero and no search direction has been derived yet. The guess comes back as v with its length
    // of 3.
    const float dist = gjk.Distance(a, b, Vec3{3, 0, 0});
    EXPECT_EQ(dist, 0.0f);
    EXPECT_EQ(gjk.n, 1u);
    EXPECT_EQ(gjk.v.x, 3.0f);
    EXPECT_EQ(gjk.v.y, 0.0f);
    EXPECT_EQ(gjk.v.z, 0.0f);
}

TEST(KvGjk, RepeatedSupportStopsAtOnce) {
    const Vec4 p[] = {{2, 1, 0, 1}};
    const Vec4 q[] = {{0, 0, 0, 1}};
    // The wrapper counts support calls and can make one of them name no vertex; 0 as the call
    // number means none fails.
    Failing<KvConvexSupport> a{{p, 1}, 0};
    Failing<KvConvexSupport> b{{q, 1}, 0};
    KvGjk gjk{};
    // With one vertex per side the second step can only find the first point again, which proves
    // that nothing lies nearer. The distance is the length of (2, 1, 0), sqrt(5).
    EXPECT_NEAR(gjk.Distance(a, b, Vec3{1, 0, 0}), std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(a.calls, 2u); // the first point, then the repeat
    EXPECT_EQ(b.calls, 2u);
    EXPECT_EQ(gjk.n, 1u);
}

// A support mapping that keeps answering a new, slightly nearer point of a disc: every step
// makes progress, so only the iteration limit ends the query.
struct SinkingDisc {
    // Support is const but has to record each point it hands out, hence mutable. The query later
    // asks for points by index, so entries are never overwritten, and the array must hold at least
    // 1 + MaxIterations of them.
    mutable std::array<Vec3, 256> seen;
    mutable uint32_t calls = 0;

    uint32_t Support(const Vec3& _dir) const {
        const float l = std::sqrt(_dir.x * _dir.x + _dir.y * _dir.y);
        // A direction straight along z has no horizontal part to divide by, so it falls back to
        // the x axis.
        const Vec3 u = l > 0.0f ? Vec3{_dir.x / l, _dir.y / l, 0.0f} : Vec3{1, 0, 0};
        // The height falls as 2, 1.5, 1.333 and so on without reaching 1. Together with a fresh
        // index on each call, this keeps the query from ever seeing a repeated point.
        seen[calls] = {100.0f * u.x, 100.0f * u.y, 1.0f + 1.0f / float(calls + 1)};
        return calls++;
    }
    Vec3 Vertex(uint32_t _i) const { return seen[_i]; }
};

TEST(KvGjk, IterationLimitBoundsTheWork) {
    auto disc = std::make_unique<SinkingDisc>();
    const Vec4 origin[] = {{0, 0, 0, 1}};
    KvGjk gjk{};
    const float dist = gjk.Distance(*disc, KvConvexSupport{origin, 1}, Vec3{0.3f, 0.2f, 1.0f});
    // One call for the starting point and one for each iteration.
    EXPECT_EQ(disc->calls, 1u + KvGjk::MaxIterations);
    // All the points lie above z = 1, so the distance to the origin must too, even though the
    // query was cut short.
    EXPECT_GT(dist, 1.0f);
    EXPECT_LT(dist, 1.1f);
}

TEST(KvGjk, SamePointOnOneSideMergesIntoOneFeatureEntry) {
    // The closest feature of A is its lower edge; every simplex point has B's only vertex.
    const KvFaceSupport a({-1, 0, 1}, {1, 0, 1}, {0, 0, 2});
    const Vec4 point[] = {{0.2f, 0, 0, 1}};
    KvGjk gjk{};
    // B's vertex is at x = 0.2, between the ends of A's lower edge at z = 1, so two slots stay in
    // use while both carry the same vertex of B.
    EXPECT_NEAR(gjk.Distance(a, KvConvexSupport{point, 1}, Vec3{0, 0, 1}), 1.0f, 0.01f);
    ASSERT_EQ(gjk.n, 2u);
    uint32_t idx[3];
    float w[3];
    EXPECT_EQ(gjk.GetFeature(0, idx, w), 2u);
    EXPECT_EQ(gjk.GetFeature(1, idx, w), 1u);
    EXPECT_EQ(idx[0], 0u);
    // The merged weight is the plain sum of the two slots, not a value reset to 1, so it keeps the
    // estimate's error.
    EXPECT_EQ(Bits(w[0]), Bits(gjk.b.s + gjk.c.s));
}

struct OverlapCase {
    const char* name;
    Tri a;
    std::vector<Vec4> b; // a cloud, or three corners when `face`
    bool face;
    Vec3 guess;
    bool converges; // false: the polytope stops at its capacity short of the surface
};

class KvGjkOverlap : public ::testing::TestWithParam<OverlapCase> {
protected:
    // Moves only A and keeps the same guess, so the test can repeat a query with the sets pushed
    // apart by a chosen amount.
    float Run(KvGjk& _gjk, const Vec3& _shift) const {
        const OverlapCase& c = GetParam();
        const KvFaceSupport a(Add(c.a[0], _shift), Add(c.a[1], _shift), Add(c.a[2], _shift));
        if (c.face) {
            const KvFaceSupport b({c.b[0].x, c.b[0].y, c.b[0].z}, {c.b[1].x, c.b[1].y, c.b[1].z},
                                  {c.b[2].x, c.b[2].y, c.b[2].z});
            return _gjk.Distance(a, b, c.guess);
        }
        return _gjk.Distance(a, KvConvexSupport{c.b.data(), uint32_t(c.b.size())}, c.guess);
    }
};

// Overlap hands the simplex to the polytope: the result is the plane offset of the face it
// expanded last, the slots are that face's corners, reweighted, and v its negated normal.
TEST_P(KvGjkOverlap, PenetrationFromTheLastExpandedFace) {
    KvGjk gjk{};
    const float dist = Run(gjk, {0, 0, 0});
    ASSERT_LT(dist, 0.0f);
    ASSERT_EQ(gjk.n, 3u);
    const KvEpa::Face plane = PlaneOf(gjk);
    EXPECT_EQ(Bits(dist), Bits(plane.d));
    // The plane's normal is already close to unit length but only by estimate; the query scales it
    // once more with the same estimate, and the test must repeat that step to match the bits.
    const float k = KvMath::rsqrt_est(KvMath::dot(plane.n, plane.n));
    EXPECT_EQ(Bits(gjk.v.x), Bits(-plane.n.x * k));
    EXPECT_EQ(Bits(gjk.v.y), Bits(-plane.n.y * k));
    EXPECT_EQ(Bits(gjk.v.z), Bits(-plane.n.z * k));
    // The weights place the origin's projection on that face.
    EXPECT_NEAR(gjk.b.s + gjk.c.s + gjk.d.s, 1.0f, 0.01f);
    const Vec3 projection = Add(Add(Mul(gjk.b.p, gjk.b.s), Mul(gjk.c.p, gjk.c.s)), Mul(gjk.d.p, gjk.d.s));
    // Points on the plane satisfy n.x + d = 0, so the origin projects to n times -d. With d
    // negative, that lies on the outward side.
    EXPECT_TRUE(Near(projection, Mul(plane.n, -plane.d), 0.01f));

    // Moving A along v by the depth separates the sets; by less it does not.
    if (!GetParam().converges) return;
    KvGjk apart{};
    // The distance is negative, so -dist is the depth. The extra 2 percent covers the error of the
    // estimates, while 90 percent of the depth must still leave the sets overlapping.
    EXPECT_GE(Run(apart, Mul(gjk.v, -dist * 1.02f)), 0.0f);
    KvGjk still{};
    EXPECT_LT(Run(still, Mul(gjk.v, -dist * 0.9f)), 0.0f);
}

// The sphere row puts a tiny triangle inside a cloud of 60 points, where the polytope runs out of
// room before it reaches the surface. Its depth is therefore not the full one, and the check that
// moves the sets apart is skipped for it.
INSTANTIATE_TEST_SUITE_P(
    Table, KvGjkOverlap,
    ::testing::Values(OverlapCase{"CrossingTriangles",
                                  {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
                                  {{0.1f, -0.5f, -1, 1}, {0.1f, -0.3f, 0.8f, 1}, {0.1f, 2, 0.3f, 1}},
                                  true,
                                  {0.1f, 0.2f, 0.3f},
                                  true},
                      OverlapCase{"TriangleThroughCube",
                                  {{{-3, -3, 0.9f}, {3, -3, 0.9f}, {0, 5, 0.9f}}},
                                  Cube({0, 0, 0}, 1.0f),
                                  false,
                                  {0, 0, -1},
                                  true},
                      OverlapCase{"TriangleInSphereCloud",
                                  {{{0, 0, 0.1f}, {0.01f, 0, 0.1f}, {0, 0.01f, 0.1f}}},
                                  Sphere({0, 0, 0}, 1.0f, 60),
                                  false,
                                  {0, 0, -1},
                                  false}),
    [](const auto& _info) { return std::string(_info.param.name); });

TEST(KvGjk, TriangleThroughCubeDepth) {
    const std::vector<Vec4> cube = Cube({0, 0, 0}, 1.0f);
    const KvFaceSupport face({-3, -3, 0.9f}, {3, -3, 0.9f}, {0, 5, 0.9f});
    KvGjk gjk{};
    // The triangle extends past the cube on the sides but lies only 0.1 below its top at z = 1, so
    // the shortest way out is 0.1 upwards.
    EXPECT_NEAR(gjk.Distance(face, KvConvexSupport{cube.data(), 8}, Vec3{0, 0, -1}), -0.1f, 0.002f);
    EXPECT_TRUE(Near(gjk.v, {0, 0, 1}, 0.01f));
}

// A point set that names no vertex (empty, or every dot product NaN) is no contact: n = 0,
// no feature, and the distance is the largest float, wherever in the query it turns up.
TEST(KvGjk, NoVertexMeansNoContact) {
    const KvFaceSupport face({-1, -1, 0}, {1, -1, 0}, {0, 1, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec4 nans[] = {{nan, nan, nan, 1}, {nan, nan, nan, 1}};
    const Vec4 cube[] = {{0, 0, 0, 1}};
    uint32_t idx[3];
    float w[3];

    KvGjk empty{};
    // The one-point array is passed with a count of 0 to make an empty set; with a count of 1 it
    // is the valid set for the last case.
    EXPECT_EQ(empty.Distance(face, KvConvexSupport{cube, 0}, Vec3{0, 0, 1}), KvGjk::NoContact);
    EXPECT_EQ(empty.n, 0u);
    EXPECT_EQ(empty.GetFeature(0, idx, w), 0u);
    EXPECT_EQ(empty.GetFeature(1, idx, w), 0u);

    KvGjk allNaN{};
    // No comparison with NaN is true, so no vertex can become the best one.
    EXPECT_EQ(allNaN.Distance(face, KvConvexSupport{nans, 2}, Vec3{0, 0, 1}), KvGjk::NoContact);
    EXPECT_EQ(allNaN.n, 0u);

    KvGjk nanGuess{};
    // Here the points are valid and the direction is not: one NaN component makes the dot product
    // with each vertex NaN, even where the coordinate is 0.
    EXPECT_EQ(nanGuess.Distance(face, KvConvexSupport{cube, 1}, Vec3{nan, 0, 0}), KvGjk::NoContact);
    EXPECT_EQ(nanGuess.n, 0u);
}

TEST(KvGjk, NoVertexAtAnyStepOfAnOverlapIsNoContact) {
    const std::vector<Vec4> sphere = Sphere({0, 0, 0}, 1.0f, 60);
    const KvFaceSupport face({0, 0, 0.1f}, {0.01f, 0, 0.1f}, {0, 0.01f, 0.1f});
    // A first run without failures counts the support calls. The query is deterministic, so the
    // later runs make the same calls in the same order up to the one that fails.
    Failing<KvConvexSupport> counted{{sphere.data(), 60}, 0};
    KvGjk whole{};
    const float depth = whole.Distance(face, counted, Vec3{0, 0, -1});
    ASSERT_LT(depth, 0.0f);
    // The query needs at least four points before it can enclose the origin; the rest of the
    // calls come from the polytope.
    ASSERT_GT(counted.calls, 10u);
    // Fails each call in turn, so the first point, the simplex steps and the polytope's expansion
    // are all covered. Whichever step it is, no partly built simplex may be left behind, hence n =
    // 0.
    for (uint32_t failAt = 1; failAt <= counted.calls; ++failAt) {
        Failing<KvConvexSupport> b{{sphere.data(), 60}, failAt};
        KvGjk gjk{};
        EXPECT_EQ(gjk.Distance(face, b, Vec3{0, 0, -1}), KvGjk::NoContact) << failAt;
        EXPECT_EQ(gjk.n, 0u);
    }
    // A failure placed one past the last call is never reached, so the result must equal the full
    // run to the bit.
    Failing<KvConvexSupport> late{{sphere.data(), 60}, counted.calls + 1};
    KvGjk gjk{};
    EXPECT_EQ(Bits(gjk.Distance(face, late, Vec3{0, 0, -1})), Bits(depth));
}

// --- the simplex solvers -------------------------------------------------------------

namespace {
// The weight starts at 0 because Solve is what fills it in. Both sides get the same index, which
// is enough to tell points apart.
KvGjk::Point P(float _x, float _y, float _z, uint32_t _a) { return KvGjk::Point{{_x, _y, _z}, 0.0f, _a, _a}; }
} // namespace

TEST(KvGjkSolve, EdgeWeightsAreBareEstimateProducts) {
    KvGjk gjk{};
    gjk.Solve(P(-1, 0, 1, 0));
    // The edge from (3, 0, 1) to (-1, 0, 1) has a squared length of 16. The origin projects to x =
    // 0, a quarter of the way to the older point's share: the new point gets 4/16 and the old one
    // 12/16 before the estimate's error.
    gjk.Solve(P(3, 0, 1, 1));
    ASSERT_EQ(gjk.n, 2u);
    EXPECT_EQ(gjk.b.a, 1u); // the new point first
    EXPECT_EQ(gjk.c.a, 0u);
    // rcp_est(16) = 0.998046875 / 16, times 4 and 12: the weights sum to 0.998046875.
    EXPECT_EQ(gjk.b.s, 0.24951171875f);
    EXPECT_EQ(gjk.c.s, 0.74853515625f);
    EXPECT_EQ(gjk.v.x, 0.0f);
    EXPECT_EQ(gjk.v.y, 0.0f);
    EXPECT_EQ(gjk.v.z, -16.0f); // |e|^2 times the distance, towards the origin
}

TEST(KvGjkSolve, NewPointBehindTheVertexIsDropped) {
    KvGjk gjk{};
    gjk.Solve(P(1, 0, 0, 0));
    // Seen from the origin, (2, 0, 0) lies behind (1, 0, 0), so the nearest point of the edge is
    // still the old vertex. The simplex returns to that single point with weight 1 and a direction
    // of minus its position.
    gjk.Solve(P(2, 0, 0, 1));
    EXPECT_EQ(gjk.n, 1u);
    EXPECT_EQ(gjk.b.a, 0u);
    EXPECT_EQ(gjk.b.s, 1.0f);
    EXPECT_EQ(gjk.v.x, -1.0f);
}

TEST(KvGjkSolve, FaceIsWoundTowardsTheOrigin) {
    for (float side : {-1.0f, 1.0f}) {
        KvGjk gjk{};
        gjk.b = P(-1, -1, 1, 0);
        gjk.c = P(1, -1, 1, 1);
        gjk.n = 2;
        // Solve reads v as the direction it was searching in and chooses the winding from it, so a
        // hand-made simplex needs v set as well as the slots.
        gjk.v = {0, 0, side};
        EXPECT_FALSE(gjk.Solve(P(0, 1, 1, 2)));
        ASSERT_EQ(gjk.n, 3u);
        EXPECT_EQ(gjk.b.a, 2u);
        // v = (c - b) x (d - b) either way; with the search direction towards the origin it
        // points there.
        const Vec3 n = KvMath::cross(Sub(gjk.c.p, gjk.b.p), Sub(gjk.d.p, gjk.b.p));
        EXPECT_EQ(Bits(gjk.v.z), Bits(n.z));
        // The length 4 is twice the area of a triangle with base 2 and height 2. When the search
        // direction is reversed, the two older points change places, which turns the cross product
        // round.
        EXPECT_EQ(gjk.v.z, side < 0.0f ? -4.0f : 4.0f);
        EXPECT_EQ(gjk.c.a, side < 0.0f ? 1u : 0u);
        EXPECT_NEAR(gjk.b.s + gjk.c.s + gjk.d.s, 1.0f, 0.005f);
        // The origin projects to (0, 0, 1), halfway between the new corner at y = 1 and the
        // opposite edge at y = -1, so the new corner takes half the weight.
        EXPECT_NEAR(gjk.b.s, 0.5f, 0.005f);
    }
}

TEST(KvGjkSolve, TetrahedronAroundTheOriginIsEnclosed) {
    KvGjk gjk{};
    gjk.b = P(0, 1, 1, 2);
    gjk.c = P(1, -1, 1, 1);
    gjk.d = P(-1, -1, 1, 0);
    gjk.n = 3;
    // This is (c - b) x (d - b) for the slots above, the direction a preceding face step would
    // have left.
    gjk.v = {0, 0, -4};
    const KvGjk before = gjk;
    // True means the origin is enclosed. The simplex is left as it was and the fourth point is not
    // stored in it, so the caller has to hold on to that point to hand all four to the polytope.
    EXPECT_TRUE(gjk.Solve(P(0, 0, -1, 3)));
    EXPECT_EQ(std::memcmp(&before, &gjk, sizeof(KvGjk)), 0);
}

// A new point found below the triangle (towards the origin): the solver keeps the feature of
// the tetrahedron nearest the origin, which the closest points of its four faces give.
TEST(KvGjkSolve, TetrahedronReducesToItsFeatureNearestTheOrigin) {
    const Vec3 base[3] = {{0, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
    int reduced = 0;
    for (float x = -3.0f; x <= 3.0f; x += 0.75f) {
        for (float y = -3.0f; y <= 3.0f; y += 0.75f) {
            for (float z : {-2.0f, -0.5f, 0.5f}) {
                KvGjk gjk{};
                gjk.b = P(base[0].x, base[0].y, base[0].z, 2);
                gjk.c = P(base[1].x, base[1].y, base[1].z, 1);
                gjk.d = P(base[2].x, base[2].y, base[2].z, 0);
                gjk.n = 3;
                // The triangle lies at z = 1, so this direction points from it towards the origin.
                // It is set again for each sample because Solve overwrites it when it reduces the
                // simplex.
                gjk.v = {0, 0, -4};
                const Vec3 a{x, y, z};
                const Vec3 corners[4] = {a, base[0], base[1], base[2]};
                // Three faces contain the new point, corner 0, and the last is the old triangle.
                // Their nearest point to the origin is the expected result whenever the origin
                // lies outside the tetrahedron.
                const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 2, 3}};
                float best = 1e30f;
                Vec3 nearest{};
                for (const auto& f : faces) {
                    float s = 0.0f;
                    float t = 0.0f;
                    const Vec3 q =
                        KvGeom::TriangleClosest({0, 0, 0}, corners[f[0]], corners[f[1]], corners[f[2]], s, t);
                    if (Length(q) < best) {
                        best = Length(q);
                        nearest = q;
                    }
                }
                if (gjk.Solve(P(x, y, z, 3))) {
                    // Enclosed: the origin and each face's opposite corner lie on one side of it.
                    for (int k = 0; k < 4; ++k) {
                        const auto& f = faces[k];
                        const Vec3 n =
                            KvMath::cross(Sub(corners[f[1]], corners[f[0]]), Sub(corners[f[2]], corners[f[0]]));
                        // The corner indices 0 to 3 sum to 6, so subtracting a face's three leaves
                        // the fourth: face (0, 2, 3) gives 6 - 5 = 1.
                        const Vec3 opposite = corners[6 - f[0] - f[1] - f[2]];
                        // The product is positive when the origin and the opposite corner are on
                        // the same side of the face, so the winding of the faces above does not
                        // matter.
                        EXPECT_GT(Dot(n, Sub(opposite, corners[f[0]])) * Dot(n, Mul(corners[f[0]], -1.0f)), 0.0f)
                            << x << " " << y << " " << z;
                    }
                    continue;
                }
                ++reduced;
                // The default covers a single point, whose weight is 1; edges and faces replace it
                // with their weighted sum.
                Vec3 c = gjk.b.p;
                if (gjk.n == 2) c = Add(Mul(gjk.b.p, gjk.b.s), Mul(gjk.c.p, gjk.c.s));
                if (gjk.n == 3) c = Add(Add(Mul(gjk.b.p, gjk.b.s), Mul(gjk.c.p, gjk.c.s)), Mul(gjk.d.p, gjk.d.s));
                // Weight errors are relative and get multiplied by the coordinates, so the
                // tolerance grows with the distance of the new point.
                EXPECT_TRUE(Near(c, nearest, 0.01f * (1.0f + Length(a)))) << x << " " << y << " " << z;
            }
        }
    }
    // The grid has 9 x 9 x 3 = 243 samples. This makes sure that a good part of them went through
    // the reduction instead of being reported as enclosed.
    EXPECT_GT(reduced, 100);
}

TEST(KvGjk, VertexResetsToOnePoint) {
    KvGjk gjk{};
    // The old count must not survive: whatever the simplex held, Vertex leaves one point with
    // weight 1 and a direction towards the origin.
    gjk.n = 3;
    gjk.Vertex(P(1, 2, 3, 4));
    EXPECT_EQ(gjk.n, 1u);
    EXPECT_EQ(gjk.b.a, 4u);
    EXPECT_EQ(gjk.b.s, 1.0f);
    EXPECT_EQ(gjk.v.y, -2.0f);
}

TEST(KvGjk, SameComparesIndicesOnly) {
    // Position and weight are ignored, and both indices have to match: the same vertex of A paired
    // with another vertex of B is a different point.
    EXPECT_TRUE(KvGjk::Same(KvGjk::Point{{1, 2, 3}, 0.5f, 4, 5}, KvGjk::Point{{9, 9, 9}, 1.0f, 4, 5}));
    EXPECT_FALSE(KvGjk::Same(KvGjk::Point{{1, 2, 3}, 0.5f, 4, 5}, KvGjk::Point{{1, 2, 3}, 0.5f, 4, 6}));
    EXPECT_FALSE(KvGjk::Same(KvGjk::Point{{1, 2, 3}, 0.5f, 4, 5}, KvGjk::Point{{1, 2, 3}, 0.5f, 3, 5}));
}

TEST(KvGjk, EdgeDirectionPointsFromTheLineToTheOrigin) {
    // The arguments are a point on the line and the line's direction. The 3 along x runs along the
    // line and drops out, leaving the offset of 2 in z; the result is not normalised.
    const Vec3 d = KvGjk::EdgeDirection({3, 0, 2}, {-2, 0, 0});
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, -8.0f); // |e|^2 = 4 times the distance 2
}

// --- GetFeature on hand-set simplices -------------------------------------------------

struct FeatureCase {
    const char* name;
    uint32_t n;
    std::array<uint32_t, 3> index; // vertex of A in slots b, c, d (B's are 10 + these)
    std::array<float, 3> weight;
    uint32_t count;
    std::vector<uint32_t> idx;
    std::vector<float> w;
};

class KvGjkGetFeature : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(KvGjkGetFeature, DistinctVerticesWithTheirWeights) {
    const FeatureCase& c = GetParam();
    KvGjk gjk{};
    gjk.n = c.n;
    KvGjk::Point* slots[3] = {&gjk.b, &gjk.c, &gjk.d};
    // Giving B's vertices the index plus 10 makes it visible which side an entry was read from.
    for (int i = 0; i < 3; ++i) *slots[i] = KvGjk::Point{{0, 0, 0}, c.weight[i], c.index[i], 10 + c.index[i]};
    // 0 selects A and other values select B, which 7 is there to show.
    for (uint32_t which : {0u, 1u, 7u}) {
        uint32_t idx[3] = {99, 99, 99};
        float w[3] = {-1, -1, -1};
        ASSERT_EQ(gjk.GetFeature(which, idx, w), c.count) << which;
        // Only the first count entries are compared; the rest of the arrays carries no meaning.
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(idx[i], c.idx[i] + (which == 0 ? 0u : 10u)) << which << " entry " << i;
            EXPECT_EQ(w[i], c.w[i]) << which << " entry " << i;
        }
    }
}

// Slots naming the same vertex become one entry at the first one's position, with their weights
// added: FirstAndThirdShare turns 1, 2, 1 with 0.25, 0.5, 0.25 into 1, 2 with 0.5 each. A slot
// weighing 1e-6 is dropped and the others are not rescaled, and a corner with nearly all the
// weight stands alone with its weight as stored. The weights that get added are binary fractions,
// so the sums can be compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, KvGjkGetFeature,
    ::testing::Values(FeatureCase{"NoSimplex", 0, {1, 2, 3}, {1, 0, 0}, 0, {}, {}},
                      FeatureCase{"Vertex", 1, {4, 2, 3}, {1, 0, 0}, 1, {4}, {1}},
                      FeatureCase{"EdgeFirstWhole", 2, {4, 5, 0}, {1, 0, 0}, 1, {4}, {1}},
                      FeatureCase{"EdgeSecondWhole", 2, {4, 5, 0}, {0, 1, 0}, 1, {5}, {1}},
                      FeatureCase{"Edge", 2, {4, 5, 0}, {0.25f, 0.75f, 0}, 2, {4, 5}, {0.25f, 0.75f}},
                      FeatureCase{"EdgeOneVertex", 2, {4, 4, 0}, {0.25f, 0.5f, 0}, 1, {4}, {0.75f}},
                      FeatureCase{"FaceFirstWhole", 3, {1, 2, 3}, {0.999995f, 0, 0}, 1, {1}, {0.999995f}},
                      FeatureCase{"FaceSecondWhole", 3, {1, 2, 3}, {0, 1, 0}, 1, {2}, {1}},
                      FeatureCase{"FaceThirdWhole", 3, {1, 2, 3}, {0, 0, 1}, 1, {3}, {1}},
                      FeatureCase{"DropFirst", 3, {1, 2, 3}, {1e-6f, 0.5f, 0.5f}, 2, {2, 3}, {0.5f, 0.5f}},
                      FeatureCase{"DropFirstMerge", 3, {1, 2, 2}, {1e-6f, 0.25f, 0.5f}, 1, {2}, {0.75f}},
                      FeatureCase{"DropSecond", 3, {1, 2, 3}, {0.5f, 1e-6f, 0.5f}, 2, {1, 3}, {0.5f, 0.5f}},
                      FeatureCase{"DropSecondMerge", 3, {1, 2, 1}, {0.5f, 1e-6f, 0.25f}, 1, {1}, {0.75f}},
                      FeatureCase{"DropThird", 3, {1, 2, 3}, {0.5f, 0.5f, 1e-6f}, 2, {1, 2}, {0.5f, 0.5f}},
                      FeatureCase{"DropThirdMerge", 3, {1, 1, 3}, {0.5f, 0.25f, 1e-6f}, 1, {1}, {0.75f}},
                      FeatureCase{"FirstTwoShare", 3, {1, 1, 3}, {0.25f, 0.25f, 0.5f}, 2, {1, 3}, {0.5f, 0.5f}},
                      FeatureCase{"AllThreeShare", 3, {1, 1, 1}, {0.25f, 0.25f, 0.5f}, 1, {1}, {1.0f}},
                      FeatureCase{"FirstAndThirdShare", 3, {1, 2, 1}, {0.25f, 0.5f, 0.25f}, 2, {1, 2}, {0.5f, 0.5f}},
                      FeatureCase{"LastTwoShare", 3, {1, 2, 2}, {0.5f, 0.25f, 0.25f}, 2, {1, 2}, {0.5f, 0.5f}},
                      FeatureCase{"Face", 3, {1, 2, 3}, {0.2f, 0.3f, 0.5f}, 3, {1, 2, 3}, {0.2f, 0.3f, 0.5f}}),
    [](const auto& _info) { return std::string(_info.param.name); });
