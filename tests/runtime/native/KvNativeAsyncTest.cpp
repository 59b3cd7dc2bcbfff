/*
 * Checks which KvNative wrappers wait for a running asynchronous world advance and which leave it
 * alone. The fixture installs a job system with no workers, so a started advance stays in flight
 * until some call waits for it. Each table row then makes a call during such an advance, and
 * AsyncInFlight afterwards tells whether the call waited. A wrapper that changes its waiting
 * behaviour has to move from one table to the other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/api/KvApi.h"
// Test only: a job system without workers holds the advance in flight until someone waits.
#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Mat4.h"
#include "runtime/native/KvNative.h"

using Platform::Mat4;

namespace {

class HeldAdvance : public testing::Test {
protected:
    void SetUp() override {
        // Installed before the world is created and before any advance starts, so no advance can
        // reach real workers.
        Lattix::KvJobs::SetSystem(&m_noWorkers);
        world = KvNative::CreateWorld();
        object = KvNative::WorldCreateObject(world, Mat4::Identity());
        KvNative::WorldObjectSetEnabled(world, object, true);
    }
    void TearDown() override {
        // Any advance still held must finish before its world is destroyed. The job system is
        // reset last, because the pointer would dangle once the fixture and its member are gone.
        KvNative::AsyncSync();
        KvNative::DestroyWorld(world);
        Lattix::KvJobs::SetSystem(nullptr);
    }

    // Starts an advance that nothing runs until a wait.
    void Hold() {
        KvNative::WorldAdvanceAsync(world);
        // A failed ASSERT in a helper returns from the helper only; the test body carries on.
        ASSERT_TRUE(KvNative::AsyncInFlight());
    }

    Platform::JobSystem m_noWorkers{0};
    int32_t world = -1;
    int32_t object = -1;
};

} // namespace

TEST_F(HeldAdvance, NoWaitWrappersLeaveTheAdvanceInFlight) {
    const struct {
        const char* name;
        std::function<void(int32_t, int32_t)> call;
    } cases[] = {
        {"WorldExists", [](int32_t w, int32_t) { EXPECT_TRUE(KvNative::WorldExists(w)); }},
        {"WorldObjectExists", [](int32_t w, int32_t o) { EXPECT_TRUE(KvNative::WorldObjectExists(w, o)); }},
        {"WorldObjectGetActive", [](int32_t w, int32_t o) { (void)KvNative::WorldObjectGetActive(w, o); }},
        {"WorldObjectGetLinearVelocity",
         [](int32_t w, int32_t o) { (void)KvNative::WorldObjectGetLinearVelocity(w, o); }},
        {"WorldObjectGetInterpolatedTransform",
         [](int32_t w, int32_t o) { (void)KvNative::WorldObjectGetInterpolatedTransform(w, o); }},
        {"WorldInterpolate", [](int32_t w, int32_t) { KvNative::WorldInterpolate(w, 0.5f); }},
        {"SkinExists", [](int32_t, int32_t) { EXPECT_FALSE(KvNative::SkinExists(-1)); }},
        {"DebugGetLinesCount", [](int32_t, int32_t) { EXPECT_EQ(KvNative::DebugGetLinesCount(), 0); }},
        {"DebugDraw", [](int32_t, int32_t) { KvNative::DebugDraw(); }},
        {"KvWorldGetSimulationSubstepPower (unchecked)",
         [](int32_t w, int32_t) {
             // Only the returned 0 is checked, not the power. The call reports by return code and
             // writes its result through the reference.
             int32_t power = -1;
             EXPECT_EQ(KvNative::KvWorldGetSimulationSubstepPower(w, power), 0);
         }},
        {"DecomposeMatrix",
         [](int32_t, int32_t) {
             Platform::Vec3 t, s;
             Platform::Quat r;
             KvNative::DecomposeMatrix(Mat4::Identity(), t, r, s);
         }},
    };
    for (const auto& c : cases) {
        Hold();
        // A new capture for each row, so a logged line is blamed on the call that caused it.
        Platform::LogCapture log;
        c.call(world, object);
        EXPECT_TRUE(KvNative::AsyncInFlight()) << c.name;
        EXPECT_TRUE(log.lines().empty()) << c.name;
        // Ends the advance that the row left in flight, so the next Hold starts from an idle
        // state.
        KvNative::AsyncSync();
    }
}

TEST_F(HeldAdvance, OtherWrappersFinishTheAdvanceFirst) {
    const struct {
        const char* name;
        std::function<void(int32_t, int32_t)> call;
    } cases[] = {
        {"WorldGetSimulationStep", [](int32_t w, int32_t) { (void)KvNative::WorldGetSimulationStep(w); }},
        {"WorldObjectGetTransform", [](int32_t w, int32_t o) { (void)KvNative::WorldObjectGetTransform(w, o); }},
        {"WorldObjectIsActive", [](int32_t w, int32_t o) { (void)KvNative::WorldObjectIsActive(w, o); }},
        {"WorldObjectSetActive", [](int32_t w, int32_t o) { KvNative::WorldObjectSetActive(w, o, true); }},
        {"CreateTruss", [](int32_t, int32_t) { KvNative::DestroyTruss(KvNative::CreateTruss()); }},
        {"MatterExists", [](int32_t, int32_t) { (void)KvNative::MatterExists(-1); }},
        {"ReleaseTruss", [](int32_t, int32_t) { KvNative::ReleaseTruss(-1); }},
        {"ComposeMatrix",
         [](int32_t, int32_t) {
             // No world is involved, yet this wrapper waits, while DecomposeMatrix in the other
             // table does not.
             Mat4 m;
             KvNative::ComposeMatrix(m, {0, 0, 0}, Platform::Quat::Identity(), {1, 1, 1});
         }},
    };
    for (const auto& c : cases) {
        // No AsyncSync is needed in this loop: the call under test must itself have finished the
        // advance before the next Hold.
        Hold();
        c.call(world, object);
        EXPECT_FALSE(KvNative::AsyncInFlight()) << c.name;
    }
}

TEST_F(HeldAdvance, TheHeldAdvanceRunsWhenAWrapperWaits) {
    KvNative::WorldSetSimulationStep(world, 0.02f);
    // Created before Hold, since CreateTruss would finish the advance itself.
    const int32_t truss = KvNative::CreateTruss();
    (void)truss;
    Hold();
    // A no-wait read sees the world as it was; the wait then completes the step.
    EXPECT_TRUE(KvNative::WorldObjectExists(world, object));
    EXPECT_TRUE(KvNative::AsyncInFlight());
    // This getter waits, which runs the held work on the way, and the step it returns is still the
    // one set above.
    EXPECT_EQ(KvNative::WorldGetSimulationStep(world), 0.02f);
    EXPECT_FALSE(KvNative::AsyncInFlight());
    KvNative::DestroyTruss(truss);
}
