#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/collision/KvConvexSupport.h"
#include "engine/collision/KvFaceSupport.h"
#include "engine/containers/KvHandle.h"

using namespace Lattix;
using Platform::Vec3;
using Platform::Vec4;

namespace {
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float OneUp = std::nextafter(1.0f, 2.0f);  // 1 + 2^-23
const float TwoUp = std::nextafter(OneUp, 2.0f); // 1 + 2^-22
const float FltMax = std::numeric_limits<float>::max();
} // namespace

struct FaceCase {
    Vec3 p0, p1, p2, dir;
    uint32_t index;
};

class KvFaceSupportCases : public ::testing::TestWithParam<FaceCase> {};

TEST_P(KvFaceSupportCases, LowestIndexWithinEpsilonOfTheMaximum) {
    const FaceCase& c = GetParam();
    EXPECT_EQ(KvFaceSupport(c.p0, c.p1, c.p2).Support(c.dir), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KvFaceSupportCases,
    ::testing::Values(FaceCase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1},
                      FaceCase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 2},
                      FaceCase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, 0},
                      // p1 greater by 2^-23: within the tie band, so the lower index wins.
                      FaceCase{{1, 0, 0}, {OneUp, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0},
                      // greater by 2^-22: outside the band.
                      FaceCase{{1, 0, 0}, {TwoUp, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1},
                      // all three tied
                      FaceCase{{1, 0, 0}, {1, 5, 0}, {1, 0, 5}, {1, 0, 0}, 0},
                      FaceCase{{0, 0, 0}, {1, 5, 0}, {1, 0, 5}, {1, 0, 0}, 1},
                      // NaN selects: a NaN direction gives 0, a NaN vertex is taken where it is reached.
                      FaceCase{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {NaN, 0, 0}, 0},
                      FaceCase{{0, 0, 0}, {NaN, 0, 0}, {1, 0, 0}, {1, 0, 0}, 1},
                      FaceCase{{NaN, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0}));

TEST(KvFaceSupport, VertexMapsOtherIndicesToTheLastCorner) {
    const KvFaceSupport f({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    EXPECT_EQ(f.Vertex(0).x, 1.0f);
    EXPECT_EQ(f.Vertex(1).y, 5.0f);
    EXPECT_EQ(f.Vertex(2).z, 9.0f);
    EXPECT_EQ(f.Vertex(3).x, 7.0f);
    EXPECT_EQ(f.Vertex(KvNone).x, 7.0f);
}

TEST(KvConvexSupport, GreatestDotWithExactTiesToTheLowestIndex) {
    const Vec4 pts[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 3, 0, 1}, {OneUp, -9, 0, 1}, {OneUp, 9, 0, 1}};
    const KvConvexSupport cloud{pts, 5};
    // Any amount greater wins: 1 + 2^-23 beats 1; of the two equal to it, the first.
    EXPECT_EQ(cloud.Support({1, 0, 0}), 3u);
    EXPECT_EQ(cloud.Support({-1, 0, 0}), 0u);
    const KvConvexSupport firstThree{pts, 3};
    EXPECT_EQ(firstThree.Support({1, 0, 0}), 1u);
    EXPECT_EQ(cloud.Vertex(4).y, 9.0f);
}

TEST(KvConvexSupport, NoneForEmptyNaNAndLowestValueClouds) {
    const Vec4 pts[] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_EQ((KvConvexSupport{pts, 0}).Support({1, 0, 0}), KvNone);
    EXPECT_EQ((KvConvexSupport{pts, 2}).Support({NaN, 0, 0}), KvNone);
    const Vec4 nans[] = {{NaN, NaN, NaN, 1}, {NaN, 0, 0, 1}};
    EXPECT_EQ((KvConvexSupport{nans, 2}).Support({1, 1, 1}), KvNone);
    // A dot product of exactly -FLT_MAX never rises above the start value.
    const Vec4 low[] = {{-FltMax, 0, 0, 1}};
    EXPECT_EQ((KvConvexSupport{low, 1}).Support({1, 0, 0}), KvNone);
    EXPECT_EQ((KvConvexSupport{low, 1}).Support({-1, 0, 0}), 0u);
    // NaN points are passed over when another point has a number.
    const Vec4 mixed[] = {{NaN, 0, 0, 1}, {2, 0, 0, 1}};
    EXPECT_EQ((KvConvexSupport{mixed, 2}).Support({1, 0, 0}), 1u);
}
