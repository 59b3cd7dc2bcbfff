/*
 * Pins down how the growable array manages its block: when it allocates, how far it grows, what it
 * zeroes and when pointers into it stay valid. An array starts as a zero value without a block,
 * Add and Resize grow it on demand, and Dispose returns it to that first state. Shortening or
 * clearing keeps the block, so the tests compare Ptr before and after to tell reuse from
 * reallocation. Searching works on raw bytes rather than on the element type's own equality.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/containers/KvArray.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec4.h"

using namespace Lattix;

namespace {

// A multiple of 16 has its low four address bits clear.
bool Aligned16(const void* _p) { return (reinterpret_cast<uintptr_t>(_p) & 15u) == 0; }

// Owns an array for one test so every block is disposed (LeakSanitizer checks).
template <typename T>
struct Owned {
    KvArray<T> a{};
    ~Owned() { a.Dispose(); }
};

} // namespace

TEST(KvArray, ZeroValueIsEmptyAndFirstAddAllocatesFour) {
    Owned<int32_t> o;
    EXPECT_FALSE(o.a.IsCreated());
    EXPECT_EQ(o.a.Length, 0);
    EXPECT_EQ(o.a.Capacity, 0);
    o.a.Add(7);
    EXPECT_TRUE(o.a.IsCreated());
    EXPECT_EQ(o.a.Capacity, 4);
    EXPECT_EQ(o.a.Length, 1);
    EXPECT_EQ(o.a[0], 7);
}

TEST(KvArray, AddDoublesCapacity) {
    Owned<int32_t> o;
    // Capacity after each add: the fifth element outgrows 4 and the ninth outgrows 8.
    int32_t seen[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        o.a.Add(i);
        EXPECT_EQ(o.a.Capacity, seen[i]) << "after add " << i;
    }
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(o.a[i], i);
    // The 33rd element no longer fits in 32, which takes the capacity to 64.
    for (int32_t i = 9; i < 33; ++i) o.a.Add(i);
    EXPECT_EQ(o.a.Capacity, 64);
}

struct ResizeCase {
    int32_t startCapacity;
    int32_t length;
    int32_t capacity;
};

class KvArrayResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(KvArrayResize, GrowsByTheLargerOfLengthAndDouble) {
    const ResizeCase c = GetParam();
    Owned<float> o;
    // A start of 0 skips Reserve, so Resize meets an array that has no block yet.
    if (c.startCapacity) o.a.Reserve(c.startCapacity);
    o.a.Resize(c.length);
    EXPECT_EQ(o.a.Capacity, c.capacity);
    EXPECT_EQ(o.a.Length, c.length);
    for (int32_t i = 0; i < c.length; ++i) EXPECT_EQ(o.a[i], 0.0f);
}

// A length that doesn't fit gives max(length, 2 * capacity): 5 on 4 gives 8, 20 on 4 gives 20. A
// length that fits leaves the capacity alone, even when it is shorter or zero.
INSTANTIATE_TEST_SUITE_P(Table, KvArrayResize,
                         ::testing::Values(ResizeCase{0, 3, 3}, ResizeCase{4, 5, 8}, ResizeCase{4, 20, 20},
                                           ResizeCase{4, 4, 4}, ResizeCase{8, 2, 8}, ResizeCase{0, 0, 0}));

TEST(KvArray, AddAfterResizeThreeGrowsToSix) {
    Owned<float> o;
    o.a.Resize(3);
    EXPECT_EQ(o.a.Capacity, 3);
    o.a.Add(1.0f);
    // Doubling starts from the exact 3 that Resize allocated; capacities aren't rounded to powers
    // of two.
    EXPECT_EQ(o.a.Capacity, 6);
    EXPECT_EQ(o.a.Length, 4);
}

TEST(KvArray, ShrinkThenGrowReexposesZeros) {
    Owned<int32_t> o;
    for (int32_t i = 1; i <= 6; ++i) o.a.Add(i);
    int32_t* block = o.a.Ptr;
    o.a.Resize(2);
    EXPECT_EQ(o.a.Capacity, 8);
    EXPECT_EQ(o.a.Ptr, block);
    // Six elements still fit in the block of 8, where 3 to 6 were stored earlier. No fresh memory
    // is involved, so Resize itself must see to the zeros.
    o.a.Resize(6);
    EXPECT_EQ(o.a[0], 1);
    EXPECT_EQ(o.a[1], 2);
    for (int32_t i = 2; i < 6; ++i) EXPECT_EQ(o.a[i], 0) << i;
}

TEST(KvArray, ReserveNeverShrinksAndKeepsElements) {
    Owned<int32_t> o;
    for (int32_t i = 0; i < 5; ++i) o.a.Add(i * 10);
    int32_t* block = o.a.Ptr;
    o.a.Reserve(8);
    // Neither 8 nor 3 exceeds the present capacity of 8, so both calls leave the block where it
    // is.
    o.a.Reserve(3);
    EXPECT_EQ(o.a.Ptr, block);
    EXPECT_EQ(o.a.Capacity, 8);
    o.a.Reserve(100);
    EXPECT_NE(o.a.Ptr, block);
    EXPECT_EQ(o.a.Capacity, 100);
    EXPECT_EQ(o.a.Length, 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(o.a[i], i * 10);
}

TEST(KvArray, ClearKeepsBlockAndDisposeTwiceIsHarmless) {
    KvArray<int32_t> a{};
    a.Add(1);
    a.Add(2);
    a.Clear();
    EXPECT_TRUE(a.IsCreated());
    EXPECT_EQ(a.Length, 0);
    EXPECT_EQ(a.Capacity, 4);
    a.Dispose();
    EXPECT_FALSE(a.IsCreated());
    EXPECT_EQ(a.Capacity, 0);
    // The first Dispose left no block and a capacity of 0, so this one finds nothing to free.
    a.Dispose();
    EXPECT_FALSE(a.IsCreated());
    a.Add(3); // usable again after Dispose
    EXPECT_EQ(a[0], 3);
    a.Dispose();
}

TEST(KvArray, LastAndRemoveLast) {
    Owned<int32_t> o;
    o.a.Add(4);
    o.a.Add(9);
    EXPECT_EQ(o.a.Last(), 9);
    o.a.RemoveLast();
    EXPECT_EQ(o.a.Last(), 4);
    EXPECT_EQ(o.a.Length, 1);
}

TEST(KvArray, IndexOfComparesBytes) {
    Owned<float> o;
    EXPECT_EQ(o.a.IndexOf(1.0f), -1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    o.a.Add(0.0f);
    o.a.Add(nan);
    o.a.Add(2.0f);
    o.a.Add(2.0f);
    // -0.0f == 0.0f holds for floats, but the sign bit differs, so the bytes don't match. A NaN is
    // the reverse: unequal to itself, yet found by its bits.
    EXPECT_EQ(o.a.IndexOf(-0.0f), -1);
    EXPECT_EQ(o.a.IndexOf(0.0f), 0);
    EXPECT_EQ(o.a.IndexOf(nan), 1);
    // With duplicates at 2 and 3, the lowest index is returned.
    EXPECT_EQ(o.a.IndexOf(2.0f), 2);
    uint32_t otherNanBits = 0x7FC00001u;
    float otherNan;
    std::memcpy(&otherNan, &otherNanBits, 4);
    EXPECT_EQ(o.a.IndexOf(otherNan), -1);
}

TEST(KvArray, IndexOfIncludesPaddingBytes) {
    struct Padded {
        uint8_t tag;
        // three padding bytes
        uint32_t value;
    };
    Owned<Padded> o;
    Padded stored;
    std::memset(&stored, 0, sizeof stored);
    stored.tag = 1;
    stored.value = 5;
    o.a.Add(stored);
    Padded probe;
    // Fills the padding with other bytes than the stored element has. The fields set below are
    // equal, but the search still fails, so a struct with padding must be zeroed before it is
    // stored or looked up.
    std::memset(&probe, 0xAB, sizeof probe);
    probe.tag = 1;
    probe.value = 5;
    EXPECT_EQ(o.a.IndexOf(probe), -1);
    std::memset(&probe, 0, sizeof probe);
    probe.tag = 1;
    probe.value = 5;
    EXPECT_EQ(o.a.IndexOf(probe), 0);
}

TEST(KvArray, CopyFrom) {
    Owned<int32_t> src, dst;
    for (int32_t i = 0; i < 6; ++i) src.a.Add(i + 1);
    dst.a.Add(99);
    dst.a.CopyFrom(src.a);
    EXPECT_EQ(dst.a.Length, 6);
    EXPECT_EQ(dst.a.Capacity, 8); // from 4, by the Resize rule
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(dst.a[i], i + 1);
    // Each array must own its block, since both are disposed at the end of the test.
    EXPECT_NE(dst.a.Ptr, src.a.Ptr);

    Owned<int32_t> empty;
    int32_t* block = dst.a.Ptr;
    dst.a.CopyFrom(empty.a);
    EXPECT_EQ(dst.a.Length, 0);
    EXPECT_EQ(dst.a.Ptr, block);
}

TEST(KvArray, UnsignedAndSignedIndexersReachTheSameElement) {
    Owned<int32_t> o;
    for (int32_t i = 0; i < 5; ++i) o.a.Add(i);
    EXPECT_EQ(&o.a[int32_t(3)], &o.a[uint32_t(3)]);
}

TEST(KvArray, EveryBlockIs16ByteAligned) {
    Owned<uint8_t> bytes;
    Owned<Platform::Mat4> mats;
    Owned<Platform::Vec4> vecs;
    for (int32_t i = 0; i < 200; ++i) {
        bytes.a.Add(uint8_t(i));
        EXPECT_TRUE(Aligned16(bytes.a.Ptr));
        mats.a.Add(Platform::Mat4{});
        EXPECT_TRUE(Aligned16(mats.a.Ptr));
    }
    // Each length is more than twice the one before, so every Resize has to allocate again.
    for (int32_t n : {1, 3, 17, 1001}) {
        vecs.a.Resize(n);
        EXPECT_TRUE(Aligned16(vecs.a.Ptr));
    }
}
