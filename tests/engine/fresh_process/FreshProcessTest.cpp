#include <gtest/gtest.h>

#include "engine/api/KvApi.h"
#include "engine/containers/KvGlobals.h"

using namespace Lattix;

// The only case in this program, so it always sees an untouched counter.
TEST(FreshProcess, FirstHandleIsSerialOneSlotZeroAndRegistryIsCreatedOnFirstGet) {
    KvGlobals* globals = KvGlobals::Get();
    ASSERT_TRUE(globals->initialized);
    EXPECT_EQ(globals, KvGlobals::Get());
    EXPECT_EQ(globals->worlds.Free, KvNone);
    EXPECT_EQ(globals->trussLocals.Free, KvNone);
    EXPECT_EQ(globals->convexes.Count(), 0);

    // Creating the registry draws no serial.
    uint32_t first = globals->worlds.Add(KvPtr<KvWorld>(nullptr));
    EXPECT_EQ(first, 0x00010000u);

    // The counter is shared by every pool.
    uint32_t second = globals->meshes.Add(KvPtr<KvMesh>(nullptr));
    EXPECT_EQ(second, 0x00020000u);
    KvPool<float> own = KvPool<float>::Create();
    EXPECT_EQ(own.Add(1.0f), 0x00030000u);
    own.Dispose();
    globals->worlds.Remove(first);
    globals->meshes.Remove(second);

    // Through the API the next handles carry on the one counter.
    int32_t world = -1, truss = -1;
    ASSERT_EQ(Lattix::KvCreateWorld(world), 0);
    ASSERT_EQ(Lattix::KvCreateTruss(truss), 0);
    EXPECT_EQ(world, 0x00040000); // slot 0 reused, serial 4
    EXPECT_EQ(truss, 0x00050000);
    EXPECT_EQ(0, Lattix::KvDestroyWorld(world));
    EXPECT_EQ(0, Lattix::KvDestroyTruss(truss));
}
