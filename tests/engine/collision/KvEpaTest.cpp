#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CollisionTestKit.h"
#include "engine/collision/KvEpa.h"
#include "engine/collision/KvGjk.h"

using namespace Lattix;
using namespace CollisionTestKit;

namespace {

KvGjkPoint P(float _x, float _y, float _z, uint32_t _i) { return KvGjkPoint{{_x, _y, _z}, 0.0f, _i, _i}; }

// A tetrahedron around the origin as the closest-feature query hands it over: the triangle
// (b, c, d) wound towards the origin, and w found beyond it.
class KvEpaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        epa = std::make_unique<KvEpa>();
        *epa = KvEpa{};
        epa->Init(P(0, 0, -1, 0), P(0, 1, 1, 1), P(1, -1, 1, 2), P(-1, -1, 1, 3));
    }

    std::unique_ptr<KvEpa> epa;
};

bool SameBytesBesidesResult(const KvEpa& _x, const KvEpa& _y) {
    KvEpa a = _x;
    KvEpa b = _y;
    a.face = KvEpa::Face{};
    b.face = KvEpa::Face{};
    return std::memcmp(&a, &b, sizeof(KvEpa)) == 0;
}

bool HasEdge(const KvEpa& _epa, uint32_t _p0, uint32_t _p1) {
    for (uint32_t i = 0; i < _epa.ecount; ++i) {
        if (_epa.edges()[i].p0 == _p0 && _epa.edges()[i].p1 == _p1) return true;
    }
    return false;
}

} // namespace

TEST_F(KvEpaFixture, InitBuildsTheTetrahedronWithOutwardFaces) {
    EXPECT_EQ(epa->pcount, 4u);
    EXPECT_EQ(epa->ecount, 12u);
    EXPECT_EQ(epa->fcount, 4u);
    ExpectWellFormed(*epa);
    ExpectConvex(*epa, 1e-6f);
    const uint32_t corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {3, 2, 1}};
    for (uint32_t k = 0; k < 4; ++k) {
        const KvEpa::Face& f = epa->faces()[k];
        EXPECT_EQ(epa->edges()[f.e0].p0, corners[k][0]);
        EXPECT_EQ(epa->edges()[f.e1].p0, corners[k][1]);
        EXPECT_EQ(epa->edges()[f.e2].p0, corners[k][2]);
        EXPECT_LT(f.d, 0.0f);                          // the origin is inside
        EXPECT_NEAR(Length(f.n), 1.0f, 1.0f / 256.0f); // estimate-normalised
        EXPECT_EQ(&epa->FaceNormal(k), &f.n);
    }
    // The top face's plane z = 1 is the farthest from the origin, so it is queued last.
    EXPECT_EQ(epa->queue[3], 3u);
}

TEST_F(KvEpaFixture, UpdateComputesThePlaneInItsOrder) {
    // Face 3 is (d, c, b) = the plane z = 1 with the normal +z.
    const KvEpa::Face& top = epa->faces()[3];
    EXPECT_EQ(top.n.x, 0.0f);
    EXPECT_EQ(top.n.y, 0.0f);
    EXPECT_EQ(Bits(top.n.z), Bits(4.0f * KvMath::rsqrt_est(16.0f)));
    EXPECT_EQ(Bits(top.d), Bits(-top.n.z));
}

TEST_F(KvEpaFixture, RepeatedPointStopsWithoutChange) {
    const KvEpa before = *epa;
    const uint32_t f = epa->queue[0];
    KvGjkPoint again = P(5, 5, 5, 2); // the indices of point 2, another position
    EXPECT_TRUE(epa->Update(f, again));
    EXPECT_TRUE(SameBytesBesidesResult(before, *epa));
    EXPECT_EQ(std::memcmp(&epa->face, &epa->faces()[f], sizeof(KvEpa::Face)), 0);
}

TEST_F(KvEpaFixture, FullPolytopeStopsWithoutChange) {
    struct Limit {
        uint32_t KvEpa::*count;
        uint32_t value;
    };
    // Each capacity stops one short of its array: faces at 48, edges at 94, points at 19.
    for (const Limit& l : {Limit{&KvEpa::fcount, 48}, Limit{&KvEpa::ecount, 94}, Limit{&KvEpa::pcount, 19}}) {
        SetUp();
        (*epa).*l.count = l.value;
        const KvEpa before = *epa;
        EXPECT_TRUE(epa->Update(0, P(0, 0, 3, 9)));
        EXPECT_TRUE(SameBytesBesidesResult(before, *epa));
        SetUp();
        (*epa).*l.count = l.value - 1;
        if (l.count == &KvEpa::pcount) {
            for (uint32_t i = 4; i < epa->pcount; ++i) epa->pointData[i] = P(0, 0, 0, 100 + i);
        }
        EXPECT_FALSE(epa->Update(3, P(0, 0, 3, 9))) << l.value;
    }
}

TEST_F(KvEpaFixture, SplitAddsAPointTwoFacesAndSixHalfEdges) {
    // Beyond the top face, straight above its middle: no neighbour turns concave.
    EXPECT_FALSE(epa->Update(3, P(0, -0.3f, 1.5f, 4)));
    EXPECT_EQ(epa->pcount, 5u);
    EXPECT_EQ(epa->ecount, 18u);
    EXPECT_EQ(epa->fcount, 6u);
    ExpectWellFormed(*epa);
    ExpectConvex(*epa, 1e-5f);
    for (uint32_t corner : {1u, 2u, 3u}) EXPECT_TRUE(HasEdge(*epa, 4, corner));
    EXPECT_FALSE(HasEdge(*epa, 4, 0));
}

TEST_F(KvEpaFixture, SplitFlipsAnEdgeThatTurnedConcave) {
    // Above the top face and beyond the plane of face (w, b, c) too: the edge b-c must flip
    // to join the new point with w.
    EXPECT_FALSE(epa->Update(3, P(1.5f, 0.5f, 1.2f, 4)));
    ExpectWellFormed(*epa);
    ExpectConvex(*epa, 1e-5f);
    EXPECT_TRUE(HasEdge(*epa, 4, 0));
    EXPECT_FALSE(HasEdge(*epa, 1, 2));
    EXPECT_FALSE(HasEdge(*epa, 2, 1));
}

TEST(KvEpa, SortFacesOrdersTheQueueNearestFirst) {
    auto epa = std::make_unique<KvEpa>();
    *epa = KvEpa{};
    epa->fcount = 4;
    const float d[4] = {-0.5f, -0.25f, -0.75f, -0.25f};
    for (uint32_t k = 0; k < 4; ++k) {
        epa->faceData[k].d = d[k];
        epa->queue[k] = k;
    }
    epa->SortFaces();
    EXPECT_EQ(epa->queue[0], 1u);
    EXPECT_EQ(epa->queue[1], 3u);
    EXPECT_EQ(epa->queue[2], 0u);
    EXPECT_EQ(epa->queue[3], 2u);
}

// A fine sphere has a new support point in every direction, so only the capacity stops the
// search: after 14 splits the half-edges are full (12 + 6 x 14 = 96).
TEST(KvEpa, GrowingPolytopeStopsAfterFourteenSplits) {
    const std::vector<Vec4> sphere = Sphere({0, 0, 0}, 1.0f, 400);
    const KvConvexSupport cloud{sphere.data(), uint32_t(sphere.size())};
    const Vec4 origin[] = {{0, 0, 0, 1}};
    const KvConvexSupport point{origin, 1};
    // An enclosing tetrahedron of sphere points, wound as the query hands it over.
    const uint32_t w = cloud.Support({0, 0, -1});
    const uint32_t b = cloud.Support({0, 1, 1});
    const uint32_t c = cloud.Support({1, -1, 1});
    const uint32_t d = cloud.Support({-1, -1, 1});
    auto at = [&](uint32_t _i) { return KvGjkPoint{cloud.Vertex(_i), 0.0f, _i, 0}; };
    auto epa = std::make_unique<KvEpa>();
    *epa = KvEpa{};
    ASSERT_TRUE(epa->Search(cloud, point, at(w), at(b), at(c), at(d)));
    EXPECT_EQ(epa->pcount, 4u + 14u);
    EXPECT_EQ(epa->ecount, 96u);
    EXPECT_EQ(epa->fcount, 4u + 28u);
    ExpectWellFormed(*epa);
    ExpectConvex(*epa, 1e-4f);
    // The result is the face it was about to expand: the nearest in the queue.
    EXPECT_EQ(std::memcmp(&epa->face, &epa->faces()[epa->queue[0]], sizeof(KvEpa::Face)), 0);
    EXPECT_LT(epa->face.d, -0.5f);
}

TEST(KvEpa, SearchWithoutASupportVertexHasNoResult) {
    auto epa = std::make_unique<KvEpa>();
    *epa = KvEpa{};
    const Vec4 origin[] = {{0, 0, 0, 1}};
    const KvFaceSupport face({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_FALSE(
        epa->Search(face, KvConvexSupport{origin, 0}, P(0, 0, -1, 0), P(0, 1, 1, 1), P(1, -1, 1, 2), P(-1, -1, 1, 3)));
}
