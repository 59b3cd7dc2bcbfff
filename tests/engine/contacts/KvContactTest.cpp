/*
 * Drives a contact's byte stream of point records through its add methods and reads the result
 * back by offset. Each record is a 4-byte header with kind and size, then the payload; Find
 * returns a payload offset or -1, and Next turns that into the offset of the following header,
 * where the search resumes. What happens to a repeated point depends on its kind: the truss pairs
 * tested keep the first one stored, the static points keep the deepest.
 */
#include <gtest/gtest.h>

#include "engine/containers/KvHandle.h"
#include "engine/contacts/KvContact.h"

using namespace Lattix;
using Platform::Vec3;

namespace {

// The destructor runs even when a failed ASSERT leaves the test early, so the block is still
// freed.
struct OwnedContact {
    KvContact c = KvContact::Create(nullptr, 1, 2);
    ~OwnedContact() { c.Dispose(); }

    int Count(int16_t _kind) const {
        int n = 0;
        for (int32_t at = c.Find(_kind, 0); at >= 0; at = c.Find(_kind, c.Next(at))) ++n;
        return n;
    }
};

NXPoint Nx(uint32_t _node, float _d, float _nz = 1.0f) { return NXPoint{_node, {0, 0, _nz}, _d, 0.5f, 0.4f, {}}; }

EXPoint Ex(uint32_t _a0, uint32_t _a1, float _s, float _d) {
    return EXPoint{_a0, _a1, _s, {0, 1, 0}, _d, 0.5f, 0.4f, {}};
}

} // namespace

TEST(KvContact, NewContactIsEmptyWithAZeroSummary) {
    OwnedContact o;
    EXPECT_TRUE(o.c.Empty());
    for (int16_t k = 0; k < 12; ++k) EXPECT_EQ(o.c.Find(k, 0), -1);
    EXPECT_EQ(o.c.prevA, KvNone);
    EXPECT_EQ(o.c.nextB, KvNone);
    EXPECT_EQ(o.c.impulse.x, 0.0f);
    EXPECT_EQ(o.c.distance, 0.0f);
    // Creating a contact allocates no data block; the first record does.
    EXPECT_FALSE(o.c.data.IsCreated());
}

TEST(KvContact, AppendWritesHeaderAndPayload) {
    OwnedContact o;
    o.c.Append(KvKindNX, Nx(3, -0.01f));
    EXPECT_EQ(o.c.data.Length, 44);
    const int32_t at = o.c.Find(KvKindNX, 0);
    ASSERT_EQ(at, 4);
    EXPECT_EQ(o.c.Next(at), 44);
    EXPECT_EQ(o.c.KindAt(0), KvKindNX);
    EXPECT_EQ(o.c.SizeAt(0), 40);
    EXPECT_EQ(o.c.Read<NXPoint>(at).a0, 3u);
    // A second kind behind it is found past the first record.
    o.c.Append(KvKindEE, EEPoint{1, 2, 3, 4, 0.5f, 0.5f, {0, 0, 1}, 0, 0, 0, {}});
    EXPECT_EQ(o.c.Find(KvKindEE, 0), 48);
    // Offset 44 is the EE record's header, so the search starts behind the NX record and can't see
    // it.
    EXPECT_EQ(o.c.Find(KvKindNX, 44), -1);
    EXPECT_EQ(o.c.data.Length, 44 + 64);
}

TEST(KvContact, TrussPairsKeepTheFirstPoint) {
    OwnedContact o;
    o.c.AddNN(NNPoint{1, 2, {0, 0, 1}, -0.1f, 0.5f, 0.4f, {}});
    // Deeper than the stored point, yet dropped: the two node indices decide the match, and depth
    // plays no part.
    o.c.AddNN(NNPoint{1, 2, {1, 0, 0}, -0.9f, 0.9f, 0.9f, {}});
    o.c.AddNN(NNPoint{1, 3, {1, 0, 0}, -0.2f, 0.9f, 0.9f, {}});
    ASSERT_EQ(o.Count(KvKindNN), 2);
    const NNPoint first = o.c.Read<NNPoint>(o.c.Find(KvKindNN, 0));
    EXPECT_EQ(first.n.z, 1.0f);
    EXPECT_EQ(first.d, -0.1f);
    EXPECT_EQ(first.f0, 0.5f);
    o.c.AddFN(FNPoint{1, 2, 3, 9, 0.1f, 0.1f, {}, 0, 0, 0, {}});
    o.c.AddFN(FNPoint{1, 3, 2, 9, 0.1f, 0.1f, {}, 0, 0, 0, {}}); // other corner order: another face point
    EXPECT_EQ(o.Count(KvKindFN), 2);
}

TEST(KvContact, StaticPointsKeepTheDeepest) {
    OwnedContact o;
    o.c.AddNX(KvKindNX, Nx(5, -0.02f, 1.0f));
    o.c.AddNX(KvKindNX, Nx(5, -0.02f, -1.0f)); // equal: kept as stored
    EXPECT_EQ(o.c.Read<NXPoint>(o.c.Find(KvKindNX, 0)).n.z, 1.0f);
    o.c.AddNX(KvKindNX, Nx(5, 0.01f, -1.0f)); // shallower
    EXPECT_EQ(o.c.Read<NXPoint>(o.c.Find(KvKindNX, 0)).d, -0.02f);
    o.c.AddNX(KvKindNX, Nx(5, -0.05f, -1.0f)); // deeper: replaces every field
    const NXPoint p = o.c.Read<NXPoint>(o.c.Find(KvKindNX, 0));
    EXPECT_EQ(p.d, -0.05f);
    EXPECT_EQ(p.n.z, -1.0f);
    EXPECT_EQ(o.Count(KvKindNX), 1);
    // The same node against a rigid-carried shape is a point of its own.
    o.c.AddNX(KvKindNXRigid, Nx(5, -0.01f));
    EXPECT_EQ(o.Count(KvKindNX), 1);
    EXPECT_EQ(o.Count(KvKindNXRigid), 1);
}

TEST(KvContact, EdgePointsMatchEitherWayRound) {
    OwnedContact o;
    o.c.AddEX(KvKindEX, Ex(3, 7, 0.25f, -0.01f));
    // The third value runs from the first node to the second, so 0.25 from node 3 is 1 - 0.25 =
    // 0.75 from node 7.
    o.c.AddEX(KvKindEX, Ex(7, 3, 0.75f, -0.03f)); // the same spot, reversed: deeper wins
    ASSERT_EQ(o.Count(KvKindEX), 1);
    const EXPoint p = o.c.Read<EXPoint>(o.c.Find(KvKindEX, 0));
    EXPECT_EQ(p.a0, 7u); // overwritten whole
    EXPECT_EQ(p.d, -0.03f);
    o.c.AddEX(KvKindEX, Ex(7, 3, 0.75f + 1e-6f, -0.5f)); // another spot
    EXPECT_EQ(o.Count(KvKindEX), 2);
    o.c.AddFX(KvKindFX, FXPoint{1, 2, 3, 0.2f, 0.3f, {}, -0.1f, 0, 0, {}});
    // Floats near 0.3 lie about 3e-8 apart, so adding 1e-8 rounds back to 0.3f and both points
    // have equal coordinates.
    o.c.AddFX(KvKindFX, FXPoint{1, 2, 3, 0.2f, 0.3f + 1e-8f, {}, -0.2f, 0, 0, {}});
    ASSERT_EQ(o.Count(KvKindFX), 1);
    EXPECT_EQ(o.c.Read<FXPoint>(o.c.Find(KvKindFX, 0)).d, -0.2f);
}
