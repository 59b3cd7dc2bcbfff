/*
 * Drives the Lattix world through its whole life: probe components bring it up and take it down,
 * fixed steps advance it, and settings and layer collisions are read back through the native
 * calls. Probes append lines such as "a.before" to a shared journal, so most step tests clear it,
 * run Steps and compare the exact order or count. Settings are placed before the first probe is
 * made, because that probe creates the world and the world takes its settings then. Later changes
 * to the settings reach a running world through Validate.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ComponentScene.h"
#include "platform/base/Log.h"
#include "runtime/components/KvPhysics.h"
#include "runtime/native/KvNative.h"

using namespace ComponentTest;
using Platform::GameObject;

namespace {

// Counts journal lines equal to the whole string, so "a.rigid" does not match "aa.rigid".
int CountOf(const std::string& _line) {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), _line));
}

} // namespace

using KvWorldTest = ComponentScene;

// The world lives as long as at least one component is enabled. Two probes are switched off one
// after the other, then one is switched on again to show that a new world is made.
TEST_F(KvWorldTest, TheWorldComesWithTheFirstComponentAndGoesWithTheLast) {
    EXPECT_FALSE(KvWorld::created());
    Probe& a = MakeProbe("a");
    ASSERT_TRUE(KvWorld::created());
    KvWorld& world = KvWorld::instance();
    // The ID is copied out so the native side can still be asked about this world after it is
    // gone.
    const int32_t first = world.worldID();
    EXPECT_TRUE(KvNative::WorldExists(first));
    EXPECT_EQ(world.gameObject().name, "__Hidden_Lattix_World__");
    EXPECT_TRUE(world.gameObject().hidden);
    EXPECT_TRUE(world.gameObject().neverSaved);
    Probe& b = MakeProbe("b");
    // The world's own enabling is not counted.
    EXPECT_EQ(world.enabledComponents(), 2);

    a.setEnabled(false);
    EXPECT_TRUE(KvWorld::created());
    b.setEnabled(false);
    EXPECT_FALSE(KvWorld::created());
    EXPECT_FALSE(KvNative::WorldExists(first));

    // Enabling a probe again makes a world with another ID, so an ID kept from the old world does
    // not name the new one. The count starts over at 1.
    a.setEnabled(true);
    ASSERT_TRUE(KvWorld::created());
    EXPECT_NE(KvWorld::instance().worldID(), first);
    EXPECT_TRUE(KvNative::WorldExists(KvWorld::instance().worldID()));
    EXPECT_EQ(KvWorld::instance().enabledComponents(), 1);
}

TEST_F(KvWorldTest, WorkerCountFollowsTheSetting) {
    struct Case {
        int32_t setting, processors, workers;
    };
    // A negative setting leaves that many processors free (-2 on 8 gives 6, -8 on 8 gives 0). A
    // positive one is capped at the processor count, so 3 on 2 gives 2, while 2 on 16 stays 2.
    for (const Case& c : {Case{-2, 8, 6}, Case{3, 2, 2}, Case{-8, 8, 0}, Case{0, 4, 0}, Case{2, 16, 2}})
        EXPECT_EQ(KvSceneSettings::WorkerCount(c.setting, c.processors), c.workers)
            << c.setting << " on " << c.processors;
}

TEST_F(KvWorldTest, SettingsHaveTheirDefaultsAndValidationHoldsThem) {
    KvSceneSettings& settings = Settings(true);
    EXPECT_FLOAT_EQ(settings.simulationStep, 0.01f);
    EXPECT_EQ(settings.substepPower, 0);
    EXPECT_EQ(settings.solverIterations, 5);
    EXPECT_FLOAT_EQ(settings.globalGravity.y, -9.80665f);
    EXPECT_FLOAT_EQ(settings.globalPressure, 101325.0f);
    EXPECT_EQ(settings.workerThreads(), -2);

    settings.substepPower = -3;
    settings.solverIterations = 0;
    // A NaN compares unequal to everything, so the check for 0 below fails if validation lets it
    // through.
    settings.globalPressure = std::nanf("");
    KvSceneSettings::Validate(settings);
    EXPECT_FLOAT_EQ(settings.simulationStep, Platform::Time::fixedDeltaTime());
    EXPECT_EQ(settings.substepPower, 0);
    EXPECT_EQ(settings.solverIterations, 1);
    EXPECT_EQ(settings.globalPressure, 0.0f);

    // With a world running, the values reach it.
    MakeProbe("a");
    // Setting the field alone is not what is tested: Validate is the call that carries the 7 to
    // the running world.
    settings.solverIterations = 7;
    KvSceneSettings::Validate(settings);
    EXPECT_EQ(KvNative::WorldGetSolverIterations(KvWorld::instance().worldID()), 7);
}

TEST_F(KvWorldTest, TheWorldTakesTheScenesSettings) {
    KvSceneSettings& settings = Settings(false);
    settings.solverIterations = 9;
    settings.globalGravity = {0.0f, -1.0f, 0.0f};
    MakeProbe("a");
    const int32_t world = KvWorld::instance().worldID();
    // Compares addresses: the world refers to the scene's own settings component, not to a copy
    // with equal values.
    EXPECT_EQ(&KvWorld::instance().settings(), &settings);
    EXPECT_EQ(KvNative::WorldGetSolverIterations(world), 9);
    EXPECT_FLOAT_EQ(KvNative::WorldGetGlobalGravity(world).y, -1.0f);
}

TEST_F(KvWorldTest, WithoutSettingsTheWorldAddsDefaultsToItsOwnObject) {
    MakeProbe("a");
    KvWorld& world = KvWorld::instance();
    // With no settings in the scene, the settings component found through the world sits on the
    // world's hidden object.
    EXPECT_EQ(world.settings().gameObject().name, "__Hidden_Lattix_World__");
    EXPECT_FLOAT_EQ(KvNative::WorldGetSimulationStep(world.worldID()), 0.01f);
}

TEST_F(KvWorldTest, TheLayerMatrixIsCopiedWhenTheWorldIsMade) {
    Platform::Physics::IgnoreLayerCollision(3, 5);
    Platform::Physics::IgnoreLayerCollision(31, 31);
    Platform::Physics::IgnoreLayerCollision(0, 31);
    MakeProbe("a");
    const int32_t world = KvWorld::instance().worldID();
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            EXPECT_EQ(KvNative::WorldGetColliding(world, a, b), !Platform::Physics::GetIgnoreLayerCollision(a, b))
                << a << " " << b;
    // The loop above covers only pairs with a <= b. This asks for one ignored pair the other way
    // round, since the matrix must be symmetric.
    EXPECT_FALSE(KvNative::WorldGetColliding(world, 5, 3));
    // Later changes do not reach it.
    Platform::Physics::IgnoreLayerCollision(1, 2);
    // The pair 1 and 2 was not ignored when the world was made, so it still collides there
    // although the platform now ignores it.
    EXPECT_TRUE(KvNative::WorldGetColliding(world, 1, 2));
}

TEST_F(KvWorldTest, EachFixedStepAdvancesOnce) {
    // Synchronous, so each step's after callback runs within that step and three steps give three
    // of them. Asynchronous stepping would leave the last one pending.
    Settings(false);
    MakeProbe("a");
    // A second after-rigid-step report in the same step does not advance again.
    auto extra = Platform::FrameLoop::afterRigidStep.Add([] { KvWorld::instance().AfterRigidStep(); });
    Steps(3);
    Platform::FrameLoop::afterRigidStep.Remove(extra);
    EXPECT_EQ(CountOf("a.rigid"), 3);
    EXPECT_EQ(CountOf("a.before"), 3);
    EXPECT_EQ(CountOf("a.after"), 3);
    EXPECT_EQ(CountOf("a.update"), 3);
    // Nothing armed outside a step.
    KvWorld::instance().AfterRigidStep();
    // The count stays at 3 because a rigid step report advances the world only once a fixed step
    // has armed it.
    EXPECT_EQ(CountOf("a.before"), 3);
}

TEST_F(KvWorldTest, AsynchronousAfterStepRunsOneStepLateAndSynchronousFlushesIt) {
    KvSceneSettings& settings = Settings(true);
    MakeProbe("a");
    // Drops the creation line, so the journal holds only what the steps write.
    Journal().clear();
    Steps(2);
    // The first step has no "a.after" because its advance is still running. The second step
    // delivers it between its own rigid and before callbacks, and leaves its own advance in
    // flight.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.rigid", "a.before", "a.update", "a.rigid", "a.after", "a.before",
                                                   "a.update"}));
    EXPECT_TRUE(KvNative::AsyncInFlight());
    Journal().clear();
    settings.asyncSimulation = false;
    Steps(1);
    // The pending callbacks of the last asynchronous advance run first.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.rigid", "a.after", "a.before", "a.after", "a.update"}));
    EXPECT_FALSE(KvNative::AsyncInFlight());
}

// Each phase walks the whole tree before the next phase starts. Within a phase, "other" comes
// first because it subscribed first, and "child" follows its parent.
TEST_F(KvWorldTest, TheTreeRunsParentsBeforeChildrenInSubscriptionOrder) {
    Settings(false);
    Probe& other = MakeProbe("other");
    Probe& parent = MakeProbe("parent");
    MakeProbe("child", &parent.gameObject());
    (void)other;
    Journal().clear();
    Steps(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"other.rigid", "parent.rigid", "child.rigid", "other.before",
                                                   "parent.before", "child.before", "other.after", "parent.after",
                                                   "child.after", "other.update", "parent.update", "child.update"}));
}

TEST_F(KvWorldTest, ADependantWaitsForItsDependency) {
    Settings(false);
    Probe& base = MakeProbe("base", nullptr, false);
    Probe& user = MakeProbe("user", nullptr, false);
    user.dependencies = {&base};
    // The dependant is activated first on purpose: it stays invalid until its dependency is
    // created, and the journal then shows the dependency's creation ahead of its own.
    user.gameObject().SetActive(true);
    EXPECT_FALSE(user.isValid());
    base.gameObject().SetActive(true);
    EXPECT_TRUE(user.isValid());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"base.create", "user.create"}));
}

TEST_F(KvWorldTest, ADependantIsNotCreatedAgainWhenItsDependencyReturns) {
    Settings(false);
    Probe& base = MakeProbe("base");
    Probe& user = MakeProbe("user", nullptr, false);
    user.dependencies = {&base};
    user.gameObject().SetActive(true);
    ASSERT_EQ(user.creations, 1);
    // Switching the dependency off and on announces it a second time. The dependant already exists
    // and must neither be created nor subscribed again.
    base.setEnabled(false);
    base.setEnabled(true);
    EXPECT_EQ(user.creations, 1);
    Journal().clear();
    Steps(1);
    // One subscription to the world, not two.
    EXPECT_EQ(CountOf("user.before"), 1);
}

TEST_F(KvWorldTest, TheLastComponentLeavingDuringAWalkDestroysTheWorldAfterIt) {
    Settings(false);
    Probe& a = MakeProbe("a");
    Probe& b = MakeProbe("b");
    const int32_t world = KvWorld::instance().worldID();
    // Both components leave from inside a callback, while the world is still walking its
    // subscribers. Destroying it there would pull the tree from under the walk, so it has to last
    // until the walk ends.
    a.afterStepOnce = [&] {
        a.setEnabled(false);
        b.setEnabled(false);
        // Still there while the walk goes on.
        EXPECT_TRUE(KvWorld::created());
        EXPECT_TRUE(KvNative::WorldExists(world));
    };
    Platform::LogCapture log;
    Steps(1);
    EXPECT_FALSE(KvWorld::created());
    EXPECT_FALSE(KvNative::WorldExists(world));
    EXPECT_TRUE(log.lines().empty());
    // A further step with no world left must run without trouble.
    Steps(1);
}

TEST_F(KvWorldTest, AComponentWhoseCreationThrowsStaysUncreated) {
    Probe& probe = MakeProbe("p", nullptr, false);
    probe.failCreate = true;
    Platform::LogCapture log;
    probe.gameObject().SetActive(true);
    EXPECT_FALSE(probe.isValid());
    probe.failCreate = false;
    // Going inactive and active again gives creation a second try, which succeeds now that the
    // probe no longer throws.
    probe.gameObject().SetActive(false);
    probe.gameObject().SetActive(true);
    EXPECT_TRUE(probe.isValid());
}

TEST_F(KvWorldTest, RayCastWithoutAWorldIsAMiss) {
    // The outputs start with values a miss must overwrite. The pointer is only a non-null marker
    // and is never dereferenced here.
    KvBody* body = reinterpret_cast<KvBody*>(1);
    Platform::Vec3 point{1.0f, 2.0f, 3.0f}, normal{1.0f, 0.0f, 0.0f};
    int32_t face = 7;
    EXPECT_FALSE(KvPhysics::RayCast({0, 0, 0}, {0, -1, 0}, 10.0f, nullptr, body, point, normal, face));
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(face, -1);
}
