/*
 * Checks that the live block count follows allocation, growth and freeing. Counts are compared
 * with a starting value, because the counter covers the whole process.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/containers/KvMemory.h"

using namespace Lattix;

TEST(KvMemory, CountsLiveBlocksThroughAllocationsGrowthAndFrees) {
    const std::int64_t before = KvMemory::LiveBlocks();
    void* a = KvMemory::Allocate(40);
    // A request for zero bytes still yields a counted block, which must be freed.
    void* b = KvMemory::Allocate(0);
    EXPECT_EQ(KvMemory::LiveBlocks(), before + 2);
    KvMemory::Free(a);
    KvMemory::Free(nullptr); // nothing to free, nothing counted
    EXPECT_EQ(KvMemory::LiveBlocks(), before + 1);
    KvMemory::Free(b);
    // An array that grows swaps its block: still one.
    KvArray<int32_t> grown{};
    for (int32_t i = 0; i < 100; ++i) grown.Add(i);
    EXPECT_EQ(KvMemory::LiveBlocks(), before + 1);
    grown.Dispose();
    EXPECT_EQ(KvMemory::LiveBlocks(), before);
}
