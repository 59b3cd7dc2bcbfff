/*
 * Builds small worlds of soft bodies, advances them and checks the outcome against hand-worked
 * falls, height bounds or bit-exact fingerprints. The scene helpers and FreeNode create the
 * objects; KvWorldAdvance runs one step, KvWorldStep as many as the time passed in asks for, up to
 * a cap, and Kick with Sync runs one in the background. A node's height is read as the object's
 * origin plus the node's position. The job system pointer and the advance in flight are shared by
 * all tests, so a test has to finish its advance before its local JobSystem goes away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/scenes/LattixScenes.h"
#include "engine/world/KvApiLookup.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvWorldOps.h"
#include "platform/base/JobSystem.h"

using namespace LattixScenes;
using Platform::JobSystem;

namespace {

class StepTest : public ::testing::Test {
protected:
    // The order matters: Sync first, so that no advance still runs when the job system is taken
    // away and the engine is cleared. A test's own JobSystem is a local and already destroyed
    // here, so the pointer must not reach the next test.
    void TearDown() override {
        KvAsyncStep::Sync();
        KvJobs::SetSystem(nullptr);
        EXPECT_EQ(0, KvClear());
    }

    // Goes from the object's trussID to the instance in the world's truss table. Neither lookup is
    // checked, so the world must exist and the object must have a truss attached.
    static KvTrussInstance* Soft(int32_t _world, int32_t _object) {
        KvWorld* w = FindWorld(_world);
        return w->trusses.Get(w->objects.Get(uint32_t(_object)).trussID).instance;
    }

    // A free truss (no shape), so nothing but gravity acts: one node, or a
    // triangle whose frame the object follows.
    static int32_t FreeNode(int32_t _world, float _z, int32_t _nodes = 1) {
        int32_t truss = -1, o = -1, instance = -1;
        EXPECT_EQ(0, KvCreateTruss(truss));
        // _nodes has to be 1 to 3: both arrays hold three entries, and it says how many are passed
        // on.
        const Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const float m[3] = {1.0f, 1.0f, 1.0f};
        EXPECT_EQ(0, KvTrussSetNodeCount(truss, _nodes));
        EXPECT_EQ(0, KvTrussSetNodes(truss, p, m, 0, _nodes));
        EXPECT_EQ(0, KvWorldCreateObject(_world, At(0, 0, _z), o));
        EXPECT_EQ(0, KvWorldObjectAttachTruss(_world, o, truss, instance));
        EXPECT_EQ(0, KvWorldObjectSetActive(_world, o, 1));
        return o;
    }
};

} // namespace

TEST_F(StepTest, SubstepsDivideTheStepAndBackUpOnce) {
    // Both worlds step by 0.01 s; a last argument of 2 splits that into four substeps, 0 leaves it
    // whole.
    const int32_t w4 = World(0.01f, 1, 2);
    const int32_t w1 = World(0.01f, 1, 0);
    const int32_t a = FreeNode(w4, 10), b = FreeNode(w1, 10);
    EXPECT_EQ(0, KvWorldAdvance(w4));
    EXPECT_EQ(0, KvWorldAdvance(w1));
    // Four substeps of 0.0025 s: the node falls g dT^2 (1 + 2 + 3 + 4).
    const float dT = 0.0025f;
    // Velocity is updated before position, so the fall is not the exact g t^2 / 2 = 4.9e-4. Four
    // substeps give 6.13e-4 and one whole step 9.81e-4, far enough apart for the tolerance of 2e-6
    // to tell them from each other.
    EXPECT_NEAR(Origin(w4, a).z + Soft(w4, a)->position[0].z, 10.0f - 9.81f * dT * dT * 10.0f, 2e-6f);
    EXPECT_NEAR(Origin(w1, b).z + Soft(w1, b)->position[0].z, 10.0f - 9.81f * 1e-4f, 2e-6f);
    // The one backup was taken at the start of the advance.
    EXPECT_EQ(Soft(w4, a)->previous.c3.z, 10.0f);
}

TEST_F(StepTest, AWorldWithoutActiveObjectsDropsItsContacts) {
    const int32_t w = World();
    Box box(2, 2, 2, 0.3f, 5, 20000, 50, 0.05f);
    Floor floor(5);
    const int32_t soft = Place(w, box.shape, At(0, 0, 0.01f), true);
    Place(w, floor.shape, At(0, 0, 0), false);
    EXPECT_EQ(0, KvWorldAdvance(w));
    int32_t first = -1;
    EXPECT_EQ(0, KvWorldObjectFirstContact(w, soft, first));
    EXPECT_NE(first, -1);
    EXPECT_EQ(0, KvWorldObjectSetActive(w, soft, 0));
    EXPECT_EQ(0, KvWorldAdvance(w));
    // first still holds the old contact, so the -1 must have been written by this call: an advance
    // with nothing active has to clear the contacts, not just return early.
    EXPECT_EQ(0, KvWorldObjectFirstContact(w, soft, first));
    EXPECT_EQ(first, -1);
}

TEST_F(StepTest, ASoftBoxFallsLandsSpringsBackAndSleeps) {
    const int32_t w = World();
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    Floor floor(10);
    // Three nodes per side, 0.3 apart, make a box 0.6 wide, so -0.3 centres it over the origin.
    // Its underside starts 0.5 above the floor.
    const int32_t soft = Place(w, box.shape, At(-0.3f, -0.3f, 0.5f), true);
    Place(w, floor.shape, At(0, 0, 0), false);
    float lowest = 1e9f;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(0, KvWorldAdvance(w));
        lowest = std::min(lowest, Origin(w, soft).z);
    }
    // On the floor (margins taken off), not through it.
    const KvTrussInstance* b = Soft(w, soft);
    float bottom = 1e9f;
    for (int32_t i = 0; i < b->position.Length; ++i) bottom = std::min(bottom, Origin(w, soft).z + b->position[i].z);
    EXPECT_GT(bottom, -0.02f);
    EXPECT_LT(bottom, 0.1f);
    // Nothing here deactivates the object: the engine itself has to put it to sleep once it has
    // come to rest.
    for (int i = 0; i < 400; ++i) ASSERT_EQ(0, KvWorldAdvance(w));
    int32_t active = 1;
    EXPECT_EQ(0, KvWorldObjectGetActive(w, soft, active));
    EXPECT_EQ(active, 0); // asleep on the floor
}

TEST_F(StepTest, AHardLandingDentsForGood) {
    const int32_t w = World();
    // The last three numbers are lower than the 20000, 50 and 0.05 of the other tests, and a drop
    // of 3.0 lands at about 7.7 m/s, where 0.5 gives 3.1.
    Box box(3, 3, 3, 0.3f, 5, 4000, 5, 0.005f);
    Floor floor(10);
    const int32_t soft = Place(w, box.shape, At(-0.3f, -0.3f, 3.0f), true);
    Place(w, floor.shape, At(0, 0, 0), false);
    for (int i = 0; i < 150; ++i) ASSERT_EQ(0, KvWorldAdvance(w));
    const KvTrussInstance* b = Soft(w, soft);
    int dented = 0;
    for (int32_t i = 0; i < b->linkPlastic.Length; ++i) dented += b->linkPlastic[i] != 0.0f ? 1 : 0;
    EXPECT_GT(dented, 0);
}

TEST_F(StepTest, GravityJobGivesTheSameBitsAsTheCallingThread) {
    auto run = [&](int _bodies) {
        const int32_t w = World(0.01f, 2, 1);
        std::vector<int32_t> objects;
        for (int i = 0; i < _bodies; ++i) objects.push_back(FreeNode(w, float(i)));
        for (int s = 0; s < 5; ++s) EXPECT_EQ(0, KvWorldAdvance(w));
        // Index 46 is the last body of the smaller run, so both runs hash the same two bodies.
        // _bodies must be at least 47.
        return Fingerprint(w, {objects[0], objects[46]});
    };
    JobSystem jobs(4);
    KvJobs::SetSystem(&jobs);
    EXPECT_EQ(run(47), run(48)); // 48 bodies run as a parallel job
}

TEST_F(StepTest, TheAccumulatingStepCapsItsBacklog) {
    const int32_t w = World(0.01f, 1, 0);
    const int32_t o = FreeNode(w, 0);
    EXPECT_EQ(0, KvWorldStep(w, 0.1f)); // three steps (cap 3), the rest dropped
    KvWorld* world = FindWorld(w);
    // Ten steps were asked for and three ran. The time left lies within one step below zero, so
    // the next call does not make up for the seven others.
    EXPECT_GT(world->time, -0.01f);
    EXPECT_LE(world->time, 0.0f);
    const float fallen = Origin(w, o).z + Soft(w, o)->position[0].z;
    EXPECT_NEAR(fallen, -9.81f * 1e-4f * 6.0f, 2e-6f); // (1 + 2 + 3) steps of free fall
    // No number of zero-length steps could use up the 1 s passed next, so the call has to return
    // without stepping.
    EXPECT_EQ(0, KvWorldSetSimulationStep(w, 0.0f));
    EXPECT_EQ(0, KvWorldStep(w, 1.0f)); // a step below 2^-23 does nothing
    EXPECT_NEAR(Origin(w, o).z + Soft(w, o)->position[0].z, fallen, 1e-9f);
}

TEST_F(StepTest, InlineChainedSerialAndParallelAdvancesGiveTheSameBits) {
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    Floor floor(10);
    auto scene = [&](bool _chained) {
        const int32_t w = World(0.01f, 4, 1);
        std::vector<int32_t> objects;
        // The boxes start at z 0.4, 1.4 and 2.4, and neighbours overlap by 0.1 in x. The lowest
        // needs about 0.29 s to reach the floor, so 40 steps of 0.01 s compare contacts as well as
        // free fall.
        for (int i = 0; i < 3; ++i) objects.push_back(Place(w, box.shape, At(float(i) * 0.5f, 0, 0.4f + i), true));
        Place(w, floor.shape, At(0, 0, 0), false);
        for (int s = 0; s < 40; ++s) {
            if (_chained) {
                KvAsyncStep::Kick(w);
                KvAsyncStep::Sync();
            } else {
                EXPECT_EQ(0, KvWorldAdvance(w));
            }
        }
        const uint64_t h = Fingerprint(w, objects);
        EXPECT_EQ(0, KvDestroyWorld(w));
        return h;
    };
    JobSystem serial(0);
    serial.SetSerial(true);
    KvJobs::SetSystem(&serial);
    const uint64_t inlineSerial = scene(false);
    const uint64_t chainedSerial = scene(true);
    JobSystem parallel(4);
    KvJobs::SetSystem(&parallel);
    // Each parallel run is held against its serial twin, and the two serial runs against each
    // other, which makes all four equal.
    EXPECT_EQ(scene(false), inlineSerial);
    EXPECT_EQ(scene(true), chainedSerial);
    EXPECT_EQ(chainedSerial, inlineSerial);
}

TEST_F(StepTest, ASecondKickWaitsForTheFirst) {
    const int32_t w = World();
    FreeNode(w, 0);
    const int32_t before = KvAsyncStep::SyncWaits;
    KvAsyncStep::Kick(w);
    int32_t yes = 0;
    // This query must not wait for the advance: asyncInFlight is still 1 after it.
    EXPECT_EQ(0, KvWorldExists(w, yes));
    EXPECT_EQ(FindWorld(w)->asyncInFlight, 1);
    KvAsyncStep::Kick(w);
    EXPECT_EQ(KvAsyncStep::SyncWaits, before + 1);
    KvAsyncStep::Sync();
    EXPECT_EQ(FindWorld(w)->asyncInFlight, 0);
    EXPECT_FALSE(KvAsyncStep::InFlight());
}

TEST_F(StepTest, InterpolationReadsTheSnapshotUntilDisabled) {
    const int32_t w = World(0.01f, 1, 0);
    const int32_t o = FreeNode(w, 5, 3);
    KvAsyncStep::Snapshot(w);
    // An object created after the snapshot is not rendered from it.
    const int32_t late = FreeNode(w, 7);
    KvAsyncStep::Kick(w);
    // Asked for between Kick and Sync, when the advance may still be running. The height must be
    // exactly 5 even at a factor of 0.5: nothing of the new step may be blended in.
    EXPECT_EQ(0, KvWorldInterpolate(w, 0.5f));
    Mat4 m{};
    EXPECT_EQ(0, KvWorldObjectGetInterpolatedTransform(w, o, m));
    EXPECT_EQ(m.c3.z, 5.0f); // the snapshot before the advance
    EXPECT_FALSE(KvWorldOps::RenderActive(FindWorld(w), uint32_t(late)));
    // Sync comes before Disable, so the live state read from then on already holds the finished
    // advance.
    KvAsyncStep::Sync();
    KvAsyncStep::Disable(w);
    EXPECT_EQ(0, KvWorldInterpolate(w, 1.0f));
    EXPECT_EQ(0, KvWorldObjectGetInterpolatedTransform(w, o, m));
    EXPECT_LT(m.c3.z, 5.0f); // the live state after the advance
}

TEST_F(StepTest, ASoftBoxLandsOnATerrain) {
    const int32_t w = World();
    EXPECT_EQ(0, KvWorldSetGlobalGravity(w, Vec3{0, -9.81f, 0})); // the terrain's up is +y
    int32_t terrain = -1, shape = -1;
    EXPECT_EQ(0, KvCreateTerrain(terrain));
    EXPECT_EQ(0, KvTerrainSetHeightmapSize(terrain, 8, 8));
    // One height for each of the 8 x 8 samples, all equal, gives a flat surface at 0.5. The box
    // falls 1.0 onto it from 1.5.
    std::vector<float> heights(64, 0.5f);
    EXPECT_EQ(0, KvTerrainSetHeightmap(terrain, heights.data(), 0, 0, 8, 8));
    EXPECT_EQ(0, KvTerrainSetExtents(terrain, Vec3{10, 1, 10}));
    EXPECT_EQ(0, KvCreateShape(shape));
    EXPECT_EQ(0, KvShapeSetTerrain(shape, terrain));
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    const int32_t soft = Place(w, box.shape, At(4, 1.5f, 4), true);
    Place(w, shape, At(0, 0, 0), false);
    for (int i = 0; i < 150; ++i) ASSERT_EQ(0, KvWorldAdvance(w));
    const KvTrussInstance* b = Soft(w, soft);
    float bottom = 1e9f;
    for (int32_t i = 0; i < b->position.Length; ++i) bottom = std::min(bottom, Origin(w, soft).y + b->position[i].y);
    EXPECT_GT(bottom, 0.45f); // on the surface at height 0.5, not through it
    EXPECT_LT(bottom, 0.6f);
}

TEST_F(StepTest, ARigidBodyRestsOnASoftBox) {
    const int32_t w = World();
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    Floor floor(10);
    const int32_t soft = Place(w, box.shape, At(-0.3f, -0.3f, 0.0f), true);
    Place(w, floor.shape, At(0, 0, 0), false);
    // A rigid crate (convex, two-way coupled) above the box's top at z 0.6.
    int32_t convex = -1, crateShape = -1, rigid = -1, crate = -1, instance = -1, rigidInstance = -1;
    EXPECT_EQ(0, KvCreateConvex(convex));
    std::vector<Vec3> corners;
    // The bits of i pick the signs: i = 5 gives (0.2, -0.2, 0.2). The crate is 0.4 high and starts
    // at z 1.0, so its underside is 0.2 above the box's top.
    for (int i = 0; i < 8; ++i) corners.push_back(Vec3{(i & 1) ? 0.2f : -0.2f, (i & 2) ? 0.2f : -0.2f, (i & 4) ? 0.2f : -0.2f});
    EXPECT_EQ(0, KvConvexSetVertexCount(convex, 8));
    EXPECT_EQ(0, KvConvexSetVertices(convex, corners.data(), 0, 8));
    EXPECT_EQ(0, KvCreateShape(crateShape));
    EXPECT_EQ(0, KvShapeSetConvex(crateShape, convex));
    EXPECT_EQ(0, KvCreateRigid(rigid));
    EXPECT_EQ(0, KvRigidSetType(rigid, 2));
    const float com[3] = {0, 0, 0};
    const float inertia[9] = {0.1f, 0, 0, 0, 0.1f, 0, 0, 0, 0.1f};
    EXPECT_EQ(0, KvRigidSetMass(rigid, 2.0f, com, inertia));
    EXPECT_EQ(0, KvWorldCreateObject(w, At(0, 0, 1.0f), crate));
    EXPECT_EQ(0, KvWorldObjectAttachRigid(w, crate, rigid, rigidInstance));
    EXPECT_EQ(0, KvWorldObjectAttachShape(w, crate, crateShape, instance));
    EXPECT_EQ(0, KvWorldObjectSetActive(w, crate, 1));
    // The rigid body takes its gravity from whoever drives it, as the scene layer does.
    for (int i = 0; i < 200; ++i) {
        Vec3 linear{}, angular{};
        EXPECT_EQ(0, KvRigidInstanceGetVelocity(w, rigidInstance, linear, angular));
        // One step adds 0.0981 downwards; the 0.01 has to match the world's step. Adding to the
        // velocity just read keeps what the contact did to the crate in the last advance.
        linear.z -= 9.81f * 0.01f;
        EXPECT_EQ(0, KvRigidInstanceSetVelocity(w, rigidInstance, linear, angular));
        EXPECT_EQ(0, KvWorldAdvance(w));
    }
    Vec3 position{};
    Quat rotation{};
    ASSERT_EQ(KvRigidInstanceGetLocation(w, rigidInstance, position, rotation), 0);
    const KvTrussInstance* b = Soft(w, soft);
    // Without nodes top would stay at -1e9 and the first comparison below would pass for nothing.
    ASSERT_GT(b->position.Length, 0);
    float top = -1e9f;
    for (int32_t i = 0; i < b->position.Length; ++i) top = std::max(top, Origin(w, soft).z + b->position[i].z);
    EXPECT_GT(position.z - 0.2f, top - 0.05f); // on the box, not sunk into it
    EXPECT_LT(position.z - 0.2f, top + 0.1f);
}

// Faces lying exactly in the floor's plane touch over an area; the polytope's
// direction for such a pair may be far from unit length, which once threw the
// body apart in a single step.
TEST_F(StepTest, ABoxPlacedFlatOnTheFloorStaysPut) {
    const int32_t w = World();
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    Floor floor(10);
    const int32_t soft = Place(w, box.shape, At(-0.3f, -0.3f, 0.0f), true);
    Place(w, floor.shape, At(0, 0, 0), false);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(0, KvWorldAdvance(w));
    const KvTrussInstance* b = Soft(w, soft);
    for (int32_t i = 0; i < b->position.Length; ++i) {
        const float z = Origin(w, soft).z + b->position[i].z;
        ASSERT_TRUE(std::isfinite(z)) << i;
        EXPECT_GT(z, -0.05f) << i;
        // The resting box reaches up to 0.6, which leaves 0.1 of room for it to give.
        EXPECT_LT(z, 0.7f) << i;
    }
}

TEST_F(StepTest, DestroyingAWorldInFlightWaitsForItsAdvance) {
    const int32_t w = World();
    Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
    Place(w, box.shape, At(0, 0, 1), true);
    JobSystem jobs(2);
    KvJobs::SetSystem(&jobs);
    // No Sync in between: KvDestroyWorld itself has to wait for the workers.
    KvAsyncStep::Kick(w);
    EXPECT_EQ(KvDestroyWorld(w), 0); // AddressSanitizer would see workers touch freed memory
    EXPECT_FALSE(KvAsyncStep::InFlight());
}
