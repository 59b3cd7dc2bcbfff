/*
 * Checks how routines started on a component run, wait, nest, fail and stop. The coroutines write
 * to a trace in which each entry carries the frame number, so one comparison covers both the order
 * and the frame of every step. Starting a routine runs it at once up to its first wait, and the
 * runner's frames resume it from there. A sentinel held as a coroutine local reports when the
 * coroutine's frame is destroyed, which is how the tests see that a stopped routine is really
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Time.h"

using namespace Platform;

namespace {

class Host : public Component {};

using Trace = std::vector<std::string>;

// Stamps the entry with the current frame, so "tick@0" was written before the first frame ran.
void Note(Trace& _trace, const std::string& _what) {
    _trace.push_back(_what + "@" + std::to_string(Time::frameCount()));
}

// Notes when the routine's frame is destroyed.
struct Sentinel {
    Trace* trace;
    ~Sentinel() { Note(*trace, "frame gone"); }
};

// Waits after each tick, so the end comes a frame after the last one: a count of 3 ticks in frames
// 0, 1 and 2 and ends in frame 3.
Routine CountFrames(Trace& _trace, int _count) {
    for (int i = 0; i < _count; ++i) {
        Note(_trace, "tick");
        co_await NextFrame{};
    }
    Note(_trace, "end");
}

Routine WaitThen(Trace& _trace, bool _realtime, float _seconds) {
    Note(_trace, "wait");
    if (_realtime) {
        co_await WaitRealtime{_seconds};
    } else {
        co_await WaitSeconds{_seconds};
    }
    Note(_trace, "woke");
}

// With both flags off it runs to its end without suspending, so the outer routine continues in the
// same call.
Routine Inner(Trace& _trace, bool _wait, bool _throw) {
    Note(_trace, "inner");
    if (_wait) co_await NextFrame{};
    if (_throw) throw std::runtime_error("inner failed");
    Note(_trace, "inner end");
}

// The try block surrounds the await, so it catches what the inner routine throws even if that
// happens frames later.
Routine Outer(Trace& _trace, bool _wait, bool _throw) {
    Note(_trace, "outer");
    try {
        co_await Inner(_trace, _wait, _throw);
    } catch (const std::exception& e) {
        Note(_trace, std::string("caught ") + e.what());
    }
    Note(_trace, "outer end");
}

// Has no end of its own: "frame gone" can appear only when something destroys the suspended
// coroutine.
Routine Guarded(Trace& _trace) {
    Sentinel sentinel{&_trace};
    for (;;) {
        Note(_trace, "alive");
        co_await NextFrame{};
    }
}

// Puts a sentinel at both levels, so two "frame gone" entries show that the inner and the outer
// frame were destroyed.
Routine NestedGuarded(Trace& _trace) {
    Sentinel sentinel{&_trace};
    co_await Guarded(_trace);
}

Routine AwaitOperation(Trace& _trace, std::shared_ptr<AsyncOperation> _operation) {
    Note(_trace, "loading");
    co_await _operation;
    Note(_trace, "loaded");
}

Routine Failing(Trace& _trace) {
    Note(_trace, "before");
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
}

class Routines : public testing::Test {
protected:
    // Declared first, so the runner exists before the object and the host are created. Four frames
    // of 0.25 s make exactly 1 s, with no rounding in binary floating point.
    HeadlessRunner runner{0.25};
    GameObject& object = GameObject::Create("host");
    Host& host = object.AddComponent<Host>();
    Trace trace;
};

struct WaitCase {
    const char* name;
    bool realtime;
    float timeScale;
    int wokenInFrame; // 0: not within 12 frames
};

class RoutineWaits : public testing::TestWithParam<WaitCase> {};

} // namespace

TEST_F(Routines, RunAtOnceToTheFirstWaitThenOncePerFrame) {
    host.StartRoutine(CountFrames(trace, 3));
    EXPECT_EQ(trace, (Trace{"tick@0"}));
    runner.RunFrames(4);
    EXPECT_EQ(trace, (Trace{"tick@0", "tick@1", "tick@2", "end@3"}));
}

TEST_F(Routines, StepInTheOrderStartedAndNotTwiceInTheFrameTheyStart) {
    host.StartRoutine(CountFrames(trace, 1));
    runner.RunFrame();
    host.StartRoutine(CountFrames(trace, 1));
    host.StartRoutine(CountFrames(trace, 2));
    runner.RunFrames(2);
    // The first routine ends in frame 1. The other two start after that frame has run, so each
    // ticks once at 1 and is not stepped again until frame 2, in the order they were started.
    EXPECT_EQ(trace, (Trace{"tick@0", "end@1", "tick@1", "tick@1", "end@2", "tick@2", "end@3"}));
}

// Frames of 0.25 s; a wait of 1 s from time 0.
TEST_P(RoutineWaits, ResumeWhenTheirTimeHasPassed) {
    const WaitCase& c = GetParam();
    HeadlessRunner runner(0.25);
    Host& host = GameObject::Create("host").AddComponent<Host>();
    Time::setTimeScale(c.timeScale);
    Trace trace;
    host.StartRoutine(WaitThen(trace, c.realtime, 1.0f));
    runner.RunFrames(12);
    Trace expected{"wait@0"};
    // For a case that must not wake, the trace has to stay at the single "wait" entry after all 12
    // frames.
    if (c.wokenInFrame > 0) expected.push_back("woke@" + std::to_string(c.wokenInFrame));
    EXPECT_EQ(trace, expected);
}

// Scaled time advances 0.25 s a frame at full speed and 0.125 s at half, so 1 s takes 4 or 8
// frames, and with time stopped it is not reached. Real time ignores the scale, hence 4 in both of
// its cases.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaits,
                         testing::Values(WaitCase{"scaled", false, 1.0f, 4}, WaitCase{"scaled_half", false, 0.5f, 8},
                                         WaitCase{"scaled_stopped", false, 0.0f, 0}, WaitCase{"real", true, 1.0f, 4},
                                         WaitCase{"real_stopped", true, 0.0f, 4}),
                         [](const testing::TestParamInfo<WaitCase>& _info) { return std::string(_info.param.name); });

TEST_F(Routines, AZeroWaitStillLastsUntilTheNextFrame) {
    host.StartRoutine(WaitThen(trace, false, 0.0f));
    EXPECT_EQ(trace, (Trace{"wait@0"}));
    runner.RunFrame();
    EXPECT_EQ(trace, (Trace{"wait@0", "woke@1"}));
}

TEST_F(Routines, ANestedRoutineRunsAtOnceAndTheOuterGoesOnWhenItEnds) {
    host.StartRoutine(Outer(trace, true, false));
    EXPECT_EQ(trace, (Trace{"outer@0", "inner@0"}));
    runner.RunFrame();
    // The outer routine goes on in the frame in which the inner one ends, without losing another
    // frame.
    EXPECT_EQ(trace, (Trace{"outer@0", "inner@0", "inner end@1", "outer end@1"}));

    trace.clear();
    // Without a wait inside, both routines finish during this call; the frame number stays 1
    // because no frame runs.
    host.StartRoutine(Outer(trace, false, false));
    EXPECT_EQ(trace, (Trace{"outer@1", "inner@1", "inner end@1", "outer end@1"}));
}

TEST_F(Routines, WhatANestedRoutineThrowsReachesTheOuterOne) {
    LogCapture capture;
    host.StartRoutine(Outer(trace, true, true));
    runner.RunFrames(2);
    EXPECT_EQ(trace, (Trace{"outer@0", "inner@0", "caught inner failed@1", "outer end@1"}));
    // The outer routine handled the exception, so nothing is left for the runner to log.
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(Routines, AnUncaughtExceptionEndsTheRoutineWithAnErrorAndTheOthersGoOn) {
    LogCapture capture;
    host.StartRoutine(Failing(trace));
    host.StartRoutine(CountFrames(trace, 2));
    runner.RunFrames(3);
    // The failing routine was started first and breaks in frame 1, yet the counter still ticks in
    // that same frame.
    EXPECT_EQ(trace, (Trace{"before@0", "tick@0", "tick@1", "end@2"}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("[(anonymous namespace)::Host] a routine threw on 'host': routine broke"));
}

TEST_F(Routines, StopWithTheirComponentOrObject) {
    // Disabling the component alone leaves them running.
    host.StartRoutine(NestedGuarded(trace));
    host.setEnabled(false);
    runner.RunFrame();
    EXPECT_EQ(trace, (Trace{"alive@0", "alive@1"}));

    // Destroy waits for the end of the frame; both frames go, inner first.
    trace.clear();
    Object::Destroy(&host);
    runner.RunFrame();
    // No "alive@2" comes first: once Destroy has been called the routine is not resumed, though
    // its frames last until the end of the runner's frame.
    EXPECT_EQ(trace, (Trace{"frame gone@2", "frame gone@2"}));
    runner.RunFrame();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(Routines, StopWhenTheirObjectIsDeactivatedOrDestroyedAtOnce) {
    GameObject& child = GameObject::Create("child");
    child.SetParent(&object);
    Host& inner = child.AddComponent<Host>();
    inner.StartRoutine(Guarded(trace));
    // Deactivating the parent stops the child's routine within this call, unlike disabling a
    // component.
    object.SetActive(false);
    EXPECT_EQ(trace, (Trace{"alive@0", "frame gone@0"}));

    object.SetActive(true);
    trace.clear();
    host.StartRoutine(Guarded(trace));
    Object::DestroyImmediate(&object);
    // Destroying at once also ends the routine without waiting for a frame, so both entries carry
    // 0.
    EXPECT_EQ(trace, (Trace{"alive@0", "frame gone@0"}));
    runner.RunFrame();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(Routines, StopByHandleOrAll) {
    RoutineHandle first = host.StartRoutine(Guarded(trace));
    RoutineHandle second = host.StartRoutine(CountFrames(trace, 5));
    EXPECT_TRUE(first);
    EXPECT_FALSE(first == second);
    host.StopRoutine(first);
    runner.RunFrame();
    // The first routine's frame is destroyed during StopRoutine, still in frame 0, and the second
    // one carries on.
    EXPECT_EQ(trace, (Trace{"alive@0", "tick@0", "frame gone@0", "tick@1"}));
    host.StopAllRoutines();
    runner.RunFrame();
    // The counter has no sentinel, so stopping it adds no entry; the size stays at 4 because it no
    // longer ticks.
    EXPECT_EQ(trace.size(), 4u);
    host.StopRoutine(first); // already gone
}

TEST_F(Routines, DoNotStartOnAnInactiveObject) {
    LogCapture capture;
    object.SetActive(false);
    RoutineHandle handle = host.StartRoutine(CountFrames(trace, 1));
    // The refused start returns an empty handle, and the routine's body does not run even up to
    // its first wait.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(capture.Contains("a routine cannot start on 'host'"));
}

TEST_F(Routines, WaitForAnAsynchronousOperation) {
    auto operation = std::make_shared<AsyncOperation>();
    int completions = 0;
    operation->completed.Add([&] { ++completions; });
    host.StartRoutine(AwaitOperation(trace, operation));
    runner.RunFrames(3);
    // Progress is capped at 1, and reaching that does not complete the operation: the routine is
    // still loading below.
    operation->SetProgress(2.0f);
    EXPECT_EQ(operation->progress(), 1.0f);
    operation->SetProgress(0.5f);
    EXPECT_EQ(trace, (Trace{"loading@0"}));
    operation->Complete();
    operation->Complete();
    // Ignored once the operation is complete, so progress reads 1 below. Completing twice has
    // raised the event only once.
    operation->SetProgress(0.2f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->progress(), 1.0f);
    runner.RunFrame();
    // Complete itself does not resume the routine; it wakes in the next frame the runner runs, the
    // fourth.
    EXPECT_EQ(trace, (Trace{"loading@0", "loaded@4"}));

    // Already done: still one frame.
    trace.clear();
    host.StartRoutine(AwaitOperation(trace, operation));
    runner.RunFrame();
    EXPECT_EQ(trace, (Trace{"loading@4", "loaded@5"}));
}

namespace {

// Destroys its owner from within its own body, while the coroutine is running and so cannot be
// torn down on the spot. It runs on to the next wait and is destroyed there, so the last note is
// not reached.
Routine DestroysItsOwner(Trace& _trace, Host& _host) {
    Sentinel sentinel{&_trace};
    co_await NextFrame{};
    Object::DestroyImmediate(&_host);
    Note(_trace, "still running"); // until the next wait
    co_await NextFrame{};
    Note(_trace, "never");
}

} // namespace

TEST_F(Routines, ARoutineMayDestroyItsOwnComponent) {
    host.StartRoutine(DestroysItsOwner(trace, host));
    runner.RunFrames(3);
    // Both entries fall in frame 1: the frame is destroyed when the routine suspends, not in a
    // later frame.
    EXPECT_EQ(trace, (Trace{"still running@1", "frame gone@1"}));
}
