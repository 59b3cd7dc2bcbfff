/*
 * Drives a SlowMotionControl with simulated touches and panel time, and checks the scale it
 * writes, its classes and texts, and the moment it closes. The fixture owns the scale: the control
 * reads it through one callback and writes it through the other, which also logs the write. A case
 * opens the control by a tap or by Open(), presses points that OnTrack computes from the laid-out
 * track, and then reads back the scale and the state of the parts. The text format is tested on
 * its own, without a panel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "platform/ui/Label.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Element;
using Platform::Ui::Length;
using Platform::Ui::PickingMode;

namespace {

const char* const SlowIcon = "\xEE\x81\xA8"; // U+E068

class SlowMotion : public HudTest::Controls {
protected:
    // Shared with the control through the callbacks, so a test can set it directly to act as a
    // change made outside the control.
    float scale = 1.0f;
    // Logs only what the control writes, not what a test assigns to `scale`, so its size tells
    // whether an opening changed the scale.
    std::vector<float> writes;
    std::shared_ptr<SlowMotionControl> control;

    void SetUp() override {
        HudTest::Controls::SetUp();
        control = UiKit::Into(std::make_shared<SlowMotionControl>(
                                  SlowIcon, [this] { return scale; },
                                  [this](float _value) {
                                      scale = _value;
                                      writes.push_back(_value);
                                  }),
                              root());
        Frame();
    }

    // Looks at the element's own class only; a hidden ancestor makes no difference to the answer.
    bool Shown(const Element& _element) const { return !_element.HasClass(UiKit::Hidden); }
    // A panel point on the track at a fraction of its width.
    Vec2 OnTrack(float _fraction) {
        // A test may press right after Open() with no Frame() between, so the panel is validated
        // before the track's bounds are read.
        panel->Validate();
        const Platform::Ui::Rect track = control->track().worldBound();
        // Fractions outside 0 to 1 are allowed and give points beyond the ends: -0.4 lies 40% of
        // the track's width to the left of it.
        return {track.x + track.width * _fraction, track.center().y};
    }
    void OpenByTap() { Tap(control->button()); }
};

TEST_F(SlowMotion, IsBuiltWithTheSliderTakingEveryTouchOnIt) {
    EXPECT_TRUE(control->HasClass("slowmo"));
    EXPECT_EQ(control->pickingMode, PickingMode::Ignore);
    EXPECT_EQ(control->button().pickingMode, PickingMode::Position);
    ASSERT_NE(control->Q("slowmo__icon"), nullptr);
    EXPECT_EQ(control->Q("slowmo__icon")->pickingMode, PickingMode::Ignore);
    EXPECT_EQ(control->valueLabel().pickingMode, PickingMode::Ignore);
    EXPECT_FALSE(Shown(control->slider()));
    EXPECT_EQ(control->slider().pickingMode, PickingMode::Position);
    std::vector<std::string> ends;
    for (Element* part : control->slider().Query({})) {
        // The slider is the one element here that takes touches. Its parts all ignore them, so a
        // press on the knob or an end label lands on the slider itself.
        if (part == &control->slider()) continue;
        EXPECT_EQ(part->pickingMode, PickingMode::Ignore) << part->classes()[0];
        if (part->HasClass("slowmo__end")) ends.push_back(static_cast<Platform::Ui::Label*>(part)->text());
    }
    // The vectors are compared in order, so "0" must also come before "1".
    EXPECT_EQ(ends, (std::vector<std::string>{"0", "1"}));
    ASSERT_NE(control->Q("slowmo__ends"), nullptr);
    EXPECT_TRUE(control->Q("slowmo__ends")->HasClass("row"));
    // The fill's width and the knob's and value's left are percentages, so they need the same
    // parent for 50% to mean the same point on all three.
    for (const char* part : {"slowmo__fill", "slowmo__knob", "slowmo__slider-value"})
        EXPECT_EQ(control->Q(part)->parent(), &control->track()) << part;
    // At full speed nothing is shown beside it.
    EXPECT_FALSE(control->HasClass("slowmo--on"));
    EXPECT_EQ(control->valueLabel().text(), "");
    EXPECT_FALSE(Shown(control->valueLabel()));
}

TEST_F(SlowMotion, OpeningAtFullSpeedStartsAtHalfAndKeepsASlowerScale) {
    OpenByTap();
    EXPECT_TRUE(control->isOpen());
    EXPECT_TRUE(control->HasClass("slowmo--open"));
    EXPECT_TRUE(Shown(control->slider()));
    // The scale was 1 when the control opened, so the opening itself writes the default of 0.5,
    // the first entry in `writes`.
    EXPECT_EQ(scale, SlowMotionControl::DefaultScale);
    EXPECT_TRUE(control->HasClass("slowmo--on"));
    EXPECT_FALSE(Shown(control->valueLabel())) << "the value rides on the knob while open";
    // The two bytes are the UTF-8 multiplication sign. The literal is split because a hex escape
    // takes in every hex digit after it, so the 0 of "0.50" would join \x97.
    EXPECT_EQ(control->sliderValueLabel().text(), "\xC3\x97"
                                                  "0.50");
    EXPECT_EQ(*control->Q("slowmo__fill")->inlineStyle().width, Length::Percent(50.0f));
    EXPECT_EQ(*control->Q("slowmo__knob")->inlineStyle().left, Length::Percent(50.0f));
    EXPECT_EQ(*control->sliderValueLabel().inlineStyle().left, Length::Percent(50.0f));
    control->Open();
    // The one write is the default from the first opening.
    EXPECT_EQ(writes.size(), 1u) << "opening an open control does nothing";
    control->Close();
    EXPECT_FALSE(Shown(control->slider()));
    EXPECT_TRUE(Shown(control->valueLabel()));
    EXPECT_EQ(control->valueLabel().text(), "\xC3\x97"
                                            "0.50");

    // Already slower than full speed, so opening must keep 0.3 and add no second write.
    scale = 0.3f;
    control->Open();
    EXPECT_EQ(scale, 0.3f);
    EXPECT_EQ(writes.size(), 1u);
    control->Close();
    EXPECT_EQ(control->valueLabel().text(), "\xC3\x97"
                                            "0.30");
}

TEST_F(SlowMotion, ClosesByItself3500msAfterEachOpeningUnlessTouched) {
    OpenByTap();
    // Checks the limit from both sides: still open at 3499 ms, closed at 3500.
    Advance(SlowMotionControl::AutoCloseMs - 1);
    EXPECT_TRUE(control->isOpen());
    Advance(1);
    EXPECT_FALSE(control->isOpen());
    EXPECT_FALSE(Shown(control->slider()));

    // Closed by hand and opened again: the close counts from the second opening.
    OpenByTap();
    // The second opening comes 2000 ms after the first. A close left over from the first would
    // fire 1500 ms into the second wait, well before the check at 3499.
    Advance(1000);
    control->Close();
    Advance(1000);
    OpenByTap();
    Advance(SlowMotionControl::AutoCloseMs - 1);
    EXPECT_TRUE(control->isOpen());
    Advance(1);
    EXPECT_FALSE(control->isOpen());

    // A finger on the slider holds it open for as long as it stays.
    OpenByTap();
    Advance(100);
    Down(1, OnTrack(0.5f));
    Advance(3 * SlowMotionControl::AutoCloseMs);
    EXPECT_TRUE(control->isOpen());
    Up(1, OnTrack(0.5f));
    EXPECT_FALSE(control->isOpen()) << "lifting the finger closes at once";
    Advance(SlowMotionControl::AutoCloseMs);
    EXPECT_FALSE(control->isOpen());
}

TEST_F(SlowMotion, ADragSetsTheScaleAndSnapsWithinThreePercentOfEitherEnd) {
    struct Case {
        float fraction;
        float scale;
    };
    // 0.02 and 0.975 lie within 0.03 of an end and snap to it, while 0.035 and 0.96 pass
    // unchanged. -0.4 and 1.6 are off the track and stop at its ends. The case that ends at 1 has
    // to stay last, because the checks after the loop read the state it leaves.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{0.02f, 0.0f}, Case{0.035f, 0.035f},
                          Case{0.975f, 1.0f}, Case{0.96f, 0.96f}, Case{-0.4f, 0.0f}, Case{1.6f, 1.0f}}) {
        scale = 0.5f;
        control->Open();
        // The press alone sets the scale, before any move.
        Down(1, OnTrack(0.4f));
        EXPECT_NEAR(scale, 0.4f, 1e-4f);
        Move(1, OnTrack(c.fraction));
        Up(1, OnTrack(c.fraction));
        EXPECT_NEAR(scale, c.scale, 1e-4f) << c.fraction;
        if (c.scale == 0.0f || c.scale == 1.0f) {
            // The tolerance above would accept 0.99995, which is not full speed, so the ends are
            // compared exactly.
            EXPECT_EQ(scale, c.scale) << "exactly the end";
        }
        EXPECT_FALSE(control->isOpen());
    }
    // Snapped to 1 the control shows nothing beside it.
    EXPECT_FALSE(control->HasClass("slowmo--on"));
    EXPECT_FALSE(Shown(control->valueLabel()));
}

TEST_F(SlowMotion, ASecondFingerOnTheSliderChangesNothing) {
    control->Open();
    Down(1, OnTrack(0.3f));
    Down(2, OnTrack(0.8f));
    Move(2, OnTrack(0.9f));
    EXPECT_NEAR(scale, 0.3f, 1e-4f);
    Up(2, OnTrack(0.9f));
    EXPECT_TRUE(control->isOpen()) << "lifting the second finger does not close it";
    EXPECT_EQ(control->pointer(), 1);
    Move(1, OnTrack(0.6f));
    EXPECT_NEAR(scale, 0.6f, 1e-4f);
    // Release acts only for the finger that owns the slider; for that finger it closes the slider
    // and gives up the capture, even without an Up event.
    control->Release(2);
    EXPECT_TRUE(control->isOpen());
    control->Release(1);
    EXPECT_FALSE(control->isOpen());
    EXPECT_FALSE(control->slider().HasPointerCapture(1));
}

TEST_F(SlowMotion, LosingTheCaptureClosesTheSlider) {
    control->Open();
    Down(1, OnTrack(0.3f));
    // Capturing the finger elsewhere takes it from the slider, which then gets no Up for it. The
    // loss itself has to close the slider and reset the owner to -1.
    root().CapturePointer(1);
    EXPECT_FALSE(control->isOpen());
    EXPECT_EQ(control->pointer(), -1);
}

TEST(SlowMotionFormat, TimesSignAndTwoDecimals) {
    EXPECT_EQ(SlowMotionControl::Format(0.5f), "\xC3\x97"
                                               "0.50");
    EXPECT_EQ(SlowMotionControl::Format(0.0f), "\xC3\x97"
                                               "0.00");
    EXPECT_EQ(SlowMotionControl::Format(1.0f), "\xC3\x97"
                                               "1.00");
    // 0.125 is exact in binary, so this is a true tie, and it goes up to 0.13 and not to the even
    // 0.12.
    EXPECT_EQ(SlowMotionControl::Format(0.125f), "\xC3\x97"
                                                 "0.13");
    EXPECT_EQ(SlowMotionControl::Format(0.034f), "\xC3\x97"
                                                 "0.03");
}

} // namespace
