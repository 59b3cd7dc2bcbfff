#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/collision/LibcxxSort.h"

using namespace Lattix;

namespace {

// Faces keyed by rank: face i has d = -rank[i], so lower ranks sort first and faces of
// equal rank are ties whose final order only the exact procedure decides.
struct Table {
    std::vector<KvEpa::Face> faces;
    std::vector<uint32_t> queue;

    explicit Table(const std::vector<int>& _ranks) : faces(_ranks.size()), queue(_ranks.size()) {
        for (size_t i = 0; i < _ranks.size(); ++i) faces[i].d = -float(_ranks[i]);
        std::iota(queue.begin(), queue.end(), 0u);
    }

    std::vector<uint32_t> Sorted() {
        LibcxxSort::Sort(queue.data(), queue.data() + queue.size(), faces.data());
        return queue;
    }
};

std::vector<uint32_t> Range(uint32_t _from, uint32_t _to) {
    std::vector<uint32_t> r(_to - _from);
    std::iota(r.begin(), r.end(), _from);
    return r;
}

std::vector<uint32_t> Concat(std::vector<uint32_t> _a, const std::vector<uint32_t>& _b) {
    _a.insert(_a.end(), _b.begin(), _b.end());
    return _a;
}

} // namespace

TEST(LibcxxSort, CompIsGreaterPlaneOffset) {
    KvEpa::Face f[2] = {};
    f[0].d = -0.5f;
    f[1].d = -0.25f;
    EXPECT_TRUE(LibcxxSort::Comp(f, 1, 0));
    EXPECT_FALSE(LibcxxSort::Comp(f, 0, 1));
    EXPECT_FALSE(LibcxxSort::Comp(f, 0, 0));
}

struct SmallCase {
    std::vector<int> ranks;
    std::vector<uint32_t> order;
    uint32_t swaps; // from Sort3/4/5 where the length is 3, 4 or 5
};

class LibcxxSortSmall : public ::testing::TestWithParam<SmallCase> {};

// Worked by hand through the three-, four- and five-element sorters.
TEST_P(LibcxxSortSmall, SortersGiveTheWorkedOrderAndSwapCount) {
    const SmallCase& c = GetParam();
    Table t(c.ranks);
    uint32_t* q = t.queue.data();
    const KvEpa::Face* f = t.faces.data();
    uint32_t swaps = 0;
    switch (c.ranks.size()) {
    case 3:
        swaps = LibcxxSort::Sort3(q, q + 1, q + 2, f);
        break;
    case 4:
        swaps = LibcxxSort::Sort4(q, q + 1, q + 2, q + 3, f);
        break;
    case 5:
        swaps = LibcxxSort::Sort5(q, q + 1, q + 2, q + 3, q + 4, f);
        break;
    default:
        FAIL();
    }
    EXPECT_EQ(t.queue, c.order);
    EXPECT_EQ(swaps, c.swaps);
    // Sort takes the same route for these lengths.
    EXPECT_EQ(Table(c.ranks).Sorted(), c.order);
}

INSTANTIATE_TEST_SUITE_P(Worked, LibcxxSortSmall,
                         ::testing::Values(SmallCase{{0, 0, 0}, {0, 1, 2}, 0}, SmallCase{{0, 1, 2}, {0, 1, 2}, 0},
                                           SmallCase{{0, 2, 1}, {0, 2, 1}, 1}, SmallCase{{1, 0, 2}, {1, 0, 2}, 1},
                                           SmallCase{{1, 2, 0}, {2, 0, 1}, 2}, SmallCase{{2, 0, 1}, {1, 2, 0}, 2},
                                           SmallCase{{2, 1, 0}, {2, 1, 0}, 1}, SmallCase{{1, 1, 0}, {2, 0, 1}, 2},
                                           SmallCase{{1, 0, 0}, {1, 2, 0}, 2}, SmallCase{{0, 1, 0}, {0, 2, 1}, 1},
                                           SmallCase{{1, 0, 1}, {1, 0, 2}, 1}, SmallCase{{0, 1, 1, 0}, {0, 3, 1, 2}, 2},
                                           SmallCase{{1, 0, 1, 0, 0}, {1, 3, 4, 0, 2}, 5}));

TEST(LibcxxSort, TwoElements) {
    EXPECT_EQ(Table({1, 0}).Sorted(), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Table({0, 0}).Sorted(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Table({0, 1}).Sorted(), (std::vector<uint32_t>{0, 1}));
}

// Up to 30 elements: three-element sort, then plain insertion, which keeps ties in order.
TEST(LibcxxSort, InsertionRangeKeepsTiesInOrder) {
    EXPECT_EQ(Table({2, 1, 2, 0, 1, 0, 2, 1, 0, 1}).Sorted(), (std::vector<uint32_t>{3, 5, 8, 1, 4, 7, 9, 0, 2, 6}));
}

// A queue whose keys are all equal is left as it is at every length, both partitions included.
TEST(LibcxxSort, AllEqualKeysLeaveTheQueueUnchanged) {
    for (uint32_t len : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 30u, 31u, 50u, 64u, 1000u, 1200u}) {
        EXPECT_EQ(Table(std::vector<int>(len, 7)).Sorted(), Range(0, len)) << len;
    }
}

// 31 elements of ranks 1, 0, 2 repeating: median of three, a guard found on the way down,
// then the unguarded partition. Worked by hand: the pivot's ties end up scattered.
TEST(LibcxxSort, PartitionWithEqualKeys) {
    std::vector<int> ranks(31);
    for (int i = 0; i < 31; ++i) ranks[i] = (i % 3 == 0) ? 1 : (i % 3 == 1 ? 0 : 2);
    const std::vector<uint32_t> expected = {28, 1,  25, 22, 4,  19, 16, 7,  13, 10, 9,  12, 15, 6,  18, 21,
                                            3,  24, 27, 0,  30, 11, 8,  14, 17, 5,  20, 23, 2,  26, 29};
    EXPECT_EQ(Table(ranks).Sorted(), expected);
}

// The pivot equals the first element and nothing sorts before it: the range splits into the
// elements equal to the first and the rest, and the sort restarts on the rest.
TEST(LibcxxSort, EqualToFirstPartitionRestartsOnTheRest) {
    std::vector<int> ranks(31);
    for (int i = 0; i < 31; ++i) ranks[i] = i % 2;
    const std::vector<uint32_t> expected = {0,  28, 2,  26, 4, 24, 6, 22, 8, 20, 10, 18, 12, 16, 14, 30,
                                            13, 17, 11, 19, 9, 21, 7, 23, 5, 25, 3,  27, 1,  29, 15};
    EXPECT_EQ(Table(ranks).Sorted(), expected);
}

// As above, but the last element also equals the first, so the split needs its own guard.
TEST(LibcxxSort, EqualToFirstPartitionWithGuardedEnd) {
    std::vector<int> ranks(31, 0);
    for (int i : {3, 7, 10, 20, 21, 29}) ranks[i] = 1;
    const std::vector<uint32_t> expected = {0,  1,  2,  30, 4,  5,  6,  28, 8,  9,  27, 11, 12, 13, 14, 15,
                                            16, 17, 18, 19, 26, 25, 22, 23, 24, 21, 20, 10, 7,  29, 3};
    EXPECT_EQ(Table(ranks).Sorted(), expected);
}

TEST(LibcxxSort, IncompleteInsertionGivesUpAfterTheEighthMove) {
    // Twelve distinct keys in reverse: every element after the first three moves; the eighth
    // is e10, which is not the last, so the pass stops there with e11 untouched.
    std::vector<int> ranks(12);
    for (int i = 0; i < 12; ++i) ranks[i] = 11 - i;
    Table t(ranks);
    EXPECT_FALSE(LibcxxSort::InsertionSortIncomplete(t.queue.data(), t.queue.data() + 12, t.faces.data()));
    EXPECT_EQ(t.queue, (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}));

    // With eleven the eighth move is the last element: sorted, so true.
    ranks.resize(11);
    for (int i = 0; i < 11; ++i) ranks[i] = 10 - i;
    Table u(ranks);
    EXPECT_TRUE(LibcxxSort::InsertionSortIncomplete(u.queue.data(), u.queue.data() + 11, u.faces.data()));
    EXPECT_EQ(u.queue, (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Ties do not count as moves.
    Table v({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(LibcxxSort::InsertionSortIncomplete(v.queue.data(), v.queue.data() + 16, v.faces.data()));
    EXPECT_EQ(v.queue, Range(0, 16));
}

// 62 elements partitioned without a swap: the right side is already sorted, the left one
// makes the incomplete insertion give up after eight moves and is then partitioned itself,
// which reverses part of a run of ties. Worked by hand.
TEST(LibcxxSort, SwaplessPartitionWithIncompleteLeftSide) {
    std::vector<int> ranks(62, 3);
    for (int i = 0; i < 31; ++i) ranks[i] = (i >= 3 && i % 2 == 1) ? 0 : 1;
    ranks[31] = 2; // the pivot
    const std::vector<uint32_t> left = {3,  5,  7,  9, 11, 13, 15, 17, 29, 27, 25, 23, 21, 19, 10, 12,
                                        14, 16, 18, 8, 20, 6,  22, 4,  24, 2,  26, 1,  28, 0,  30};
    EXPECT_EQ(Table(ranks).Sorted(), Concat(left, Range(31, 62)));
}

// Long ranges take the pivot as the median of five; distinct keys have one sorted order.
TEST(LibcxxSort, LongRangeWithFivePointPivotSorts) {
    std::vector<int> ranks(1200);
    for (int i = 0; i < 1200; ++i) ranks[i] = (i * 7919) % 1200; // a permutation
    Table t(ranks);
    const std::vector<uint32_t> out = t.Sorted();
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(ranks[out[i]], int(i));
}

TEST(LibcxxSort, SwapExchanges) {
    uint32_t a = 3;
    uint32_t b = 9;
    LibcxxSort::Swap(a, b);
    EXPECT_EQ(a, 9u);
    EXPECT_EQ(b, 3u);
}
