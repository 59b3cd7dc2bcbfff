/*
 * Checks how a grid of unit heights becomes ground: sample points, heights between samples,
 * normals, and the bookkeeping around changes. Most tests start from the same small hill, so
 * expected values can be worked out by hand from its extents and samples. A change that is refused
 * leaves the size and version alone, while an accepted one raises the version.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/TerrainData.h"

#include "../ExpectMaths.h"

using namespace Platform;
using PlatformTest::ExpectNear;

namespace {

// 3 by 3 samples over 20 m by 10 m, heights scaled by 4 m.
TerrainData Hill() {
    TerrainData data;
    data.setExtents({20.0f, 4.0f, 10.0f});
    // Samples run along x first, then z: the 1.0 at index 4 is (1, 1), and the 0.25 at index 7 is
    // (1, 2).
    data.SetHeights(3, 3, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.25f, 0.0f});
    return data;
}

} // namespace

TEST(TerrainData, SamplePointsFollowThePhysicsFormula) {
    TerrainData data = Hill();
    ExpectNear(data.Point(0, 0), {0.0f, 0.0f, 0.0f});
    // Three samples make two steps, so x is 1 * 20 / 2 = 10, z is 1 * 10 / 2 = 5, and y is 1.0 *
    // 4.
    ExpectNear(data.Point(1, 1), {10.0f, 4.0f, 5.0f});
    ExpectNear(data.Point(2, 1), {20.0f, 2.0f, 5.0f});
    ExpectNear(data.Point(1, 2), {10.0f, 1.0f, 10.0f});
}

TEST(TerrainData, HeightBetweenSamplesLiesOnTheCollisionTriangles) {
    TerrainData data = Hill();
    // Cell (0, 0): samples h00 = 0, h10 = 0, h01 = 0, h11 = 1; split from (0,0) to (1,1).
    EXPECT_FLOAT_EQ(data.SampleHeight(10.0f, 5.0f), 4.0f);  // on sample (1, 1)
    EXPECT_FLOAT_EQ(data.SampleHeight(5.0f, 2.5f), 2.0f);   // middle of the diagonal
    // Cell fractions are 0.75 and 0.25, so the triangle gives 0.25 * 4 = 1; bilinear blending
    // would give 0.75.
    EXPECT_FLOAT_EQ(data.SampleHeight(7.5f, 1.25f), 1.0f);  // below the diagonal: (x,z)-(x+1,z)-(x+1,z+1)
    EXPECT_FLOAT_EQ(data.SampleHeight(2.5f, 3.75f), 1.0f);  // above it: (x,z)-(x+1,z+1)-(x,z+1)
    EXPECT_FLOAT_EQ(data.SampleHeight(-50.0f, 5.0f), 0.0f); // clamped to the edge
    EXPECT_FLOAT_EQ(data.SampleHeight(20.0f, 5.0f), 2.0f);  // the far edge itself
}

TEST(TerrainData, NormalsPointUpAndLeanAwayFromHigherGround) {
    TerrainData data = Hill();
    Vec3 flat = data.Normal(1, 1);
    EXPECT_GT(flat.y, 0.0f);
    Vec3 slope = data.Normal(0, 1); // the ground rises towards +x
    EXPECT_GT(slope.y, 0.0f);
    EXPECT_LT(slope.x, 0.0f);
    EXPECT_NEAR(Length(slope), 1.0f, 1e-5f);
}

TEST(TerrainData, RefusesMismatchedSizes) {
    TerrainData data = Hill();
    uint64_t version = data.version();
    LogCapture log;
    // The count matches here, but one sample along x spans no cell.
    EXPECT_FALSE(data.SetHeights(1, 3, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(data.SetHeights(2, 2, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(data.SetDetailDensity(std::vector<float>(4, 1.0f)));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(data.sizeX(), 3);
    EXPECT_EQ(data.version(), version);
    EXPECT_TRUE(data.SetDetailDensity(std::vector<float>(9, 1.0f)));
    EXPECT_GT(data.version(), version);
    // New heights drop the grass, whose size they may no longer match.
    EXPECT_TRUE(data.SetHeights(2, 2, {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(data.detailDensity().empty());
}

TEST(TerrainData, ItsIdNamesTheSurfaceAndChangesWithIt) {
    TerrainData data = Hill();
    const TerrainData copy = data;
    EXPECT_EQ(copy.id(), data.id());
    const uint64_t before = data.id();
    data.SetDetailDensity(std::vector<float>(9, 0.5f));
    EXPECT_EQ(data.id(), before) << "grass is not part of the surface";
    data.SetHeights(3, 3, std::vector<float>(9, 0.25f));
    EXPECT_NE(data.id(), before);
    const uint64_t reshaped = data.id();
    data.setExtents({1.0f, 1.0f, 1.0f});
    EXPECT_NE(data.id(), reshaped);
    EXPECT_EQ(copy.id(), before);
    // Two empty terrains still differ, so equal content alone does not make equal ids.
    EXPECT_NE(TerrainData().id(), TerrainData().id());
}

TEST(TerrainData, HeightsAreHeldToTheUnitRangeAndExtentsPositive) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN has to become a number too, here 0, and the negative extent loses its sign.
    const TerrainData data(2, std::vector<float>{-1.0f, 2.0f, nan, 0.5f}, {2.0f, -4.0f, 2.0f});
    EXPECT_EQ(data.heights(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
    ExpectNear(data.extents(), {2.0f, 4.0f, 2.0f});
}
