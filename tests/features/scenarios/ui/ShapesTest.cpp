/*
 * Checks the career UI's drawing and arithmetic without starting the game. Each drawing test lets
 * a widget's static Draw fill a fresh Painter, then compares the recorded shapes, colours and line
 * settings with values worked out by hand. Shapes are recorded in paint order, so index 0 lies
 * underneath index 1. Distinct and Has turn lists of triangles into questions about corners, which
 * leaves the tests independent of how a shape is split. The later tests feed numbers to static
 * functions for angles, texts, coin steps and colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "features/scenarios/ui/ArrowShape.h"
#include "features/scenarios/ui/Medal.h"
#include "features/scenarios/ui/ResultPanel.h"
#include "features/scenarios/ui/ScenarioHud.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "features/scenarios/ui/StarShape.h"
#include "game/core/localization/Loc.h"
#include "platform/ui/Painter.h"

namespace {

using Bentfold::Scenarios::UI::ArrowShape;
using Bentfold::Scenarios::UI::Medal;
using Bentfold::Scenarios::UI::ResultPanel;
using Bentfold::Scenarios::UI::ScenarioHud;
using Bentfold::Scenarios::UI::ScenarioUi;
using Bentfold::Scenarios::UI::StarShape;
using Platform::Color;
using Platform::Vec2;
using Platform::Ui::Coverage;
using Platform::Ui::Painter;

// Neighbouring triangles repeat their shared corners. The first of each group of points closer
// than 0.001 on both axes is kept, so counting the result counts real corners.
std::vector<Vec2> Distinct(const std::vector<Vec2>& _points) {
    std::vector<Vec2> out;
    for (Vec2 p : _points) {
        const bool known = std::any_of(out.begin(), out.end(), [p](Vec2 _q) {
            return std::abs(_q.x - p.x) < 1e-3f && std::abs(_q.y - p.y) < 1e-3f;
        });
        if (!known) out.push_back(p);
    }
    return out;
}

bool Has(const std::vector<Vec2>& _points, Vec2 _p, float _tolerance = 1e-3f) {
    return std::any_of(_points.begin(), _points.end(), [&](Vec2 _q) {
        return std::abs(_q.x - _p.x) < _tolerance && std::abs(_q.y - _p.y) < _tolerance;
    });
}

// The star's fill covers exactly its ten points: outer radius 0.47 w and inner 0.46 of that about
// (0.5 w, 0.53 h), the first at the top, every 36 degrees.
TEST(StarShape, TenPointsAboutTheCentreInGoldOrFaintWhite) {
    for (const bool filled : {true, false}) {
        Painter painter;
        StarShape::Draw(painter, 100.0f, 80.0f, filled);
        ASSERT_EQ(painter.shapes().size(), 2u);
        const Platform::Ui::PaintShape& fill = painter.shapes()[0];
        const Platform::Ui::PaintShape& stroke = painter.shapes()[1];
        EXPECT_EQ(fill.coverage, Coverage::NonZero);
        EXPECT_EQ(fill.color, filled ? StarShape::Gold : StarShape::Empty);
        EXPECT_EQ(stroke.coverage, Coverage::Union);
        EXPECT_EQ(stroke.color, filled ? StarShape::GoldLight : (Color{1.0f, 1.0f, 1.0f, 0.35f}));
        const std::vector<Vec2> points = Distinct(fill.triangles);
        ASSERT_EQ(points.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            // With w = 100 and h = 80 the radii are 47 and 21.62 about (50, 42.4). Point 0 lies at
            // -90 degrees, which is up because y grows downwards; point 1 at -54 degrees lands
            // near (62.7, 24.9).
            const float radius = i % 2 == 0 ? 47.0f : 0.46f * 47.0f;
            const float a = (36.0f * static_cast<float>(i) - 90.0f) * std::numbers::pi_v<float> / 180.0f;
            EXPECT_TRUE(Has(points, {50.0f + radius * std::cos(a), 42.4f + radius * std::sin(a)})) << i;
        }
        // Size depends on the width alone, so in this flat box the top point is at y = -4.6, above
        // the box's edge.
        EXPECT_TRUE(Has(points, {50.0f, 42.4f - 47.0f})) << "the first point is at the top";
    }
    EXPECT_FLOAT_EQ(StarShape::Gold.g, 0.79f);
    EXPECT_FLOAT_EQ(StarShape::GoldLight.b, 0.62f);
    EXPECT_FLOAT_EQ(StarShape::Empty.a, 0.06f);
}

// The line width is 0.035 w but never under 1.5; a box 1 wide or less draws nothing.
TEST(StarShape, LineWidthFloorAndNothingInATinyBox) {
    Painter wide;
    StarShape::Draw(wide, 100.0f, 100.0f, true);
    EXPECT_FLOAT_EQ(wide.lineWidth, 3.5f);
    Painter small;
    StarShape::Draw(small, 20.0f, 20.0f, true);
    // 0.035 * 20 is 0.7, which the floor raises to 1.5.
    EXPECT_FLOAT_EQ(small.lineWidth, 1.5f);
    Painter tiny;
    StarShape::Draw(tiny, 1.0f, 1.0f, true);
    EXPECT_TRUE(tiny.shapes().empty());

    StarShape star(44.0f, false);
    EXPECT_TRUE(star.HasClass("sc-star"));
    // Touches pass through the star to whatever lies below it.
    EXPECT_EQ(star.pickingMode, Platform::Ui::PickingMode::Ignore);
    const std::uint64_t version = star.repaintVersion();
    star.SetFilled(false);
    EXPECT_EQ(star.repaintVersion(), version) << "no change, no repaint";
    star.SetFilled(true);
    EXPECT_GT(star.repaintVersion(), version);
}

// A disc of radius 0.46 w at the centre in the colour at alpha 0.18, ringed in the colour itself
// at max(2, 0.035 w).
TEST(Medal, FaintDiscRingedInItsColour) {
    // The alpha is 0.9 so that two rules can be told apart: the disc replaces it with 0.18, where
    // multiplying would give 0.162, and the ring keeps 0.9.
    const Color fill{0.2f, 0.7f, 0.35f, 0.9f};
    Painter painter;
    Medal::Draw(painter, 200.0f, 200.0f, fill);
    ASSERT_EQ(painter.shapes().size(), 2u);
    EXPECT_EQ(painter.shapes()[0].color, (Color{0.2f, 0.7f, 0.35f, 0.18f}));
    EXPECT_EQ(painter.shapes()[1].color, fill);
    EXPECT_FLOAT_EQ(painter.lineWidth, 7.0f);
    // The disc's triangles use rim points alone, with no corner at the centre, so each point is
    // 0.46 * 200 = 92 from (100, 100).
    for (Vec2 p : painter.shapes()[0].triangles) {
        EXPECT_NEAR(std::hypot(p.x - 100.0f, p.y - 100.0f), 92.0f, 1e-3f);
    }
    Painter small;
    Medal::Draw(small, 40.0f, 40.0f, fill);
    // 0.035 * 40 is 1.4, below the floor of 2.
    EXPECT_FLOAT_EQ(small.lineWidth, 2.0f);

    Medal medal(58.0f, fill);
    // A child put into the medal is centred on both axes.
    EXPECT_EQ(medal.inlineStyle().alignItems, Platform::Ui::Align::Center);
    EXPECT_EQ(medal.inlineStyle().justifyContent, Platform::Ui::Justify::Center);
}

// The chevron from (0.16 w, 0.68 h) up to (0.5 w, 0.3 h) and down to (0.84 w, 0.68 h), butt
// ended: a 0.26 w glow under a 0.12 w core.
TEST(ArrowShape, ChevronStrokedTwice) {
    Painter painter;
    ArrowShape::Draw(painter, 100.0f, 100.0f);
    ASSERT_EQ(painter.shapes().size(), 2u);
    EXPECT_EQ(painter.shapes()[0].color, (Color{0.12f, 0.64f, 1.0f, 0.3f}));
    EXPECT_EQ(painter.shapes()[1].color, (Color{0.75f, 0.93f, 1.0f, 1.0f}));
    EXPECT_EQ(painter.lineJoin, Platform::Ui::LineJoin::Miter);
    EXPECT_EQ(painter.lineCap, Platform::Ui::LineCap::Butt);
    const Vec2 a{16.0f, 68.0f}, b{50.0f, 30.0f}, c{84.0f, 68.0f};
    for (int i = 0; i < 2; ++i) {
        // Half widths are 13 for the glow, painted first, and 6 for the core on top of it.
        const float half = (i == 0 ? 26.0f : 12.0f) / 2.0f;
        const std::vector<Vec2>& points = painter.shapes()[static_cast<std::size_t>(i)].triangles;
        // Butt ends: the first segment's quad ends square on its start point, the last one on its end.
        const Vec2 d1 = Platform::Normalized(b - a);
        // The direction turned by 90 degrees and scaled to half the width. For the glow it is
        // about (-9.69, -8.67), so one corner of the start is at (6.31, 59.33). A square cap would
        // push the corners past the start point.
        const Vec2 n1{d1.y * half, -d1.x * half};
        EXPECT_TRUE(Has(points, a + n1, 1e-2f)) << i;
        EXPECT_TRUE(Has(points, a - n1, 1e-2f)) << i;
        const Vec2 d2 = Platform::Normalized(c - b);
        const Vec2 n2{d2.y * half, -d2.x * half};
        EXPECT_TRUE(Has(points, c + n2, 1e-2f)) << i;
        EXPECT_TRUE(Has(points, c - n2, 1e-2f)) << i;
        float minY = 1e9f;
        for (Vec2 p : points) minY = std::min(minY, p.y);
        // For the glow the bound is 17.01. A bevelled join would stop at about 21.3 and fail,
        // while the mitre reaches about 10.5.
        EXPECT_LT(minY, 30.0f - half + 0.01f) << "the mitred tip reaches above the middle point";
    }
}

// The arrow's turn: 0 for a target straight ahead of the camera, clockwise as it moves right.
TEST(ScenarioHud, ArrowAngleIsTheSignedAngleToTheCameraForward) {
    struct Case {
        Vec2 delta, forward;
        float degrees;
    };
    // The vectors hold x and z on the ground and need not have unit length. A target at +z seen by
    // a camera looking along +x is on the left, hence -90. Straight behind gives +180, and a
    // target at the car's own place gives 0 instead of an undefined angle.
    const Case cases[] = {
        {{0.0f, 10.0f}, {0.0f, 1.0f}, 0.0f},    {{10.0f, 0.0f}, {0.0f, 1.0f}, 90.0f},
        {{-10.0f, 0.0f}, {0.0f, 1.0f}, -90.0f}, {{0.0f, -5.0f}, {0.0f, 1.0f}, 180.0f},
        {{5.0f, 5.0f}, {0.0f, 1.0f}, 45.0f},    {{0.0f, 3.0f}, {1.0f, 0.0f}, -90.0f},
        {{0.0f, 0.0f}, {0.0f, 1.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ScenarioHud::ArrowAngle(c.delta, c.forward), c.degrees, 1e-3f)
            << c.delta.x << "," << c.delta.y << " looking " << c.forward.x << "," << c.forward.y;
    }
}

TEST(ScenarioHud, DistanceInMetresBelowAKilometreAndInKilometresFromOne) {
    Bentfold::Loc::SetLanguage(Bentfold::Language::English);
    EXPECT_EQ(ScenarioHud::DistanceText(950.0f), "950 M");
    EXPECT_EQ(ScenarioHud::DistanceText(12.4f), "12 M");
    EXPECT_EQ(ScenarioHud::DistanceText(1500.0f), "1.5 KM");
    // Exactly 1000 already counts as kilometres, and the decimal stays even when it is zero.
    // Metres are whole numbers: 12.4 reads 12.
    EXPECT_EQ(ScenarioHud::DistanceText(1000.0f), "1.0 KM");
    Bentfold::Loc::SetLanguage(Bentfold::Language::Russian);
    EXPECT_EQ(ScenarioHud::DistanceText(950.0f), "950 \xD0\x9C");
    EXPECT_EQ(ScenarioHud::DistanceText(1500.0f), "1.5 \xD0\x9A\xD0\x9C");
    // The language is shared by the whole process, so it is put back for tests that run after this
    // one.
    Bentfold::Loc::SetLanguage(Bentfold::Language::English);
}

// Coins of 90 count up by 2 and reach 90 in 45 steps; coins of 30 by 1.
TEST(ResultPanel, CountUpSteps) {
    // Each row is the target, the usual step and the number of steps. For 1000, 45 steps of 22
    // reach 990 and the 46th adds the last 10.
    for (const auto& [target, by, steps] : {std::tuple{90, 2, 45}, std::tuple{30, 1, 30}, std::tuple{1000, 22, 46}}) {
        int current = 0;
        int count = 0;
        while (current < target) {
            const int next = ResultPanel::CountStep(current, target);
            // The last step is left out of the comparison because it may be cut short to land on
            // the target exactly.
            if (next < target) {
                EXPECT_EQ(next - current, by) << target;
            }
            current = next;
            ++count;
        }
        EXPECT_EQ(current, target);
        EXPECT_EQ(count, steps) << target;
    }
}

TEST(ScenarioUi, LighterMovesEveryComponentTowardsWhite) {
    // Each component moves a quarter of its way to 1: 0.2 + 0.8 * 0.25 = 0.4. Alpha moves too,
    // from 0.5 to 0.625, and a component already at 1 stays.
    const Color lighter = ScenarioUi::Lighter({0.2f, 0.4f, 1.0f, 0.5f}, 0.25f);
    EXPECT_FLOAT_EQ(lighter.r, 0.4f);
    EXPECT_FLOAT_EQ(lighter.g, 0.55f);
    EXPECT_FLOAT_EQ(lighter.b, 1.0f);
    EXPECT_FLOAT_EQ(lighter.a, 0.625f);
    // Amounts outside 0 to 1 are clamped, so 3 gives plain white and -1 leaves the colour as it
    // was.
    EXPECT_EQ(ScenarioUi::Lighter({0.2f, 0.4f, 0.6f, 1.0f}, 3.0f), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(ScenarioUi::Lighter({0.2f, 0.4f, 0.6f, 1.0f}, -1.0f), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
}

} // namespace
