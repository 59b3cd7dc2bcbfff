/*
 * Checks how resolved values travel to new targets after a class change, and the easing curves
 * behind that travel. Time comes only from the millisecond value handed to panel.Update, so each
 * test scripts its frames exactly. The first Update after a class change starts the transition at
 * that time and still shows the old value; later ones show the progress since then. The curves are
 * also checked directly through StyleTransitions::Ease, without a panel.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/StyleTransitions.h"

using namespace Platform::Ui;

namespace {

// A box whose class "on" changes opacity, colour, size, rotation, scale and translation, each with
// a linear transition of 200 ms.
class Transitions : public UiTest::PanelTest {
protected:
    Transitions() {
        Setup(".box { width: 100px; height: 40px; opacity: 1; background-color: #000000; rotate: 0deg;"
              " scale: 1 1; translate: 0px 0px; transition-property: all; transition-duration: 0.2s;"
              " transition-timing-function: linear; }"
              ".box.on { width: 200px; opacity: 0; background-color: #ffffff; rotate: 90deg; scale: 2 2;"
              " translate: 40px 0px; }",
              "box");
        // Shows the first style and sets the clock to 1000, the point from which the tests on this
        // box carry on.
        panel.Update(1000);
    }

    Element& box() { return Get("box"); }
    const ComputedStyle& shown() { return box().resolvedStyle(); }
};

TEST_F(Transitions, FirstStyleShowsAtOnce) {
    EXPECT_FLOAT_EQ(shown().opacity, 1.0f);
    EXPECT_FLOAT_EQ(box().layout().width, 100.0f);
}

TEST_F(Transitions, EveryKindIsHalfWayAtHalfTime) {
    box().AddClass("on");
    // The same time again: the transition starts here with nothing elapsed.
    panel.Update(1000);
    EXPECT_FLOAT_EQ(shown().opacity, 1.0f) << "a transition starts where the value stands";
    // 100 of 200 ms have passed, so each value is half way: the width is 100 + (200 - 100) * 0.5 =
    // 150.
    panel.Update(1100);
    EXPECT_NEAR(shown().opacity, 0.5f, 1e-5f);
    EXPECT_NEAR(shown().backgroundColor.r, 0.5f, 1e-5f);
    EXPECT_NEAR(shown().rotate, 45.0f, 1e-4f);
    EXPECT_NEAR(shown().scale.x, 1.5f, 1e-5f);
    EXPECT_NEAR(shown().translate.x.value, 20.0f, 1e-4f);
    EXPECT_NEAR(box().layout().width, 150.0f, 1e-3f) << "a size transition lays the tree out again";
    // Past the end at 1200, where the values must rest on their targets and not overshoot.
    panel.Update(1250);
    EXPECT_FLOAT_EQ(shown().opacity, 0.0f);
    EXPECT_FLOAT_EQ(box().layout().width, 200.0f);
}

TEST_F(Transitions, ClassTakenAwayAndBackAFrameLaterRestartsFromWhereItStands) {
    box().AddClass("on");
    panel.Update(1000);
    panel.Update(1100); // half way to the "on" values
    box().RemoveClass("on");
    panel.Update(1116);
    const float turnedAt = shown().opacity;
    // The old transition runs on up to the frame that notices the removed class: 116 of 200 ms
    // give 1 - 0.58 = 0.42, and the way back starts there.
    EXPECT_NEAR(turnedAt, 0.42f, 1e-5f);
    box().AddClass("on");
    panel.Update(1132);
    const float restartFrom = shown().opacity;
    // 16 of 200 ms back towards 1 cover 0.08 of the remaining 0.58, so opacity is about 0.466 when
    // the class returns.
    EXPECT_NEAR(restartFrom, turnedAt + (1.0f - turnedAt) * 16.0f / 200.0f, 1e-5f)
        << "it ran back towards 1 for a frame";
    // The fresh transition takes the whole duration from here.
    panel.Update(1232);
    EXPECT_NEAR(shown().opacity, restartFrom * 0.5f, 1e-5f);
    // One millisecond before the restarted transition ends, 1132 + 200 = 1332. Had it kept an
    // earlier start time, opacity would already be 0.
    panel.Update(1331);
    EXPECT_GT(shown().opacity, 0.0f);
    panel.Update(1332);
    EXPECT_FLOAT_EQ(shown().opacity, 0.0f);
}

TEST_F(Transitions, TransitionOnlyOnTheClassRunsInAndJumpsOut) {
    // The way a refill is drawn: the timing sits on the "in" class, so leaving it is instant.
    root().AddStyleSheet(StyleSheet::Parse(".panel { opacity: 0; } .panel.in { opacity: 1;"
                                           " transition-property: opacity; transition-duration: 0.1s;"
                                           " transition-timing-function: linear; }",
                                           "refill"));
    auto element = std::make_shared<Element>();
    element->AddClass("panel");
    element->AddClass("in");
    root().Add(element);
    panel.Update(2000);
    EXPECT_FLOAT_EQ(element->resolvedStyle().opacity, 1.0f);
    element->RemoveClass("in");
    // The style without "in" has no duration, and the style being entered decides the timing, so
    // opacity drops within one frame.
    panel.Update(2016);
    EXPECT_FLOAT_EQ(element->resolvedStyle().opacity, 0.0f);
    element->AddClass("in");
    // This frame starts the way in from 0; the next comes 50 of 100 ms later.
    panel.Update(2032);
    panel.Update(2082);
    EXPECT_NEAR(element->resolvedStyle().opacity, 0.5f, 1e-5f);
}

TEST_F(Transitions, UnlistedPropertyAndZeroDurationChangeAtOnce) {
    root().AddStyleSheet(StyleSheet::Parse(".a { opacity: 1; transition-property: width; transition-duration: 1s; }"
                                           ".a.x { opacity: 0.2; }"
                                           ".b { opacity: 1; } .b.x { opacity: 0.2; }",
                                           "unlisted"));
    // For "a" opacity is missing from transition-property, and "b" sets no duration. If either did
    // animate, the frame at 3016 would still show 1.
    for (const char* name : {"a", "b"}) {
        auto element = std::make_shared<Element>();
        element->AddClass(name);
        root().Add(element);
        panel.Update(3000);
        element->AddClass("x");
        panel.Update(3016);
        EXPECT_FLOAT_EQ(element->resolvedStyle().opacity, 0.2f) << name;
    }
}

// One point on a curve: at is the elapsed share of the duration, expected the share of the change
// made by then.
struct EaseCase {
    Easing easing;
    float at;
    float expected;
};

class Easings : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Easings, FollowTheCssCurves) {
    EXPECT_NEAR(StyleTransitions::Ease(GetParam().easing, GetParam().at), GetParam().expected, 2e-3f);
}

// EaseIn and EaseOut mirror each other, so their values at 0.5 add up to 1. The last case lies
// beyond the end and has to be held at 1.
INSTANTIATE_TEST_SUITE_P(Curves, Easings,
                         ::testing::Values(EaseCase{Easing::Linear, 0.3f, 0.3f}, EaseCase{Easing::Ease, 0.5f, 0.8024f},
                                           EaseCase{Easing::EaseIn, 0.5f, 0.3153f},
                                           EaseCase{Easing::EaseOut, 0.5f, 0.6847f},
                                           EaseCase{Easing::EaseInOut, 0.5f, 0.5f}, EaseCase{Easing::Ease, 0.0f, 0.0f},
                                           EaseCase{Easing::Ease, 1.0f, 1.0f}, EaseCase{Easing::EaseIn, 2.0f, 1.0f}));

} // namespace

namespace {

TEST_F(Transitions, ElementPutBackOnThePanelShowsItsStyleAtOnce) {
    box().AddClass("on");
    panel.Update(1000);
    panel.Update(1050);
    // Remove takes the element out of the tree, so this pointer keeps it alive until it is added
    // again.
    std::shared_ptr<Element> keep = box().shared_from_this();
    root().Remove(*keep);
    keep->RemoveClass("on");
    root().Add(keep);
    panel.Update(1066);
    // It left a quarter of the way through, at opacity 0.75 and width 125. Neither may serve as a
    // starting point after the return.
    EXPECT_FLOAT_EQ(keep->resolvedStyle().opacity, 1.0f);
    EXPECT_FLOAT_EQ(keep->layout().width, 100.0f);
}

} // namespace
