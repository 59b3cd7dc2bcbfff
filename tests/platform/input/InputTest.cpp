/*
 * The tests drive the shared Input state from a scripted source, one headless frame at a time.
 * Events queued on the source show up in the keyboard, mouse, touch, gamepad and accelerometer
 * readings once runner.RunFrame() has run, so a test queues events, runs a frame and then reads.
 * Adding or removing a source, switching the accelerometer and the source's device flags act at
 * once, without a frame. Input is static and outlives a test, so the fixture removes its source
 * again, and a test that adds a source or leaves the accelerometer on must undo that itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/HeadlessRunner.h"

using namespace Platform;

namespace {

// Input refers to the source rather than copying it: flags changed on the source later are seen
// through Input. The destructor body runs before the members are destroyed, so the source is
// unregistered while it still exists.
class Scripted : public testing::Test {
protected:
    Scripted() { Input::AddSource(source); }
    ~Scripted() override { Input::RemoveSource(source); }

    // Gives null when no listed touch has the id. The result points into the list of the current
    // frame, so look the touch up again after running another frame.
    const Touch* FindTouch(int _pointerId) const {
        for (const Touch& touch : Input::touches()) {
            if (touch.pointerId == _pointerId) return &touch;
        }
        return nullptr;
    }

    HeadlessRunner runner;
    ScriptedInput source;
};

} // namespace

TEST_F(Scripted, KeysAreHeldFromTheFrameTheyArriveIn) {
    source.KeyDown(Key::W);
    source.KeyDown(Key::LeftShift);
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::W)) << "nothing reaches the game between frames";
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::W));
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::LeftShift));
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::S));
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::W)) << "a key stays down until it is let go";
    // LeftShift gets no event here, so the checks below also show that letting go of one key
    // leaves the others held.
    source.KeyUp(Key::W);
    runner.RunFrame();
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::W));
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::LeftShift));
}

TEST_F(Scripted, APressLetGoWithinOneFrameIsHeldForThatFrame) {
    // Down and up both arrive before the frame. The press is shown in this frame and the release
    // is put off to the next one, so code that looks once per frame still sees a short tap.
    source.KeyDown(Key::Space);
    source.KeyUp(Key::Space);
    source.MouseButtonDown(MouseButton::Left);
    source.MouseButtonUp(MouseButton::Left);
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::Space));
    EXPECT_TRUE(Input::mouse()->IsPressed(MouseButton::Left));
    EXPECT_TRUE(Input::mouse()->WasPressedThisFrame(MouseButton::Left));
    // The release flag goes with the frame in which the button stops being held: frame one reports
    // the press, frame two the release, frame three neither.
    EXPECT_FALSE(Input::mouse()->WasReleasedThisFrame(MouseButton::Left));
    runner.RunFrame();
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::Space));
    EXPECT_FALSE(Input::mouse()->IsPressed(MouseButton::Left));
    EXPECT_TRUE(Input::mouse()->WasReleasedThisFrame(MouseButton::Left));
    runner.RunFrame();
    EXPECT_FALSE(Input::mouse()->WasReleasedThisFrame(MouseButton::Left));

    // Down, up and down again within a frame: simply held.
    source.KeyDown(Key::R);
    source.KeyUp(Key::R);
    source.KeyDown(Key::R);
    // Two frames are needed, because a release that was put off would show only in the second. R
    // still held there means the later down cancelled the pending up.
    runner.RunFrame();
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::R));
}

TEST_F(Scripted, MouseMovementAndWheelAreSummedOverTheFrame) {
    // Motion events carry positions, not steps. From the start at 0, 0 the steps are 10, 20 and
    // then 4, -3, which add up to a delta of 14, 17, here equal to the last position.
    source.MouseMotion({10.0f, 20.0f});
    source.MouseMotion({14.0f, 17.0f});
    source.MouseWheel({0.0f, 1.0f});
    source.MouseWheel({0.0f, 0.5f});
    source.MouseButtonDown(MouseButton::Right);
    runner.RunFrame();
    // The reference is read again after the next frame, so it relies on the Mouse object being
    // updated in place.
    const Mouse& mouse = *Input::mouse();
    EXPECT_EQ(mouse.position(), (Vec2{14.0f, 17.0f}));
    EXPECT_EQ(mouse.delta(), (Vec2{14.0f, 17.0f}));
    EXPECT_EQ(mouse.scroll(), (Vec2{0.0f, 1.5f}));
    EXPECT_TRUE(mouse.IsPressed(MouseButton::Right));
    runner.RunFrame();
    // Position and buttons are states and last across frames; delta and scroll belong to one frame
    // and fall back to zero when nothing new arrives.
    EXPECT_EQ(mouse.position(), (Vec2{14.0f, 17.0f}));
    EXPECT_EQ(mouse.delta(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(mouse.scroll(), (Vec2{0.0f, 0.0f}));
    EXPECT_TRUE(mouse.IsPressed(MouseButton::Right));
}

TEST_F(Scripted, TouchesGoThroughTheirPhasesOneFrameEach) {
    // 100 is the source's own number for the finger. The game sees pointerId 1 instead, the
    // smallest free id.
    source.TouchDown(100, {10.0f, 10.0f});
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].pointerId, 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{10.0f, 10.0f}));

    runner.RunFrame();
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Stationary);

    // Two moves in one frame merge into one. The delta runs from the position of the last frame to
    // the final one, 15, 20 minus 10, 10 = 5, 10, and the stop at 13, 14 is not seen.
    source.TouchMove(100, {13.0f, 14.0f});
    source.TouchMove(100, {15.0f, 20.0f});
    runner.RunFrame();
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{15.0f, 20.0f}));
    EXPECT_EQ(Input::touches()[0].deltaPosition, (Vec2{5.0f, 10.0f}));

    // The up event brings its own position. The ended touch stays listed for one frame so that the
    // game can see it end, and is dropped in the next.
    source.TouchUp(100, {16.0f, 20.0f});
    runner.RunFrame();
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{16.0f, 20.0f}));

    runner.RunFrame();
    EXPECT_TRUE(Input::touches().empty());
}

TEST_F(Scripted, ATapWithinOneFrameBeginsThereAndEndsInTheNext) {
    source.TouchDown(7, {30.0f, 40.0f});
    source.TouchMove(7, {31.0f, 40.0f});
    source.TouchUp(7, {32.0f, 41.0f});
    source.TouchDown(7, {200.0f, 200.0f}); // the same finger again, already a new touch
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 2u);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
    // The move is already applied in the first frame, but the position of the up event, 32, 41,
    // waits for the frame that shows the end.
    EXPECT_EQ(Input::touches()[0].position, (Vec2{31.0f, 40.0f}));
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Began);
    EXPECT_EQ(Input::touches()[1].pointerId, 2);

    // Finger 7 now stands for two touches, one waiting to end and one still down.
    source.TouchMove(7, {201.0f, 200.0f}); // moves the new touch, not the ending one
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 2u);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{32.0f, 41.0f}));
    // Measured from what the last frame showed: 32, 41 minus 31, 40.
    EXPECT_EQ(Input::touches()[0].deltaPosition, (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touches()[1].position, (Vec2{201.0f, 200.0f}));

    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 1u);
    // The second touch keeps id 2 although id 1 is free again; an id does not change during a
    // touch.
    EXPECT_EQ(Input::touches()[0].pointerId, 2);
}

TEST_F(Scripted, PointerIdsStartAtOneAndReuseTheSmallestFree) {
    source.TouchDown(1, {0.0f, 0.0f});
    source.TouchDown(2, {0.0f, 0.0f});
    source.TouchDown(3, {0.0f, 0.0f});
    runner.RunFrame();
    source.TouchCancel(1);
    source.TouchUp(2, {0.0f, 0.0f});
    source.TouchDown(4, {5.0f, 5.0f}); // ids 1 and 2 are still in use in this frame
    runner.RunFrame();
    EXPECT_EQ(FindTouch(1)->phase, TouchPhase::Canceled);
    EXPECT_EQ(FindTouch(2)->phase, TouchPhase::Ended);
    EXPECT_EQ(FindTouch(4)->phase, TouchPhase::Began);
    // The frame that listed ids 1 and 2 as ending is over, so both are free and the new finger
    // takes 1, the smaller. The list then holds ids 1, 3 and 4.
    source.TouchDown(5, {6.0f, 6.0f});
    runner.RunFrame();
    ASSERT_NE(FindTouch(1), nullptr);
    EXPECT_EQ(FindTouch(1)->position, (Vec2{6.0f, 6.0f}));
    EXPECT_EQ(FindTouch(2), nullptr);
    EXPECT_EQ(Input::touches().size(), 3u);
}

TEST_F(Scripted, TheCurrentPadIsTheOneConnectedOrUsedLast) {
    EXPECT_EQ(Input::gamepad(), nullptr);
    Gamepad first;
    first.rightTrigger = 0.75f;
    first.leftStick = {-0.5f, 0.25f};
    first.buttonSouth = true;
    // The first report under a device number also connects that pad.
    source.GamepadState(1, first);
    runner.RunFrame();
    ASSERT_NE(Input::gamepad(), nullptr);
    EXPECT_EQ(*Input::gamepad(), first);

    Gamepad second;
    second.leftTrigger = 1.0f;
    source.GamepadState(2, second);
    source.GamepadState(1, first); // unchanged: not a use
    runner.RunFrame();
    EXPECT_EQ(*Input::gamepad(), second);

    // A changed stick counts as use and makes pad 1 current again, although pad 2 was connected
    // later.
    first.rightStick = {0.0f, 1.0f};
    source.GamepadState(1, first);
    runner.RunFrame();
    EXPECT_EQ(*Input::gamepad(), first);

    // When the current pad goes, the one still connected takes over; null is left for when there
    // is none.
    source.GamepadRemoved(1);
    runner.RunFrame();
    EXPECT_EQ(*Input::gamepad(), second);
    source.GamepadRemoved(2);
    runner.RunFrame();
    EXPECT_EQ(Input::gamepad(), nullptr);
}

TEST_F(Scripted, TheAccelerometerSourceDrivesTheValueOnlyWhileSwitchedOn) {
    EXPECT_EQ(Input::accelerometer(), nullptr) << "no source has one";
    source.accelerometerPresent = true;
    // This reading arrives while the accelerometer is off, so the value stays zero. It is not
    // lost: the frame after switching on shows it without a new one being sent.
    source.Acceleration({0.3f, -0.9f, -0.1f});
    runner.RunFrame();
    ASSERT_NE(Input::accelerometer(), nullptr);
    EXPECT_FALSE(Input::accelerometer()->enabled);
    EXPECT_EQ(Input::accelerometer()->acceleration, (Vec3{0.0f, 0.0f, 0.0f}));

    // The source is told at once, while the reading follows with the next frame.
    Input::SetAccelerometerEnabled(true);
    EXPECT_TRUE(source.accelerometerEnabled());
    runner.RunFrame();
    EXPECT_TRUE(Input::accelerometer()->enabled);
    EXPECT_EQ(Input::accelerometer()->acceleration, (Vec3{0.3f, -0.9f, -0.1f}));
    source.Acceleration({-0.45f, -0.9f, 0.0f});
    runner.RunFrame();
    EXPECT_EQ(Input::accelerometer()->acceleration, (Vec3{-0.45f, -0.9f, 0.0f}));

    // Switching off zeroes the value without waiting for a frame, and the frame after it does not
    // bring back the last reading.
    Input::SetAccelerometerEnabled(false);
    EXPECT_FALSE(source.accelerometerEnabled());
    EXPECT_EQ(Input::accelerometer()->acceleration, (Vec3{0.0f, 0.0f, 0.0f}));
    runner.RunFrame();
    EXPECT_EQ(Input::accelerometer()->acceleration, (Vec3{0.0f, 0.0f, 0.0f}));
}

TEST_F(Scripted, ASourceAddedLaterIsToldTheAccelerometerIsOn) {
    // The switch is remembered by Input and passed on inside AddSource, so no frame is needed.
    Input::SetAccelerometerEnabled(true);
    ScriptedInput later;
    Input::AddSource(later);
    EXPECT_TRUE(later.accelerometerEnabled());
    // The local source must be unregistered before it goes out of scope, and the switch turned
    // off, or both would carry over into later tests.
    Input::RemoveSource(later);
    Input::SetAccelerometerEnabled(false);
}

TEST_F(Scripted, DevicesNoSourceHasReadAsNull) {
    // The presence flags are looked up when the device is asked for, so the change shows without a
    // frame.
    source.keyboardPresent = false;
    EXPECT_EQ(Input::keyboard(), nullptr);
    EXPECT_NE(Input::mouse(), nullptr);
    source.mousePresent = false;
    EXPECT_EQ(Input::mouse(), nullptr);
}

TEST_F(Scripted, RemovingASourceForgetsWhatItHeld) {
    source.KeyDown(Key::D);
    source.MouseButtonDown(MouseButton::Right);
    source.TouchDown(1, {1.0f, 1.0f});
    source.GamepadState(3, Gamepad{});
    runner.RunFrame();
    // The second source keeps a keyboard and a mouse present once the first is gone, so the checks
    // below have devices to ask instead of null.
    ScriptedInput other;
    Input::AddSource(other);
    Input::RemoveSource(source);
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::D));
    EXPECT_FALSE(Input::mouse()->IsPressed(MouseButton::Right));
    EXPECT_TRUE(Input::touches().empty());
    EXPECT_EQ(Input::gamepad(), nullptr);
    Input::RemoveSource(other);
    EXPECT_EQ(Input::keyboard(), nullptr);
    Input::AddSource(source); // for the fixture to remove
}

// A plain TEST without the fixture, so no source is registered, provided that earlier tests
// removed theirs.
TEST(InputWithoutSources, ReadsNothingAndRunsFrames) {
    HeadlessRunner runner;
    runner.RunFrames(2);
    EXPECT_EQ(Input::keyboard(), nullptr);
    EXPECT_EQ(Input::mouse(), nullptr);
    EXPECT_EQ(Input::gamepad(), nullptr);
    EXPECT_EQ(Input::accelerometer(), nullptr);
    EXPECT_TRUE(Input::touches().empty());
}
