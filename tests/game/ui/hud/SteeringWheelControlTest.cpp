/*
 * Turns a SteeringWheelControl with fingers placed by angle around its centre, and checks its
 * angle, its value from -1 to 1, the rotation of its image and its return to 0. While held, the
 * angle is the one it had when grabbed plus the finger's turn since then, limited to 140 degrees
 * either way. Once the finger lifts or its capture is lost, the wheel turns back at 540 degrees a
 * second as the tests advance the panel's time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "HudTestSupport.h"
#include "game/ui/hud/SteeringWheelControl.h"
#include "platform/scene/Time.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::PickingMode;

namespace {

class Wheel : public HudTest::Controls {
protected:
    std::shared_ptr<SteeringWheelControl> wheel;
    Vec2 centre;

    void SetUp() override {
        HudTest::Controls::SetUp();
        wheel = UiKit::Into(std::make_shared<SteeringWheelControl>(), root());
        HudTest::Place(*wheel, 600.0f, 300.0f, 300.0f, 300.0f);
        Frame();
        centre = CentreOf(*wheel);
    }

    void TearDown() override {
        // The time scale is global and one test sets it to 0; without this reset the tests after
        // it would run paused.
        Platform::Time::setTimeScale(1.0f);
        HudTest::Controls::TearDown();
    }

    // A point 100 units from the wheel's centre at a pointer angle (0 up, clockwise).
    Vec2 At(float _degrees) const {
        const float radians = _degrees * std::numbers::pi_v<float> / 180.0f;
        // Sine goes to x and minus cosine to y because 0 is up and y points down: 90 degrees gives
        // (100, 0), the right side.
        return centre + Vec2{100.0f * std::sin(radians), -100.0f * std::cos(radians)};
    }

    float Rotation() const { return wheel->image().inlineStyle().rotate.value_or(0.0f); }

    // Turns the wheel to an angle by a drag and lets go.
    void TurnTo(float _degrees) {
        // The drag adds to the angle the wheel already has, so it ends at `_degrees` only if the
        // wheel starts at 0 and `_degrees` is within the limits.
        Down(1, At(0.0f));
        Move(1, At(_degrees / 2.0f));
        Move(1, At(_degrees));
        Up(1, At(_degrees));
    }

    // Real milliseconds until the wheel stands at 0, in panel updates `_frameMs` apart.
    int ReturnMs(int _frameMs) {
        int elapsed = 0;
        // The wheel has to land on exactly 0 for the loop to end. The cap of 5000 ms stops a wheel
        // that never gets there.
        while (wheel->angle() != 0.0f && elapsed < 5000) {
            Advance(_frameMs);
            elapsed += _frameMs;
        }
        return elapsed;
    }
};

TEST_F(Wheel, IsARingWithATurningImageThatIgnoresPointers) {
    EXPECT_TRUE(wheel->HasClass("wheel"));
    EXPECT_EQ(wheel->pickingMode, PickingMode::Position);
    EXPECT_TRUE(wheel->image().HasClass("wheel__image"));
    EXPECT_EQ(wheel->image().pickingMode, PickingMode::Ignore);
    EXPECT_EQ(wheel->value(), 0.0f);
}

TEST_F(Wheel, PointerAnglesAreZeroUpAndGrowClockwise) {
    // PointerAngle takes points in the wheel's own coordinates, so this uses the content rectangle
    // and not the panel centre that At uses.
    const Vec2 c = wheel->contentRect().center();
    EXPECT_NEAR(wheel->PointerAngle(c + Vec2{0.0f, -50.0f}), 0.0f, 1e-4f);
    EXPECT_NEAR(wheel->PointerAngle(c + Vec2{50.0f, 0.0f}), 90.0f, 1e-4f);
    EXPECT_NEAR(wheel->PointerAngle(c + Vec2{-50.0f, 0.0f}), -90.0f, 1e-4f);
    // Straight down is where the range wraps, so 180 and -180 are both right and only the size is
    // compared.
    EXPECT_NEAR(std::abs(wheel->PointerAngle(c + Vec2{0.0f, 50.0f})), 180.0f, 1e-4f);
}

TEST_F(Wheel, FollowsTheFingerFromWhereItWasGrabbedWithinItsLimits) {
    Down(1, At(90.0f)); // grabbed at the right side
    EXPECT_TRUE(wheel->HasClass("wheel--held"));
    EXPECT_TRUE(wheel->HasPointerCapture(1));
    Move(1, At(120.0f));
    EXPECT_NEAR(wheel->angle(), 30.0f, 1e-3f);
    EXPECT_NEAR(Rotation(), 30.0f, 1e-3f) << "the image turns with it";
    Move(1, At(0.0f));
    EXPECT_NEAR(wheel->angle(), -90.0f, 1e-3f);
    EXPECT_NEAR(wheel->value(), -90.0f / 140.0f, 1e-5f);
    // From the grab at 90 the finger has turned -170 degrees, which is past the limit of -140.
    Move(1, At(-80.0f));
    EXPECT_EQ(wheel->angle(), -140.0f) << "held at the left limit";
    EXPECT_EQ(wheel->value(), -1.0f);
    Up(1, At(-80.0f));
    EXPECT_FALSE(wheel->HasClass("wheel--held"));
    EXPECT_FALSE(wheel->HasPointerCapture(1));

    // Grabbed again, it goes on from where it stands.
    Down(2, At(0.0f));
    Move(2, At(100.0f));
    // The wheel stood at -140 and the new finger turned it by 100, so it is at -40.
    EXPECT_NEAR(wheel->angle(), -40.0f, 1e-3f);
    Up(2, At(100.0f));
}

TEST_F(Wheel, AFingerMoreThanHalfATurnFromItsGrabPointWrapsToTheOtherSide) {
    Down(1, At(0.0f));
    for (float degrees : {45.0f, 90.0f, 135.0f}) Move(1, At(degrees));
    EXPECT_NEAR(wheel->angle(), 135.0f, 1e-3f);
    Move(1, At(170.0f));
    EXPECT_EQ(wheel->angle(), 140.0f);
    Move(1, At(190.0f)); // 190 clockwise of the grab point counts as 170 anticlockwise
    EXPECT_EQ(wheel->angle(), -140.0f);
    Move(1, At(300.0f)); // 60 anticlockwise
    // The turn is measured from the grab point and not from the limit, so overshoot is not stored
    // up and the wheel leaves -140 at once.
    EXPECT_NEAR(wheel->angle(), -60.0f, 1e-3f);
    Up(1, At(300.0f));
}

TEST_F(Wheel, ASecondFingerChangesNothing) {
    Down(1, At(0.0f));
    Move(1, At(40.0f));
    Down(2, At(-60.0f));
    Move(2, At(-120.0f));
    EXPECT_NEAR(wheel->angle(), 40.0f, 1e-3f);
    Up(2, At(-120.0f));
    EXPECT_EQ(wheel->pointer(), 1);
    EXPECT_TRUE(wheel->HasClass("wheel--held"));
    // A returning wheel would cover 54 degrees in this time.
    Advance(100);
    EXPECT_NEAR(wheel->angle(), 40.0f, 1e-3f) << "no return while held";
    Up(1, At(40.0f));
}

TEST_F(Wheel, LetGoAtTheLimitItReturnsIn026sOfRealTimeAlsoWhilePaused) {
    Platform::Time::setTimeScale(0.0f);
    for (int frameMs : {16, 17, 8, 33}) {
        SCOPED_TRACE(frameMs);
        Down(1, At(0.0f));
        Move(1, At(90.0f));
        // 179 passes the limit but stays under half a turn, so it does not wrap to the other side.
        Move(1, At(179.0f));
        EXPECT_EQ(wheel->angle(), 140.0f);
        Up(1, At(179.0f));
        const int ms = ReturnMs(frameMs);
        // 140 / 540 s, within a frame and the 16-ms tick.
        EXPECT_GE(ms, 259 - 16) << "too fast";
        EXPECT_LE(ms, 259 + 16 + frameMs) << "too slow";
        // A 16-ms tick turns 8.64 degrees, which does not divide 140 evenly, so the last step must
        // be cut short or the wheel would swing past 0.
        EXPECT_EQ(wheel->angle(), 0.0f) << "stops exactly at 0";
        EXPECT_EQ(Rotation(), 0.0f);
    }
}

TEST_F(Wheel, EachTickOf16msTurnsItBack540DegreesASecond) {
    TurnTo(-100.0f);
    EXPECT_NEAR(wheel->angle(), -100.0f, 1e-3f);
    Advance(16);
    Advance(16);
    const float before = wheel->angle();
    Advance(16);
    // Two later readings are compared, so the start of the return does not matter: 540 * 0.016 =
    // 8.64 degrees.
    EXPECT_NEAR(wheel->angle() - before, 540.0f * 0.016f, 1e-3f);
    // Shorter than a tick, so the angle must not move yet.
    Advance(5); // not yet due
    EXPECT_NEAR(wheel->angle() - before, 540.0f * 0.016f, 1e-3f);
}

TEST_F(Wheel, LosingTheCaptureLetsItReturn) {
    Down(1, At(0.0f));
    Move(1, At(60.0f));
    // Another element takes the finger, so no Up reaches the wheel, and the loss of capture has to
    // start the return.
    root().CapturePointer(1);
    EXPECT_EQ(wheel->pointer(), -1);
    EXPECT_FALSE(wheel->HasClass("wheel--held"));
    EXPECT_GT(ReturnMs(16), 0);
    EXPECT_EQ(wheel->angle(), 0.0f);
}

} // namespace
