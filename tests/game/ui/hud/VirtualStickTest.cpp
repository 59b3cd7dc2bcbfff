/*
 * Presses and drags a VirtualStick and checks its value, its knob and the finger it follows. The
 * value is the finger's offset from the stick's centre divided by the knob's reach, with y turned
 * upward and the length kept to 1 at most. The knob is moved by the same limited offset in panel
 * units, with y still down. Lifting the finger or losing its capture puts both back to zero at
 * once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HudTestSupport.h"
#include "game/ui/hud/VirtualStick.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Length;
using Platform::Ui::PickingMode;

namespace {

constexpr float Width = 280.0f;
constexpr float Reach = Width / 2.0f - 30.0f; // the knob's travel: 110

class Stick : public HudTest::Controls {
protected:
    std::shared_ptr<VirtualStick> stick;
    Vec2 centre;

    void SetUp() override {
        HudTest::Controls::SetUp();
        stick = UiKit::Into(std::make_shared<VirtualStick>(), root());
        HudTest::Place(*stick, 300.0f, 400.0f, Width, Width);
        Frame();
        centre = CentreOf(*stick);
    }

    Vec2 Knob() const {
        // A knob that was never moved may have no translation set, which counts as no offset.
        const auto& translate = stick->knob().inlineStyle().translate;
        return translate ? Vec2{translate->x.value, translate->y.value} : Vec2{0.0f, 0.0f};
    }
};

TEST_F(Stick, IsARingAndAKnobThatIgnorePointers) {
    EXPECT_TRUE(stick->HasClass("stick"));
    ASSERT_NE(stick->Q("stick__ring"), nullptr);
    EXPECT_EQ(stick->Q("stick__ring")->pickingMode, PickingMode::Ignore);
    EXPECT_TRUE(stick->knob().HasClass("stick__knob"));
    EXPECT_EQ(stick->knob().pickingMode, PickingMode::Ignore);
    EXPECT_EQ(stick->value(), (Vec2{0.0f, 0.0f}));
}

TEST_F(Stick, TheValueIsTheOffsetOverItsReachWithYUpward) {
    struct Case {
        Vec2 offset; // panel units from the centre, y down
        Vec2 value;
    };
    // The reach is 110, so 55 gives 0.5, and (33, 44) gives (0.3, -0.4) because y is flipped.
    const Case cases[] = {
        {{55.0f, 0.0f}, {0.5f, 0.0f}},    {{0.0f, -55.0f}, {0.0f, 0.5f}}, // up on screen is up
        {{-110.0f, 0.0f}, {-1.0f, 0.0f}}, {{33.0f, 44.0f}, {0.3f, -0.4f}},
        {{1.1f, 0.0f}, {0.01f, 0.0f}}, // no dead zone: the smallest push counts
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    // One press serves all cases: each offset counts from the stick's centre and not from the
    // point before it, so the order of cases does not matter.
    Down(1, centre);
    for (const Case& c : cases) {
        Move(1, centre + c.offset);
        EXPECT_NEAR(stick->value().x, c.value.x, 1e-4f) << c.offset.x << ", " << c.offset.y;
        EXPECT_NEAR(stick->value().y, c.value.y, 1e-4f) << c.offset.x << ", " << c.offset.y;
        EXPECT_NEAR(Knob().x, c.offset.x, 1e-3f);
        EXPECT_NEAR(Knob().y, c.offset.y, 1e-3f);
    }
    Up(1, centre);
}

TEST_F(Stick, BeyondTheRingTheValueStaysOfLengthOneAndLiftingReturnsItAtOnce) {
    Down(1, centre + Vec2{30.0f, 0.0f});
    EXPECT_NEAR(stick->value().x, 30.0f / Reach, 1e-5f) << "the press itself moves the knob";
    EXPECT_EQ(stick->pointer(), 1);
    // The offset is 500 long, so it is scaled down to (0.6, 0.8) in the value, and the knob stops
    // at (66, -88).
    Move(1, centre + Vec2{300.0f, -400.0f});
    EXPECT_NEAR(Platform::Length(stick->value()), 1.0f, 1e-5f);
    EXPECT_NEAR(stick->value().x, 0.6f, 1e-5f);
    EXPECT_NEAR(stick->value().y, 0.8f, 1e-5f);
    EXPECT_NEAR(Platform::Length(Knob()), Reach, 1e-3f) << "the knob on the ring's edge";
    EXPECT_NEAR(Knob().x, 0.6f * Reach, 1e-3f);
    Up(1, centre + Vec2{300.0f, -400.0f});
    // No time is advanced after the lift, so the return cannot be an animation.
    EXPECT_EQ(stick->value(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(Knob(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(stick->pointer(), -1);
    EXPECT_FALSE(stick->HasPointerCapture(1));
}

TEST_F(Stick, ASecondFingerChangesNothingAndALostCaptureReturnsIt) {
    Down(1, centre + Vec2{0.0f, -55.0f});
    Down(2, centre + Vec2{55.0f, 0.0f});
    Move(2, centre + Vec2{-80.0f, 0.0f});
    EXPECT_NEAR(stick->value().y, 0.5f, 1e-5f);
    EXPECT_NEAR(stick->value().x, 0.0f, 1e-5f);
    Up(2, centre);
    EXPECT_EQ(stick->pointer(), 1);
    EXPECT_NEAR(stick->value().y, 0.5f, 1e-5f);
    // Taking the finger away has to end the hold just as a lift does, because the stick no longer
    // receives its Up.
    root().CapturePointer(1);
    EXPECT_EQ(stick->pointer(), -1);
    EXPECT_EQ(stick->value(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(Knob(), (Vec2{0.0f, 0.0f}));
}

TEST_F(Stick, ANarrowStickDividesByAtLeastOne) {
    // Half of 40 less 30 would be a reach of -10, which would turn the direction round. The reach
    // is held at 1 instead, so an offset of 0.5 gives 0.5, and 10 gives 1 with the knob moved by 1
    // unit.
    stick->style().width = stick->style().height = Length::Px(40.0f);
    Frame();
    // Read again after the new layout, because the fixture's `centre` belongs to the 280-wide
    // stick.
    const Vec2 c = CentreOf(*stick);
    Down(1, c + Vec2{0.5f, 0.0f});
    EXPECT_NEAR(stick->value().x, 0.5f, 1e-4f);
    Move(1, c + Vec2{10.0f, 0.0f});
    EXPECT_NEAR(stick->value().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Knob().x, 1.0f, 1e-4f);
    Up(1, c);
}

} // namespace
