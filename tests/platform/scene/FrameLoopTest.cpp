/*
 * Runs frames through a headless runner and checks the order in which the loop calls its hooks and
 * the components' callbacks. Hooks and probes write to one shared journal, so a single list shows
 * how they interleave. The journal and the hook lists outlive a test, which is why the fixture
 * empties the journal before and the hook lists after. Other tests here cover pause and quit
 * notices, trigger dispatch on an object, and startup hooks, which need no runner.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "platform/base/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/StartupHooks.h"
#include "platform/scene/Time.h"

// The physics bridge defines the real one; these tests need only a type.
namespace Platform {
// Derives from Component so that AddComponent can create one and SendTrigger can take it as the
// other side.
class Collider : public Component {};
} // namespace Platform

using namespace Platform;
using namespace ScenePlatformTest;

namespace {

// Waits before it writes, so starting it leaves the journal alone and the first label appears
// where the loop steps routines. The label is taken by value because the coroutine outlives the
// call.
Routine Every(std::string _label) {
    for (;;) {
        co_await NextFrame{};
        Journal().push_back(_label);
    }
}

// Keeps triggers in a list of its own rather than in the journal, so two watchers on one object
// can be compared.
class Watcher : public Probe {
public:
    using Probe::Probe;
    std::vector<std::string> triggers;

protected:
    void OnTriggerEnter(Collider& _other) override { triggers.push_back("enter " + _other.name()); }
    // Records first and throws afterwards: the entry proves the call arrived, and the Exit that
    // follows proves the throw did not stop later reports.
    void OnTriggerStay(Collider& _other) override {
        triggers.push_back("stay " + _other.name());
        throw std::runtime_error("stay failed");
    }
    void OnTriggerExit(Collider& _other) override { triggers.push_back("exit " + _other.name()); }
};

class Frames : public testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // The hooks are static and some capture a test's locals by reference, so one left behind would
    // run in the next test with dangling references.
    void TearDown() override {
        FrameLoop::input.Clear();
        FrameLoop::rigidStep.Clear();
        FrameLoop::afterRigidStep.Clear();
        FrameLoop::triggerReports.Clear();
        FrameLoop::render.Clear();
    }
    HeadlessRunner runner{0.04}; // two fixed steps a frame
};

} // namespace

TEST_F(Frames, RunTheirPhasesInOrder) {
    GameObject& object = GameObject::Create("o");
    Probe& probe = object.AddComponent<Probe>("c");
    probe.StartRoutine(Every("routine"));
    std::vector<float> stepLengths;
    FrameLoop::input.Add([] { Journal().push_back("input"); });
    FrameLoop::rigidStep.Add([&](float _dt) {
        Journal().push_back("rigid step");
        stepLengths.push_back(_dt);
    });
    FrameLoop::afterRigidStep.Add([] { Journal().push_back("after rigid step"); });
    FrameLoop::triggerReports.Add([] { Journal().push_back("trigger reports"); });
    FrameLoop::render.Add([] { Journal().push_back("render"); });
    // Drops the Awake and OnEnable lines that AddComponent has just written.
    Journal().clear();
    // Destroy is deferred, so calling it in LateUpdate shows where the loop carries it out: after
    // LateUpdate and before render.
    probe.actions["LateUpdate"] = [&] { Object::Destroy(&object); };
    // A probe writes its own line before running the action, so this marker lands right after
    // "c.OnDestroy".
    probe.actions["OnDestroy"] = [] { Journal().push_back("(end of frame)"); };

    runner.RunFrame();
    // Start comes once, ahead of the block from FixedUpdate to the trigger reports, which repeats
    // as a whole for each of the two steps. The routine is stepped between Update and LateUpdate.
    EXPECT_EQ(Journal(), (Lines{"input", "c.Start", "c.FixedUpdate", "rigid step", "after rigid step",
                                "c.OnAfterRigidStep", "trigger reports", "c.FixedUpdate", "rigid step",
                                "after rigid step", "c.OnAfterRigidStep", "trigger reports", "c.Update", "routine",
                                "c.LateUpdate", "c.OnDisable", "c.OnDestroy", "(end of frame)", "render"}));
    EXPECT_EQ(stepLengths, (std::vector<float>{0.02f, 0.02f}));
}

TEST_F(Frames, StopTheFixedStepsWhenTimeStops) {
    GameObject::Create("o").AddComponent<Probe>("c");
    int rigidSteps = 0;
    FrameLoop::rigidStep.Add([&](float) { ++rigidSteps; });
    Time::setTimeScale(0.0f);
    runner.RunFrames(3);
    EXPECT_EQ(rigidSteps, 0);
    EXPECT_TRUE(Calls("FixedUpdate").empty());
    EXPECT_EQ(Calls("Update").size(), 3u);
    Time::setTimeScale(1.0f);
    runner.RunFrame();
    // Two steps, as for any 0.04 s frame: the three stopped frames left no backlog, which would
    // have added up to six more.
    EXPECT_EQ(rigidSteps, 2);
}

TEST_F(Frames, PauseAndQuitNoticesReachTheActiveComponents) {
    GameObject::Create("a").AddComponent<OrderedProbe<-1000>>("boot");
    GameObject& kept = GameObject::Create("kept");
    kept.AddComponent<Probe>("kept");
    Scenes::KeepAcrossLoads(kept);
    // Created but disabled: it gets no pause or quit notice, yet still receives OnDestroy because
    // its Awake has run.
    GameObject::Create("off").AddComponent<Probe>("off").setEnabled(false);
    Journal().clear();

    FrameLoop::SetPaused(true);
    // Repeating the current state sends nothing, so the journal holds one Pause per active
    // component.
    FrameLoop::SetPaused(true);
    EXPECT_TRUE(FrameLoop::paused());
    FrameLoop::SetPaused(false);
    EXPECT_EQ(Journal(), (Lines{"boot.Pause", "kept.Pause", "boot.Resume", "kept.Resume"}));

    Journal().clear();
    FrameLoop::Quit();
    // Both quit notices go out before anything is torn down, and the object kept across loads is
    // torn down last.
    EXPECT_EQ(Journal(), (Lines{"boot.Quit", "kept.Quit", "boot.OnDisable", "boot.OnDestroy", "off.OnDestroy",
                                "kept.OnDisable", "kept.OnDestroy"}));
    EXPECT_TRUE(Scenes::loadedScenes().empty());
    EXPECT_TRUE(Scenes::FindObjectsOfType<Probe>(true).empty());
}

TEST_F(Frames, TriggerReportsReachTheComponentsOfAnActiveObject) {
    LogCapture capture;
    GameObject& volume = GameObject::Create("water");
    Watcher& on = volume.AddComponent<Watcher>("on");
    Watcher& off = volume.AddComponent<Watcher>("off");
    off.setEnabled(false);
    Collider& car = GameObject::Create("car").AddComponent<Collider>();

    volume.SendTrigger(TriggerEvent::Enter, car);
    volume.SendTrigger(TriggerEvent::Stay, car);
    volume.SendTrigger(TriggerEvent::Exit, car);
    EXPECT_EQ(on.triggers, (std::vector<std::string>{"enter car", "stay car", "exit car"}));
    // Triggers reach a disabled component too, as long as its object is active.
    EXPECT_EQ(off.triggers, on.triggers);
    // One error for each watcher's Stay, so the first throw did not keep the second watcher from
    // being called.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.Contains("OnTriggerStay threw on 'water': stay failed"));

    volume.SetActive(false);
    volume.SendTrigger(TriggerEvent::Enter, car);
    EXPECT_EQ(on.triggers.size(), 3u);
}

TEST(StartupHooks, RunTheEarliestFirstThenTheOthersEachOnce) {
    LogCapture capture;
    std::vector<std::string> calls;
    StartupHooks::Add(StartupPhase::BeforeFirstScene, "MissionService.Init", [&] { calls.push_back("missions"); });
    StartupHooks::Add(StartupPhase::Earliest, "KvLibm", [&] { calls.push_back("libm"); });
    StartupHooks::Add(StartupPhase::BeforeFirstScene, "SdkBoot.Start", [&] {
        calls.push_back("sdk");
        throw std::runtime_error("no network");
    });
    StartupHooks::Add(StartupPhase::BeforeFirstScene, "ModService.Init", [&] { calls.push_back("mods"); });

    StartupHooks::RunAll();
    // "libm" was added second but runs first because of its phase; the others keep the order they
    // were added in, and the throw in "sdk" does not hold back "mods".
    EXPECT_EQ(calls, (std::vector<std::string>{"libm", "missions", "sdk", "mods"}));
    EXPECT_TRUE(capture.Contains("[Startup] SdkBoot.Start threw: no network"));

    StartupHooks::Add(StartupPhase::BeforeFirstScene, "Late", [&] { calls.push_back("late"); });
    // A second run picks up the hook added since and does not repeat the four that have run,
    // including the one that threw.
    StartupHooks::RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"libm", "missions", "sdk", "mods", "late"}));
}
