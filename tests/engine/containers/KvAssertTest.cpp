#include <gtest/gtest.h>

#include "engine/containers/KvArray.h"
#include "engine/containers/KvPool.h"

using namespace Lattix;

// The Test build checks the core's invariants: an index past the elements in
// use, or removing a handle twice, stops the program where it happens.
TEST(KvAssertDeathTest, IndexPastTheLengthAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KvArray<int32_t> a{};
    a.Add(1);
    EXPECT_EQ(a[0], 1);
    EXPECT_DEATH(static_cast<void>(a[1]), "invariant broken: _i >= 0 && _i < Length");
    EXPECT_DEATH(static_cast<void>(a[-1]), "invariant broken");
    a.Dispose();
}

TEST(KvAssertDeathTest, RemovingAStaleHandleAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KvPool<int32_t> pool = KvPool<int32_t>::Create();
    const uint32_t h = pool.Add(7);
    pool.Remove(h);
    EXPECT_DEATH(pool.Remove(h), "invariant broken: Exists\\(_handle\\)");
    pool.Dispose();
}
