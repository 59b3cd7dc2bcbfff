/*
 * Checks the clocks of Time under a HeadlessRunner, whose injected clock moves by a set amount per
 * frame, so results do not depend on how fast the machine is. The first part counts fixed steps
 * against scaled frame time with a component that watches the clock from its own callbacks. The
 * rest covers scaled, unscaled and real time, the refusal and reset of settings, and the local
 * date with its day key. Settings are changed after the runner is made, because each runner starts
 * from the defaults.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Time.h"

using namespace Platform;

namespace {

// Counts the fixed steps of each frame and checks the clock inside them.
class StepCounter : public Component {
public:
    // One entry per Update, and so one per frame, zeros included.
    std::vector<int> stepsPerFrame;
    int steps = 0;
    // Both flags only ever go from true to false, so a single bad callback anywhere in the run is
    // still visible at the end.
    bool fixedClockRight = true;
    bool frameClockRight = true;

protected:
    // Inside a fixed step the ordinary deltaTime and time must give the fixed values, so code
    // called from here need not know which clock it is on.
    void FixedUpdate() override {
        ++steps;
        fixedClockRight = fixedClockRight && Time::inFixedStep() && Time::deltaTime() == Time::fixedDeltaTime() &&
                          Time::time() == Time::fixedTime();
    }
    void OnAfterRigidStep() override { fixedClockRight = fixedClockRight && Time::inFixedStep(); }
    // Runs after the frame's fixed steps, so the count is complete and can be stored and
    // restarted.
    void Update() override {
        stepsPerFrame.push_back(steps);
        steps = 0;
        // The part of the next step that has elapsed, for interpolation.
        float elapsed = Time::time() - Time::fixedTime();
        // Fixed time may lag behind frame time by less than one step. The small factor leaves room
        // for float rounding at the upper edge.
        frameClockRight =
            frameClockRight && !Time::inFixedStep() && elapsed >= 0.0f && elapsed < Time::fixedDeltaTime() * 1.0001f;
    }
};

struct StepCase {
    const char* name;
    double frameTime;
    float timeScale;
    // Expected fixed steps per frame; its length also sets how many frames are run.
    std::vector<int> steps;
};

class FixedSteps : public testing::TestWithParam<StepCase> {};

} // namespace

// Fixed step 1/64 s, so that every time below is exact.
TEST_P(FixedSteps, FollowScaledTime) {
    const StepCase& c = GetParam();
    HeadlessRunner runner(c.frameTime);
    Time::setFixedDeltaTime(1.0f / 64.0f);
    Time::setTimeScale(c.timeScale);
    StepCounter& counter = GameObject::Create("counter").AddComponent<StepCounter>();
    runner.RunFrames(static_cast<int>(c.steps.size()));
    EXPECT_EQ(counter.stepsPerFrame, c.steps);
    EXPECT_TRUE(counter.fixedClockRight);
    EXPECT_TRUE(counter.frameClockRight);
}

// Time left over from a frame carries into the next. At 3/128 s a frame is worth 1.5 steps, giving
// 1, 2, 1, 2; at 1/256 s it is a quarter step, so every fourth frame has one. Double speed turns
// 1/16 s into 1/8 s, which is 8 steps. For the hitch, 1/3 s is 21.33 steps per frame: the running
// totals 21.33, 42.67 and 64 give 21, 21 and 22.
INSTANTIATE_TEST_SUITE_P(Frames, FixedSteps,
                         testing::Values(StepCase{"one_per_frame", 1.0 / 64.0, 1.0f, {1, 1, 1, 1}},
                                         StepCase{"two_per_frame", 1.0 / 32.0, 1.0f, {2, 2, 2}},
                                         StepCase{"uneven_frames", 3.0 / 128.0, 1.0f, {1, 2, 1, 2}},
                                         StepCase{"short_frames", 1.0 / 256.0, 1.0f, {0, 0, 0, 1, 0, 0, 0, 1}},
                                         StepCase{"half_speed", 1.0 / 64.0, 0.5f, {0, 1, 0, 1}},
                                         StepCase{"double_speed", 1.0 / 16.0, 2.0f, {8, 8}},
                                         StepCase{"stopped", 1.0 / 32.0, 0.0f, {0, 0, 0}},
                                         // A long frame owes at most the backlog cap of 1/3 s.
                                         StepCase{"hitch", 1.0, 1.0f, {21, 21, 22}}),
                         [](const testing::TestParamInfo<StepCase>& _info) { return std::string(_info.param.name); });

TEST(Time, SixtyFramesOfASixtiethAtTheDefaultStepGiveFiftySteps) {
    HeadlessRunner runner(1.0 / 60.0);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
    StepCounter& counter = GameObject::Create("counter").AddComponent<StepCounter>();
    runner.RunFrames(60);
    int total = 0;
    for (int steps : counter.stepsPerFrame) {
        // A frame of about 0.0167 s is shorter than the 0.02 s step, so two steps in one frame
        // would mean that time was counted twice.
        EXPECT_LE(steps, 1);
        total += steps;
    }
    // Sixty frames make one second, and 1 / 0.02 is 50. Neither value is exact in binary, so a
    // step lost to rounding would show here.
    EXPECT_EQ(total, 50);
}

TEST(Time, ScaledAndUnscaledClocks) {
    // A quarter second is exact in binary, which allows the equality checks below.
    HeadlessRunner runner(0.25);
    EXPECT_EQ(Time::frameCount(), 0);
    runner.RunFrame();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_EQ(Time::time(), 0.25f);

    Time::setTimeScale(0.5f);
    runner.RunFrames(2);
    EXPECT_EQ(Time::deltaTime(), 0.125f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.25f);
    // 0.25 from the first frame plus two frames of 0.125; the unscaled clock adds 0.25 three
    // times.
    EXPECT_EQ(Time::time(), 0.5f);
    EXPECT_EQ(Time::unscaledTime(), 0.75f);

    Time::setTimeScale(0.0f);
    // Taken before the stopped frame, to show that fixed time stands still along with scaled time.
    float fixedBefore = Time::fixedTime();
    runner.RunFrame();
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::time(), 0.5f);
    EXPECT_EQ(Time::fixedTime(), fixedBefore);
    EXPECT_EQ(Time::unscaledTime(), 1.0f);
    EXPECT_EQ(Time::frameCount(), 4);

    // Real time is read live; the frame values wait for the next frame.
    runner.clock().Advance(0.5);
    EXPECT_EQ(Time::realtimeSinceStartup(), 1.5f);
    EXPECT_EQ(Time::unscaledTime(), 1.0f);
    runner.RunFrame();
    // The 0.5 s advanced by hand plus the frame's own 0.25 s. The unscaled delta is not cut to the
    // default maximum of 1/3 s.
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.75f);
}

TEST(Time, SettingsAreCheckedAndResetWithTheRunner) {
    LogCapture capture;
    {
        HeadlessRunner runner;
        // Each bad value is refused with one error and the old one stays. A fixed step of zero is
        // refused, while a time scale of zero is a valid way to stop time.
        Time::setTimeScale(-1.0f);
        Time::setFixedDeltaTime(0.0f);
        Time::setMaximumDeltaTime(-0.1f);
        EXPECT_EQ(capture.Count(LogLevel::Error), 3);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
        // Valid values unlike the defaults, so that the checks on the second runner prove a reset.
        Time::setTargetFrameRate(60);
        Time::setMaximumDeltaTime(0.1f);
        Time::setTimeScale(0.3f);
        EXPECT_EQ(Time::targetFrameRate(), 60);
        EXPECT_EQ(Time::maximumDeltaTime(), 0.1f);
    }
    HeadlessRunner runner;
    EXPECT_EQ(Time::targetFrameRate(), -1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NEAR(Time::maximumDeltaTime(), 1.0f / 3.0f, 1e-7f);
}

TEST(Time, TheLocalDateFollowsTheInjectedClock) {
    HeadlessRunner runner(1.0);
    runner.clock().SetLocalNow({2024, 12, 31, 23, 59, 30});
    EXPECT_EQ(Time::localNow(), (LocalDateTime{2024, 12, 31, 23, 59, 30}));
    // Forty-five frames of one second: 30 reach midnight and 15 go on into the new year.
    runner.RunFrames(45);
    EXPECT_EQ(Time::localNow(), (LocalDateTime{2025, 1, 1, 0, 0, 15}));
    runner.clock().SetLocalNow({2024, 2, 28, 23, 0, 0});
    // One hour reaches 29 February, and 24 more pass through the whole leap day.
    runner.clock().Advance(3600.0 * 25);
    EXPECT_EQ(Time::localNow(), (LocalDateTime{2024, 3, 1, 0, 0, 0})); // a leap year
}

namespace {

struct DayCase {
    LocalDateTime now;
    const char* dayKey;
    // Lies between 1 and 86400: midnight itself counts the full day ahead and does not give 0.
    int secondsToMidnight;
};

class DayKeys : public testing::TestWithParam<DayCase> {};

} // namespace

TEST_P(DayKeys, ComeFromTheInjectedClock) {
    const DayCase& c = GetParam();
    HeadlessRunner runner;
    runner.clock().SetLocalNow(c.now);
    EXPECT_EQ(Time::localDateKey(), c.dayKey);
    EXPECT_EQ(Time::secondsToLocalMidnight(), c.secondsToMidnight);
}

// At 12:30:15 the day is 45015 s old, which leaves 86400 - 45015 = 41385. The year 987 shows that
// the key is padded to eight digits, so keys of different years keep one length.
INSTANTIATE_TEST_SUITE_P(Dates, DayKeys,
                         testing::Values(DayCase{{2024, 3, 9, 23, 59, 59}, "20240309", 1},
                                         DayCase{{2024, 12, 31, 0, 0, 0}, "20241231", 86400},
                                         DayCase{{2025, 1, 1, 12, 30, 15}, "20250101", 41385},
                                         DayCase{{987, 7, 4, 6, 0, 0}, "09870704", 64800}));

TEST(Time, TheDayKeyTurnsAtLocalMidnight) {
    HeadlessRunner runner;
    runner.clock().SetLocalNow({2024, 2, 28, 23, 59, 50});
    EXPECT_EQ(Time::localDateKey(), "20240228");
    // Ten seconds remain, so this moves nine of them, to 23:59:59, the last second of the old key.
    runner.clock().Advance(Time::secondsToLocalMidnight() - 1);
    EXPECT_EQ(Time::localDateKey(), "20240228");
    runner.clock().Advance(1.0);
    EXPECT_EQ(Time::localDateKey(), "20240229");
    // The countdown starts over with a full day at the moment the key changes.
    EXPECT_EQ(Time::secondsToLocalMidnight(), 86400);
}
