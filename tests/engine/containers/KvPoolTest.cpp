/*
 * Exercises the slot pool and its 32-bit handles, which carry a serial in the high 16 bits and a
 * slot index in the low 16. Slots belong to one pool, while serials come from a counter that all
 * pools share. Add takes the most recently freed slot or else a new one, and a handle exists only
 * while its slot still stores that same value. The last two tests check zeroed records from
 * KvMemory and the pools of the global registry.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvIndex.h"
#include "engine/containers/KvMemory.h"
#include "engine/containers/KvPool.h"

using namespace Lattix;

namespace {

struct Item {
    int32_t a;
    float b;
};

struct OwnedPool {
    KvPool<Item> p = KvPool<Item>::Create();
    ~OwnedPool() { p.Dispose(); }
};

// Draws serials until the next one has the given low 16 bits.
void AdvanceCounterTo(uint32_t _low16) {
    // Looking at the counter consumes a serial, so the loop stops one short of the target: for 0
    // it ends after drawing 0xFFFF. At least one serial is always drawn.
    for (;;) {
        uint32_t peek = KvIndex::Next();
        if (((peek + 1u) & 0xFFFFu) == _low16) return;
    }
}

} // namespace

TEST(KvPool, NewPoolIsEmptyAndKnowsNoHandle) {
    OwnedPool o;
    EXPECT_EQ(o.p.Count(), 0);
    // Slot 0 is a real slot, so an empty free list needs KvNone as its mark; a merely zeroed pool
    // would name slot 0 as free.
    EXPECT_EQ(o.p.Free, KvNone);
    for (uint32_t h : {0u, 0x00010000u, 0x7FFF0003u, KvNone}) EXPECT_FALSE(o.p.Exists(h)) << h;
}

TEST(KvPool, ConsecutiveHandlesDifferInSerialAcrossPools) {
    OwnedPool a;
    KvPool<float> b = KvPool<float>::Create();
    uint32_t h1 = a.p.Add(Item{1, 1});
    uint32_t h2 = b.Add(2.0f);
    uint32_t h3 = a.p.Add(Item{3, 3});
    // The mask covers the wrap: after serial 0xFFFF comes 0, not 0x10000.
    EXPECT_EQ(h2 >> 16, ((h1 >> 16) + 1) & 0xFFFFu);
    EXPECT_EQ(h3 >> 16, ((h2 >> 16) + 1) & 0xFFFFu);
    EXPECT_EQ(h1 & 0xFFFFu, 0u);
    EXPECT_EQ(h2 & 0xFFFFu, 0u);
    EXPECT_EQ(h3 & 0xFFFFu, 1u);
    EXPECT_TRUE(a.p.Exists(h1));
    EXPECT_FALSE(a.p.Exists(h2)); // b's handle, same slot, other serial
    EXPECT_TRUE(b.Exists(h2));
    EXPECT_EQ(a.p.Get(h3).a, 3);
    EXPECT_EQ(a.p.GetPtr(h3), &a.p.Items[1]);
    b.Dispose();
}

TEST(KvPool, RemoveZeroesTheSlotAndReuseGivesANewHandle) {
    OwnedPool o;
    uint32_t h = o.p.Add(Item{5, 6.0f});
    o.p.Remove(h);
    EXPECT_FALSE(o.p.Exists(h));
    // Count covers every slot in use so far, freed ones included; it isn't the number of live
    // items.
    EXPECT_EQ(o.p.Count(), 1);
    EXPECT_EQ(o.p.Items[0].a, 0);
    EXPECT_EQ(o.p.Items[0].b, 0.0f);
    EXPECT_FALSE(o.p.IsLiveSlot(0));
    uint32_t h2 = o.p.Add(Item{7, 8.0f});
    EXPECT_NE(h2, h);
    EXPECT_EQ(h2 & 0xFFFFu, 0u);
    EXPECT_TRUE(o.p.Exists(h2));
    EXPECT_TRUE(o.p.IsLiveSlot(0));
}

TEST(KvPool, FreeListIsLastRemovedFirstReused) {
    OwnedPool o;
    uint32_t h0 = o.p.Add(Item{0, 0});
    uint32_t h1 = o.p.Add(Item{1, 0});
    uint32_t h2 = o.p.Add(Item{2, 0});
    o.p.Remove(h1);
    o.p.Remove(h0);
    EXPECT_FALSE(o.p.IsLiveSlot(0));
    EXPECT_FALSE(o.p.IsLiveSlot(1));
    EXPECT_TRUE(o.p.IsLiveSlot(2));
    // Slot 0 was removed last, so it comes back first, then slot 1. With the list empty, the next
    // add opens slot 3.
    EXPECT_EQ(o.p.Add(Item{10, 0}) & 0xFFFFu, 0u);
    EXPECT_EQ(o.p.Add(Item{11, 0}) & 0xFFFFu, 1u);
    EXPECT_EQ(o.p.Add(Item{12, 0}) & 0xFFFFu, 3u);
    EXPECT_EQ(o.p.Count(), 4);
    EXPECT_TRUE(o.p.Exists(h2));
}

TEST(KvPool, VisitingLiveSlots) {
    OwnedPool o;
    uint32_t h[5];
    for (int32_t i = 0; i < 5; ++i) h[i] = o.p.Add(Item{i, 0});
    o.p.Remove(h[1]);
    o.p.Remove(h[3]);
    int32_t sum = 0;
    for (int32_t i = 0; i < o.p.Count(); ++i) {
        // Freed slots stay within Count, so a visit has to skip them.
        if (!o.p.IsLiveSlot(i)) continue;
        EXPECT_EQ(o.p.IDs[i], h[i]);
        sum += o.p.Items[i].a;
    }
    EXPECT_EQ(sum, 0 + 2 + 4);
}

TEST(KvPool, ClearKillsEveryHandleAndRestartsAtSlotZero) {
    OwnedPool o;
    uint32_t a = o.p.Add(Item{1, 0});
    uint32_t b = o.p.Add(Item{2, 0});
    Item* block = o.p.Items.Ptr;
    // Clear drops the slots but keeps the block, so pointers to old items still point into memory
    // that new items will reuse.
    o.p.Clear();
    EXPECT_FALSE(o.p.Exists(a));
    EXPECT_FALSE(o.p.Exists(b));
    EXPECT_EQ(o.p.Count(), 0);
    EXPECT_EQ(o.p.Items.Ptr, block);
    EXPECT_EQ(o.p.Add(Item{3, 0}) & 0xFFFFu, 0u);
}

TEST(KvPool, SerialWrapsAfter65536Additions) {
    OwnedPool o;
    uint32_t h = o.p.Add(Item{1, 0});
    o.p.Remove(h);
    // Brings the counter round to the serial of the removed handle. The freed slot 0 is reused
    // too, so both halves match and the old handle names the new item.
    AdvanceCounterTo(h >> 16);
    uint32_t again = o.p.Add(Item{2, 0});
    EXPECT_EQ(again, h); // the serial has only 16 bits
    EXPECT_TRUE(o.p.Exists(h));
}

TEST(KvPool, ZeroAndNegativeHandlesAreOrdinary) {
    OwnedPool o;
    AdvanceCounterTo(0);
    uint32_t zero = o.p.Add(Item{1, 0});
    EXPECT_EQ(zero, 0u);
    EXPECT_TRUE(o.p.Exists(0u));
    // Serial 0x8000 sets the top bit of the handle, which makes it negative as an int32_t. Callers
    // must compare with KvNone, not test for a sign or for zero.
    AdvanceCounterTo(0x8000);
    uint32_t negative = o.p.Add(Item{2, 0});
    EXPECT_LT(int32_t(negative), 0);
    EXPECT_NE(negative, KvNone);
    EXPECT_TRUE(o.p.Exists(negative));
    EXPECT_EQ(o.p.Get(negative).a, 2);
}

TEST(KvPool, FullPoolRefusesInsteadOfAliasingSlotZero) {
    KvPool<uint8_t> p = KvPool<uint8_t>::Create();
    // Fills slots 0 to 0xFFFE, 65535 in all.
    for (int32_t i = 0; i < KvPool<uint8_t>::MaxSlots; ++i) ASSERT_NE(p.Add(uint8_t(i)), KvNone) << i;
    EXPECT_EQ(p.Count(), 65535);
    uint32_t slot0 = p.IDs[0];

    // Slot 0xFFFF is never used: with serial 0xFFFF its handle would read as none.
    AdvanceCounterTo(0xFFFF);
    // The refused add must leave the count and slot 0 untouched; an index cut to 16 bits could
    // otherwise land on a live item.
    EXPECT_EQ(p.Add(uint8_t(1)), KvNone);
    EXPECT_EQ(p.Count(), 65535);
    EXPECT_EQ(p.IDs[0], slot0);
    EXPECT_FALSE(p.Exists(KvNone));

    // A freed slot is still reused.
    p.Remove(slot0);
    uint32_t reused = p.Add(uint8_t(2));
    EXPECT_NE(reused, KvNone);
    EXPECT_EQ(reused & 0xFFFFu, 0u);
    p.Dispose();
}

TEST(KvMemory, NewGivesZeroedAlignedRecords) {
    struct Record {
        double d[5];
        int32_t i;
    };
    for (int k = 0; k < 16; ++k) {
        Record* r = KvMemory::New<Record>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) & 15u, 0u);
        EXPECT_EQ(r->i, 0);
        for (double d : r->d) EXPECT_EQ(d, 0.0);
        KvMemory::Delete(r);
    }
    // The type is spelled out because it can't be deduced from nullptr.
    KvMemory::Delete<Record>(nullptr);
}

TEST(KvGlobals, EveryPoolIsCreatedAndUsable) {
    KvGlobals* g = KvGlobals::Get();
    ASSERT_TRUE(g->initialized);
    EXPECT_EQ(g, KvGlobals::Get());
    uint32_t h = g->trussLocals.Add(Platform::Mat4{});
    EXPECT_TRUE(g->trussLocals.Exists(h));
    // The registry outlives this test, so the slot is given back.
    g->trussLocals.Remove(h);
    // Holds only as long as nothing earlier in the process has left a freed slot in these pools.
    EXPECT_EQ(g->worlds.Free, KvNone);
    EXPECT_EQ(g->convexes.Free, KvNone);
}
