/*
 * Checks the box arithmetic and the symmetric layer matrices that are packed as bits. Overlap and
 * volume are shown to ignore w, while enclosing works on all four components and skips NaN. The
 * matrix tests go from the index formula, through every pair set and cleared alone, to the exact
 * word and bit where the last pair lands.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/trees/KvAdjacency.h"
#include "engine/trees/KvBounds.h"

using namespace Lattix;

namespace {
KvBounds Box(float _x0, float _y0, float _z0, float _x1, float _y1, float _z1) {
    return KvBounds(_x0, _y0, _z0, 0, _x1, _y1, _z1, 0);
}
} // namespace

struct OverlapCase {
    KvBounds a, b;
    bool overlap;
};

class KvBoundsOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(KvBoundsOverlap, ClosedBoxesOnXYZ) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(KvBounds::Overlap(c.a, c.b), c.overlap);
    // Swapping the arguments must not change the answer, so each row of the table serves both
    // orders.
    EXPECT_EQ(KvBounds::Overlap(c.b, c.a), c.overlap);
}

// The last row has w ranges 5..6 and -9..-8, which are far apart, and still expects an overlap.
INSTANTIATE_TEST_SUITE_P(
    Table, KvBoundsOverlap,
    ::testing::Values(OverlapCase{Box(0, 0, 0, 1, 1, 1), Box(0.5f, 0.5f, 0.5f, 2, 2, 2), true},
                      OverlapCase{Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 2, 1, 1), true},   // shared face
                      OverlapCase{Box(0, 0, 0, 1, 1, 1), Box(1, 1, 1, 2, 2, 2), true},   // shared corner
                      OverlapCase{Box(0, 0, 0, 1, 1, 1), Box(1.0001f, 0, 0, 2, 1, 1), false},
                      OverlapCase{Box(0, 0, 0, 1, 1, 1), Box(0, 0, 2, 1, 1, 3), false},  // apart on z only
                      OverlapCase{KvBounds(0, 0, 0, 5, 1, 1, 1, 6), KvBounds(0, 0, 0, -9, 1, 1, 1, -8), true}));

TEST(KvBounds, VolumeUsesXYZ) {
    EXPECT_EQ(KvBounds::VolumeOf(KvBounds(0, 0, 0, -100, 2, 3, 4, 100)), 24.0f);
}

TEST(KvBounds, EncloseTakesBothCornersOfTheSecondBoxAndSkipsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KvBounds a(0, 0, 0, 0, 1, 1, 1, 1);
    // The second box is "inverted" on x: both its corners count.
    KvBounds b(3, -2, nan, 5, -1, 0.5f, 2, nan);
    // On x the corners 3 and -1 both widen 0..1, giving -1..3. On w the second box offers 5 and
    // NaN, so only the 5 counts and the result is 0..5.
    KvBounds r = KvBounds::Enclose(a, b);
    EXPECT_EQ(r.min.x, -1.0f);
    EXPECT_EQ(r.max.x, 3.0f);
    EXPECT_EQ(r.min.y, -2.0f);
    EXPECT_EQ(r.max.y, 1.0f);
    EXPECT_EQ(r.min.z, 0.0f);
    EXPECT_EQ(r.max.z, 2.0f);
    EXPECT_EQ(r.min.w, 0.0f);
    EXPECT_EQ(r.max.w, 5.0f);

    KvBounds n(nan, nan, nan, nan, nan, nan, nan, nan);
    // A box of nothing but NaN adds no corner, so the result is the other box unchanged.
    KvBounds r2 = KvBounds::Enclose(n, a);
    EXPECT_EQ(r2.min.x, 0.0f);
    EXPECT_EQ(r2.max.z, 1.0f);
}

TEST(KvAdjacency, IndexIsTheUpperTriangle) {
    EXPECT_EQ(KvAdjacency8::Index(0, 0), 0u);
    EXPECT_EQ(KvAdjacency8::Index(0, 7), 7u);
    EXPECT_EQ(KvAdjacency8::Index(1, 1), 8u);
    // Row 0 takes slots 0 to 7, so (1, 1) is slot 8. Eight layers have 8 * 9 / 2 = 36 pairs, which
    // makes 35 the last slot.
    EXPECT_EQ(KvAdjacency8::Index(7, 7), 35u);
    EXPECT_EQ(KvAdjacency8::Index(3, 5), KvAdjacency8::Index(5, 3));
    EXPECT_EQ(KvAdjacency32::Index(31, 31), 527u);
    EXPECT_EQ(KvAdjacency32::Index(1, 0), 1u);
    EXPECT_EQ(KvAdjacency32::Index(1, 1), 32u);
}

template <typename M, uint32_t N>
void CheckEveryPairIsItsOwnSymmetricBit() {
    M m{};
    for (uint32_t i = 0; i < N; ++i) {
        for (uint32_t j = 0; j < N; ++j) EXPECT_FALSE(m.Check(i, j));
    }
    for (uint32_t i = 0; i < N; ++i) {
        for (uint32_t j = i; j < N; ++j) {
            m.Set(i, j, true);
            for (uint32_t a = 0; a < N; ++a) {
                for (uint32_t b = 0; b < N; ++b) {
                    bool expected = (a == i && b == j) || (a == j && b == i);
                    ASSERT_EQ(m.Check(a, b), expected) << i << "," << j << " read " << a << "," << b;
                }
            }
            // Clearing with the indices swapped proves that both orders reach the same bit, and
            // leaves the matrix empty for the next pair.
            m.Set(j, i, false);
            ASSERT_FALSE(m.Check(i, j));
        }
    }
    // Check sees only bits that belong to a pair; reading the raw words also catches a stray bit
    // elsewhere.
    for (uint32_t w = 0; w < M::Words; ++w) EXPECT_EQ(m.packs[w], 0u);
}

TEST(KvAdjacency, EveryPairOf8LayersIsOneSymmetricBit) { CheckEveryPairIsItsOwnSymmetricBit<KvAdjacency8, 8>(); }

TEST(KvAdjacency, EveryPairOf32LayersIsOneSymmetricBit) { CheckEveryPairIsItsOwnSymmetricBit<KvAdjacency32, 32>(); }

TEST(KvAdjacency, LastBitsLandInTheLastWords) {
    KvAdjacency8 m8{};
    m8.Set(7, 7, true);
    // Slot 35 is 32 + 3, so word 1, bit 3. Likewise slot 527 below is 16 * 32 + 15, so word 16,
    // bit 15.
    EXPECT_EQ(m8.packs[1], 1u << 3);
    EXPECT_EQ(m8.packs[0], 0u);
    KvAdjacency32 m32{};
    m32.Set(31, 31, true);
    EXPECT_EQ(m32.packs[16], 1u << 15);
}
