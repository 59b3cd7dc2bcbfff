/*
 * Checks the speedometer at three levels: its text helpers and Polar as plain functions, its
 * labels and stored revolutions after Set, and its dial as painted shapes. For the painting,
 * PaintAt sets the revolutions, collects the shapes and sorts them by their place in the list, and
 * HudTest::SpanOf reads angles and radii about the centre from a shape's triangles. Angles are in
 * degrees, 0 to the right and growing clockwise because y points down. The sweep therefore starts
 * at the bottom left at 135, passes the top at 270 and ends at the bottom right at 405.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/core/localization/Loc.h"
#include "game/ui/hud/Speedometer.h"
#include "platform/ui/Label.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Coverage;
using Platform::Ui::Element;
using Platform::Ui::Length;
using Platform::Ui::PaintShape;
using Platform::Ui::PickingMode;

namespace {

constexpr float Size = 300.0f;
// 144 for this size; the radii of the track, ticks and needle below are all measured from it.
constexpr float R = Size / 2.0f - 6.0f; // the dial's radius
// In the gauge's own coordinates: the gauge is placed at (200, 100) on the panel, yet its painted
// centre is (150, 150).
const Vec2 DialCentre{Size / 2.0f, Size / 2.0f};

class Gauge : public HudTest::Controls {
protected:
    std::shared_ptr<Speedometer> gauge;

    void SetUp() override {
        HudTest::Controls::SetUp();
        gauge = UiKit::Into(std::make_shared<Speedometer>(), root());
        HudTest::Place(*gauge, 200.0f, 100.0f, Size, Size);
        Frame();
    }

    // The tests index the result by dial number, which relies on the query returning the labels
    // from 0 to 8; the first test checks that order by their texts. The cast is unchecked, so the
    // class may be given to labels only.
    std::vector<Platform::Ui::Label*> NumberLabels() {
        std::vector<Platform::Ui::Label*> labels;
        for (Element* e : gauge->Query("gauge__number")) labels.push_back(static_cast<Platform::Ui::Label*>(e));
        return labels;
    }
};

TEST_F(Gauge, IsBuiltOfNineNumbersTheGearAndTheReadOutNoneOfThemPickable) {
    EXPECT_TRUE(gauge->HasClass("gauge"));
    EXPECT_EQ(gauge->pickingMode, PickingMode::Ignore);
    const std::vector<Platform::Ui::Label*> numbers = NumberLabels();
    // Must stop the test on failure, because the loop below indexes up to 8.
    ASSERT_EQ(numbers.size(), 9u);
    for (int k = 0; k <= 8; ++k) {
        EXPECT_EQ(numbers[k]->text(), std::to_string(k));
        // The red zone starts at 364.5 degrees. Number 7 stands at 135 + 7 * 33.75 = 371.25 and is
        // in it; number 6 stands at 337.5 and is not.
        EXPECT_EQ(numbers[k]->HasClass("gauge__number--red"), k >= 7) << k;
    }
    EXPECT_EQ(gauge->gear().text(), "N");
    EXPECT_TRUE(gauge->gear().HasClass("gauge__gear"));
    EXPECT_EQ(gauge->speed().text(), "000");
    ASSERT_NE(gauge->speed().parent(), nullptr);
    EXPECT_TRUE(gauge->speed().parent()->HasClass("gauge__lcd"));
    auto* unit = gauge->Q<Platform::Ui::Label>("gauge__unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), "km/h");
    // The label already exists when the language changes, and its text must follow without a call
    // to Set.
    Bentfold::Loc::SetLanguage(Bentfold::Language::Russian);
    EXPECT_EQ(unit->text(), "\xD0\xBA\xD0\xBC/\xD1\x87"); // км/ч
    for (Element* part : gauge->Query({})) EXPECT_EQ(part->pickingMode, PickingMode::Ignore);
}

TEST(GaugeText, SpeedRoundsHalvesToEvenAndTheGearFollowsTheEngine) {
    struct Case {
        float speed;
        // Counted from 0, so gear 2 is shown as "3".
        int gear;
        float rpm;
        bool reversing;
        bool engineOn;
        const char* speedText;
        const char* gearText;
    };
    // The speed and gear texts are independent: the second and third rows differ only in
    // revolutions and share the speed "001", but the gear goes from N to 1. N therefore depends on
    // the revolutions too, not on the speed alone.
    const Case cases[] = {
        {0.0f, 0, 0.0f, false, true, "000", "N"},              // standing at idle
        {0.6f, 0, 0.01f, false, true, "001", "N"},             // idle revolutions count as standing
        {0.6f, 0, 0.02f, false, true, "001", "1"},             // revving while standing
        {2.5f, 0, 0.2f, false, true, "002", "1"},              // halves go to the even neighbour
        {3.5f, 0, 0.2f, false, true, "004", "1"},              //
        {42.0f, 2, 0.5f, false, true, "042", "3"},             //
        {120.4f, 4, 0.8f, false, true, "120", "5"},            //
        {80.0f, 3, 0.6f, false, false, "080", "\xE2\x80\x93"}, // engine off while moving: an en dash
        {12.0f, 0, 0.3f, true, true, "012", "R"},              //
        {0.0f, 0, 0.0f, true, false, "000", "\xE2\x80\x93"},   // off beats reversing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Speedometer::SpeedText(c.speed), c.speedText) << c.speed;
        EXPECT_EQ(Speedometer::GearText(c.speed, c.gear, c.rpm, c.reversing, c.engineOn), c.gearText) << c.speed;
    }
    // A speed that is not a number has no digits to show and reads as zero.
    EXPECT_EQ(Speedometer::SpeedText(std::nanf("")), "000");
}

TEST_F(Gauge, SetShowsTheReadOutsAndRepaintsOnlyOnVisibleChanges) {
    gauge->Set(2.5f, 0, 0.3f, false, true);
    EXPECT_EQ(gauge->speed().text(), "002");
    EXPECT_EQ(gauge->gear().text(), "1");
    EXPECT_FALSE(gauge->gear().HasClass("gauge__gear--reverse"));
    gauge->Set(5.0f, 0, 0.3f, true, true);
    EXPECT_EQ(gauge->gear().text(), "R");
    EXPECT_TRUE(gauge->gear().HasClass("gauge__gear--reverse"));
    // Leaving reverse has to take the class off again, or the gear would keep its reverse look.
    gauge->Set(5.0f, 0, 0.3f, false, true);
    EXPECT_FALSE(gauge->gear().HasClass("gauge__gear--reverse"));

    EXPECT_FLOAT_EQ(gauge->rpm01(), 0.3f);
    // The version goes up with a repaint, so comparing it shows whether Set asked for one.
    std::uint64_t version = gauge->repaintVersion();
    // A change this small is dropped altogether: the stored value stays at 0.3 and does not become
    // 0.303.
    gauge->Set(5.0f, 0, 0.303f, false, true);
    EXPECT_EQ(gauge->repaintVersion(), version) << "0.003 is not a visible change";
    EXPECT_FLOAT_EQ(gauge->rpm01(), 0.3f);
    // Only 0.002 above the last call but 0.005 above the stored 0.3, so it counts. Comparing with
    // the stored value keeps a slow climb in tiny steps from being missed.
    gauge->Set(5.0f, 0, 0.305f, false, true);
    EXPECT_GT(gauge->repaintVersion(), version);
    EXPECT_FLOAT_EQ(gauge->rpm01(), 0.305f);
    gauge->Set(5.0f, 0, 7.0f, false, true);
    EXPECT_EQ(gauge->rpm01(), 1.0f) << "clamped";
    gauge->Set(5.0f, 0, -2.0f, false, true);
    EXPECT_EQ(gauge->rpm01(), 0.0f);
}

TEST_F(Gauge, NumbersStandOnTheirRingAtEighthsOfTheSweep) {
    ASSERT_TRUE(gauge->numbersPlaced()) << "placed on the first geometry change";
    // The radius of the ring of numbers, 104 for this size.
    const float d = Size / 2.0f - 46.0f;
    const std::vector<Platform::Ui::Label*> numbers = NumberLabels();
    for (int k = 0; k <= 8; ++k) {
        // Each number is 33.75 degrees after the one before. Number 4 gets 135 + 135 = 270
        // degrees, where the sine is -1, which is straight up.
        const float angle = (135.0f + k * 270.0f / 8.0f) * std::numbers::pi_v<float> / 180.0f;
        ASSERT_TRUE(numbers[k]->inlineStyle().left.has_value());
        // Left and top place the label's corner, so half of its 40 x 34 size is taken off the
        // point on the ring.
        EXPECT_NEAR(numbers[k]->inlineStyle().left->value, DialCentre.x + d * std::cos(angle) - 20.0f, 1e-3f) << k;
        EXPECT_NEAR(numbers[k]->inlineStyle().top->value, DialCentre.y + d * std::sin(angle) - 17.0f, 1e-3f) << k;
        // With the theme's 40 x 34 labels each number is centred on its point.
        const Vec2 middle = numbers[k]->layout().center();
        EXPECT_NEAR(Platform::Distance(middle, DialCentre), d, 0.5f) << k;
    }
    EXPECT_LT(numbers[0]->layout().center().x, DialCentre.x) << "0 at the bottom left";
    EXPECT_GT(numbers[0]->layout().center().y, DialCentre.y);
    EXPECT_NEAR(numbers[4]->layout().center().x, DialCentre.x, 0.5f) << "4 straight up";
    EXPECT_LT(numbers[4]->layout().center().y, DialCentre.y);

    // A new size places them again.
    gauge->style().width = gauge->style().height = Length::Px(200.0f);
    Frame();
    // At 200 wide the centre is at 100 and the ring's radius is 54, so the top of number 4 is 100
    // - 54 - 17 = 29.
    EXPECT_NEAR(numbers[4]->inlineStyle().top->value, 100.0f - (100.0f - 46.0f) - 17.0f, 1e-3f);
}

TEST_F(Gauge, NumbersWaitForAGaugeAtLeastTenWide) {
    auto small = UiKit::Into(std::make_shared<Speedometer>(), root());
    HudTest::Place(*small, 0.0f, 0.0f, 9.0f, 9.0f);
    Frame();
    EXPECT_FALSE(small->numbersPlaced());
    // New readings must not place the numbers either; only the size decides that.
    small->Set(10.0f, 0, 0.5f, false, true);
    EXPECT_FALSE(small->numbersPlaced());
    // With no place yet, the inline style is left unset, not set to 0.
    EXPECT_FALSE(small->Q("gauge__number")->inlineStyle().left.has_value());
}

// The painted dial at revolutions `_rpm`, shape by shape in the painter's order.
struct Dial {
    PaintShape face, track, redZone;
    // Either empty or exactly two shapes, the wide glow first and the arc painted over it.
    std::vector<PaintShape> value; // glow and arc, when drawn
    std::vector<PaintShape> ticks;
    PaintShape needle;
};

// Sets the revolutions with the engine on at standstill and sorts the painted shapes by position.
// With fewer shapes than the fixed ones it records a failure and returns an empty Dial, so callers
// check sizes before they index.
Dial PaintAt(Speedometer& _gauge, float _rpm) {
    _gauge.Set(0.0f, 0, _rpm, false, true);
    std::vector<PaintShape> shapes = HudTest::Paint(_gauge);
    Dial dial;
    // 21 shapes are painted at any revolutions: face, track, red zone, 17 ticks and the needle.
    // The rest belong to the value arc, so 23 shapes give 2. With fewer than 21 the unsigned
    // difference wraps to a huge number, which fails the check below, and the function returns
    // before using it as an offset.
    const std::size_t valueShapes = shapes.size() - 21;
    EXPECT_TRUE(valueShapes == 0 || valueShapes == 2) << shapes.size() << " shapes";
    if (shapes.size() < 21) return dial;
    dial.face = shapes[0];
    dial.track = shapes[1];
    dial.redZone = shapes[2];
    dial.value.assign(shapes.begin() + 3, shapes.begin() + 3 + static_cast<std::ptrdiff_t>(valueShapes));
    // The ticks are what lies between the value shapes and the needle, which is painted last and
    // so on top.
    dial.ticks.assign(shapes.begin() + 3 + static_cast<std::ptrdiff_t>(valueShapes), shapes.end() - 1);
    dial.needle = shapes.back();
    return dial;
}

// Angles of the painted shapes, read from their triangles, to a tenth of a degree or so.
constexpr float AngleSlack = 0.15f;

TEST_F(Gauge, TheDialRunsFrom135To405DegreesWithItsRedZoneFrom364AndAHalf) {
    const Dial dial = PaintAt(*gauge, 0.0f);
    EXPECT_TRUE(dial.value.empty()) << "no value arc at rest";

    EXPECT_EQ(dial.face.coverage, Coverage::NonZero);
    EXPECT_EQ(dial.face.color, Speedometer::Face);
    const HudTest::Span face = HudTest::SpanOf(dial.face, DialCentre, 0.0f);
    EXPECT_NEAR(face.maxRadius, R, 1e-3f);

    const HudTest::Span track = HudTest::SpanOf(dial.track, DialCentre, 90.0f);
    EXPECT_EQ(dial.track.color, (Platform::Color{1.0f, 1.0f, 1.0f, 0.12f}));
    EXPECT_NEAR(track.minAngle, 135.0f, AngleSlack);
    EXPECT_NEAR(track.maxAngle, 405.0f, AngleSlack);
    // The track's middle line is at radius 140, so a width of 6 reaches from 137 to 143.
    EXPECT_NEAR(track.minRadius, R - 4.0f - 3.0f, 0.05f) << "6 wide";
    EXPECT_NEAR(track.maxRadius, R - 4.0f + 3.0f, 0.05f);

    const HudTest::Span red = HudTest::SpanOf(dial.redZone, DialCentre, 90.0f);
    EXPECT_EQ(dial.redZone.color, (Platform::Color{1.0f, 0.25f, 0.3f, 0.55f}));
    // The zone covers the last 15% of the sweep: 0.85 * 270 = 229.5, and 135 + 229.5 = 364.5. The
    // next line checks the same edge as a plain number.
    EXPECT_NEAR(red.minAngle, 135.0f + 0.85f * 270.0f, AngleSlack);
    EXPECT_NEAR(red.minAngle, 364.5f, AngleSlack);
    EXPECT_NEAR(red.maxAngle, 405.0f, AngleSlack);
}

TEST_F(Gauge, SeventeenTicksAtSixteenthsOfTheSweepTheLastThreeRed) {
    const Dial dial = PaintAt(*gauge, 0.0f);
    ASSERT_EQ(dial.ticks.size(), 17u);
    for (int i = 0; i <= 16; ++i) {
        const PaintShape& tick = dial.ticks[i];
        // Ticks are 16.875 degrees apart, so the even ones fall on the angles of the numbers and
        // are the major ones.
        const float angle = 135.0f + i * 270.0f / 16.0f;
        const HudTest::Span span = HudTest::SpanOf(tick, DialCentre, 90.0f);
        EXPECT_NEAR(span.meanAngle, angle, 0.05f) << "tick " << i;
        const bool major = i % 2 == 0;
        // All ticks share the outer radius of 130 and grow inward, major ones to 114 and minor
        // ones to 122.
        EXPECT_NEAR(span.maxRadius, R - 14.0f, 0.2f) << i;
        EXPECT_NEAR(span.minRadius, major ? R - 30.0f : R - 22.0f, 0.2f) << i;
        // Its width: the triangle points stand half the line width off the tick's axis.
        float off = 0.0f;
        const Vec2 axis = Speedometer::Polar({0.0f, 0.0f}, 1.0f, angle);
        for (Vec2 p : tick.triangles) {
            // The cross product with an axis of length 1 is the point's distance from that axis.
            // The largest one is half the line width, so the lines are 3 and 2 wide.
            const Vec2 q = p - DialCentre;
            off = std::max(off, std::abs(q.x * axis.y - q.y * axis.x));
        }
        EXPECT_NEAR(off, major ? 1.5f : 1.0f, 1e-3f) << i;
        // Red goes before the split into major and minor: tick 15 is minor, but at 388.125 degrees
        // it is red.
        const Platform::Color expected = angle >= 364.5f ? Speedometer::Red
                                         : major         ? Speedometer::Tick
                                                         : Platform::Color{1.0f, 1.0f, 1.0f, 0.45f};
        EXPECT_EQ(tick.color, expected) << "tick " << i << " at " << angle;
    }
    EXPECT_EQ(dial.ticks[13].color, Speedometer::MinorTick) << "354.4 degrees is below the red zone";
    EXPECT_EQ(dial.ticks[14].color, Speedometer::Red) << "371.25 degrees is in it";
}

TEST_F(Gauge, TheNeedleAndValueArcPointAtTheRevolutionsAndTurnRedPast85Percent) {
    struct Case {
        float rpm;
        bool red;
    };
    // 0.84 and 0.86 stand on either side of the red zone's start at 0.85.
    for (const Case& c : {Case{0.0f, false}, Case{0.3f, false}, Case{0.62f, false}, Case{0.84f, false},
                          Case{0.86f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.rpm);
        gauge->Set(0.0f, 0, 0.5f, false, true); // always a change before the case
        const Dial dial = PaintAt(*gauge, c.rpm);
        // Where needle and arc must end: at 0.3 that is 135 + 81 = 216 degrees.
        const float end = 135.0f + 270.0f * c.rpm;

        const HudTest::Span needle = HudTest::SpanOf(dial.needle, DialCentre, 90.0f);
        // The needle is red at any revolutions; only the arc changes colour.
        EXPECT_EQ(dial.needle.color, Speedometer::Red);
        EXPECT_NEAR(needle.meanAngle, end, 0.05f);
        // The needle's line runs from 0.52 * 144 = 74.88 to 128, and each round cap adds half the
        // width, 2.5, beyond its end.
        EXPECT_NEAR(needle.minRadius, 0.52f * R - 2.5f, 0.05f) << "round caps 5 wide";
        EXPECT_NEAR(needle.maxRadius, R - 16.0f + 2.5f, 0.05f);

        if (c.rpm == 0.0f) {
            EXPECT_TRUE(dial.value.empty());
            EXPECT_NEAR(needle.meanAngle, 135.0f, 0.05f) << "at rest it points at 135 degrees";
            continue;
        }
        ASSERT_EQ(dial.value.size(), 2u);
        const HudTest::Span glow = HudTest::SpanOf(dial.value[0], DialCentre, 90.0f);
        EXPECT_EQ(dial.value[0].color, Speedometer::AccentGlow);
        // The glow is 16 wide around an arc of 6, so it shows on both sides of it.
        EXPECT_NEAR(glow.maxRadius - glow.minRadius, 16.0f, 0.1f);
        const HudTest::Span arc = HudTest::SpanOf(dial.value[1], DialCentre, 90.0f);
        EXPECT_EQ(dial.value[1].color, c.red ? Speedometer::Red : Speedometer::Accent);
        EXPECT_NEAR(arc.minAngle, 135.0f, AngleSlack);
        EXPECT_NEAR(arc.maxAngle, end, AngleSlack);
        EXPECT_NEAR(arc.maxRadius - arc.minRadius, 6.0f, 0.1f);
    }
}

TEST_F(Gauge, RevolutionsOfAtMostTwoThousandthsDrawNoValueArc) {
    EXPECT_TRUE(PaintAt(*gauge, 0.0f).value.empty());
    // Going from 0 straight to 0.0019 would be too small a change for Set to store, and the dial
    // would still be painted at 0. Passing through 0.5 makes 0.0019 the stored value.
    gauge->Set(0.0f, 0, 0.5f, false, true);
    EXPECT_EQ(PaintAt(*gauge, 0.0019f).value.size(), 0u);
    EXPECT_EQ(PaintAt(*gauge, 0.01f).value.size(), 2u);
}

TEST(GaugePolar, IsTheCentrePlusRadiusTimesCosineAndSine) {
    const Vec2 p = Speedometer::Polar({10.0f, 20.0f}, 5.0f, 90.0f);
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 25.0f, 1e-5f) << "y grows downward: 90 degrees is straight down";
    // 405 degrees is a full turn plus 45, and 2 * cos(45) is the square root of 2 on both axes.
    // Angles past 360 need no reduction first.
    const Vec2 q = Speedometer::Polar({0.0f, 0.0f}, 2.0f, 405.0f);
    EXPECT_NEAR(q.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(q.y, std::sqrt(2.0f), 1e-5f);
}

} // namespace
