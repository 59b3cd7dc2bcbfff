#include <gtest/gtest.h>

#include <vector>

#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvApiLookup.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvWorldOps.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"
#include "tools/scenes/LattixScenes.h"

using namespace LattixScenes;

namespace {

class SolveIslandsTest : public ::testing::Test {
protected:
    // Four threads: an island may hold up to half the links.
    void SetUp() override { KvJobs::SetSystem(&m_jobs); }
    void TearDown() override {
        KvAsyncStep::Sync();
        KvJobs::SetSystem(nullptr);
        EXPECT_EQ(0, KvClear());
    }

    // Soft boxes at the given lower corners over a floor, advanced until the
    // dropped ones have landed.
    static int32_t Landed(const std::vector<Vec3>& _corners) {
        const Box box(3, 3, 3, 0.3f, 5, 20000, 50, 0.05f);
        const Floor floor(10);
        const int32_t w = World(0.01f, 4, 0);
        Place(w, floor.shape, At(0, 0, 0), false);
        for (const Vec3& c : _corners) Place(w, box.shape, At(c.x, c.y, c.z), true);
        for (int s = 0; s < 40; ++s) EXPECT_EQ(0, KvWorldAdvance(w));
        return w;
    }

    Platform::JobSystem m_jobs{3};
};

} // namespace

TEST_F(SolveIslandsTest, BoxesApartOnAFloorAreAnIslandEach) {
    const int32_t w = Landed({{0, 0, 0.05f}, {3, 0, 0.05f}, {6, 0, 0.05f}});
    const KvWorld* world = FindWorld(w);
    EXPECT_EQ(world->islandsSolve, 1);
    ASSERT_EQ(world->solveIslands.Length, 3);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(world->solveIslands[k].trusses.count, 1);
        EXPECT_EQ(world->solveIslands[k].contacts.count, 1); // the floor, static, joins nothing
    }
}

// A stack is one island; on four threads it may hold half the links, not
// more, and on one thread any share.
TEST_F(SolveIslandsTest, AStackIsOneIslandAndAHeavyOneSolvesPassByPassOnManyThreads) {
    const std::vector<Vec3> stackAndOne{{0, 0, 0.05f}, {0.1f, 0, 0.75f}, {4, 0, 0.05f}};
    const KvWorld* world = FindWorld(Landed(stackAndOne));
    EXPECT_EQ(world->islandsSolve, 0);
    EXPECT_EQ(world->solveIslands.Length, 0);

    std::vector<Vec3> stackAndTwo = stackAndOne;
    stackAndTwo.push_back({8, 0, 0.05f});
    world = FindWorld(Landed(stackAndTwo));
    EXPECT_EQ(world->islandsSolve, 1);
    ASSERT_EQ(world->solveIslands.Length, 3);
    const KvSolveIsland& stack = world->solveIslands[0]; // heaviest first
    EXPECT_EQ(stack.trusses.count, 2);
    EXPECT_EQ(stack.contacts.count, 2); // the lower box on the floor, and the two boxes
    EXPECT_EQ(stack.links, world->solveIslands[1].links + world->solveIslands[2].links);

    Platform::JobSystem serial(0);
    serial.SetSerial(true);
    KvJobs::SetSystem(&serial);
    world = FindWorld(Landed(stackAndOne));
    EXPECT_EQ(world->islandsSolve, 1);
    EXPECT_EQ(world->solveIslands.Length, 2);
    KvJobs::SetSystem(&m_jobs);
}

// A motor that wakes its body during the passes changes what the later passes
// solve: that substep runs pass by pass, and the next one island by island.
TEST_F(SolveIslandsTest, AMotorWakingItsBodySolvesPassByPass) {
    CarsSettings s;
    s.cars = 4;
    CarsScene scene(s);
    scene.Simulate(0.1f, StepMode::Inline);
    const KvWorld* world = FindWorld(scene.world);
    EXPECT_EQ(world->islandsSolve, 1);
    EXPECT_EQ(world->solveIslands.Length, 4); // a car and its wheels each
    for (int32_t k = 0; k < world->solveIslands.Length; ++k) EXPECT_EQ(world->solveIslands[k].items.count, 8);

    const int32_t body = scene.cars[0].body.object;
    EXPECT_EQ(0, KvWorldObjectSetActive(scene.world, body, 0));
    EXPECT_EQ(0, KvWorldAdvance(scene.world));
    EXPECT_EQ(world->islandsSolve, 0);
    EXPECT_TRUE(KvWorldOps::IsActive(world, uint32_t(body))); // woken by its wheels' motors
    EXPECT_EQ(0, KvWorldAdvance(scene.world));
    EXPECT_EQ(world->islandsSolve, 1);
}
