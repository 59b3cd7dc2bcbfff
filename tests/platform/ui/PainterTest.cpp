/*
 * Checks the triangles Painter produces by working out their coverage on the CPU, with no graphics
 * context. Tests build a path, call Fill or Stroke, then read shapes() and probe chosen points
 * with Covers, which applies the shape's own coverage rule. Area samples that same answer over a
 * grid, while SignedArea adds up the triangles directly. Painter's settings, such as the line
 * width and join, are set before the call that uses them.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/Painter.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

// +1 or -1 (by the triangle's turn) when the point lies inside the triangle, else 0.
int Winding(Vec2 _a, Vec2 _b, Vec2 _c, Vec2 _p) {
    // The sign tells on which side of the line from _o through _u the point _v lies; three equal
    // signs put the point inside. For (0, 0), (10, 0), (0, 10) and the point (2, 2) the values are
    // 20, 60 and 20, so the result is +1. A flat triangle gives values that sum to 0, so it covers
    // nothing.
    auto cross = [](Vec2 _o, Vec2 _u, Vec2 _v) {
        return (_u.x - _o.x) * (_v.y - _o.y) - (_u.y - _o.y) * (_v.x - _o.x);
    };
    const float d1 = cross(_a, _b, _p), d2 = cross(_b, _c, _p), d3 = cross(_c, _a, _p);
    if (d1 > 0 && d2 > 0 && d3 > 0) return 1;
    if (d1 < 0 && d2 < 0 && d3 < 0) return -1;
    return 0;
}

// Whether the shape covers a point, by its coverage rule.
bool Covers(const PaintShape& _shape, Vec2 _p) {
    int winding = 0;
    // Comparing i + 2 with the size keeps an empty list out of the loop; size() - 2 would wrap
    // round, being unsigned.
    for (std::size_t i = 0; i + 2 < _shape.triangles.size(); i += 3) {
        const int w = Winding(_shape.triangles[i], _shape.triangles[i + 1], _shape.triangles[i + 2], _p);
        // Under Union one triangle of either turn is enough, so overlapping pieces of a stroke
        // cannot cancel. Otherwise opposite turns add up to 0 and leave a hole.
        if (_shape.coverage == Coverage::Union && w != 0) return true;
        winding += w;
    }
    return winding != 0;
}

// Points exactly on an edge shared by two triangles count for neither here (GL gives them to
// one), so the probes below sit off the fans' diagonals.

// The covered area over [x0, x1] x [y0, y1], sampled at pixel centres of a fine grid.
float Area(const PaintShape& _shape, float _x0, float _y0, float _x1, float _y1, float _step = 0.05f) {
    // A covered sample stands for one cell of _step squared: at 0.05, a 20 by 4 line should hit
    // about 32000 samples, giving 80.
    int covered = 0;
    for (float y = _y0 + _step * 0.5f; y < _y1; y += _step) {
        for (float x = _x0 + _step * 0.5f; x < _x1; x += _step) covered += Covers(_shape, {x, y}) ? 1 : 0;
    }
    return static_cast<float>(covered) * _step * _step;
}

// Needs no sampling grid, but overlapping triangles count twice and opposite turns subtract, so it
// matches the covered area only for simple outlines such as the disc.
float SignedArea(const PaintShape& _shape) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < _shape.triangles.size(); i += 3) {
        const Vec2 a = _shape.triangles[i], b = _shape.triangles[i + 1], c = _shape.triangles[i + 2];
        area += 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}

TEST(Painter, FilledCircleHasTheAreaOfACircle) {
    Painter painter;
    painter.fillColor = {1.0f, 0.0f, 0.0f, 1.0f};
    painter.BeginPath();
    painter.Arc({20.0f, 20.0f}, 10.0f, 0.0f, 360.0f);
    painter.Fill();
    ASSERT_EQ(painter.shapes().size(), 1u);
    const PaintShape& disc = painter.shapes()[0];
    EXPECT_EQ(disc.coverage, Coverage::NonZero);
    EXPECT_EQ(disc.color, painter.fillColor);
    const float expected = std::numbers::pi_v<float> * 100.0f;
    // The sign depends on which way round the triangles turn, so sizes are compared. The 1%
    // tolerance allows for straight segments: an inscribed polygon needs 26 sides to stay within
    // it.
    EXPECT_NEAR(std::abs(SignedArea(disc)), expected, expected * 0.01f);
    EXPECT_NEAR(Area(disc, 5.0f, 5.0f, 35.0f, 35.0f), expected, expected * 0.01f);
    EXPECT_TRUE(Covers(disc, {20.0f, 10.5f}));
    // This point is about 11.3 from the centre: outside the disc, yet inside its bounding square.
    EXPECT_FALSE(Covers(disc, {28.0f, 28.0f}));
}

TEST(Painter, ArcsRunClockwiseOnScreenAndWrapPast360) {
    // 135 to 405 degrees: from bottom left over the top to bottom right, leaving the bottom open.
    Painter painter;
    painter.lineWidth = 2.0f;
    painter.BeginPath();
    // With y pointing down, 135 degrees is (-7.07, 7.07) and 405 is the same direction as 45,
    // (7.07, 7.07), so (0, 10) falls in the middle of the 90-degree gap.
    painter.Arc({0.0f, 0.0f}, 10.0f, 135.0f, 405.0f);
    painter.Stroke();
    ASSERT_EQ(painter.shapes().size(), 1u);
    const PaintShape& arc = painter.shapes()[0];
    EXPECT_TRUE(Covers(arc, {0.0f, -10.0f})) << "the top";
    EXPECT_TRUE(Covers(arc, {-10.0f, 0.0f})) << "the left";
    EXPECT_FALSE(Covers(arc, {0.0f, 10.0f})) << "the gap at the bottom";
    // An end below the start goes round: 350 to 10 is a short arc through 0 degrees.
    painter.Clear();
    painter.BeginPath();
    painter.Arc({0.0f, 0.0f}, 10.0f, 350.0f, 10.0f);
    painter.Stroke();
    EXPECT_TRUE(Covers(painter.shapes()[0], {10.0f, 0.0f}));
    // Running from 350 back down to 10 instead of on to 370 would cover this point on the left.
    EXPECT_FALSE(Covers(painter.shapes()[0], {-10.0f, 0.0f}));
}

// The expected area is the 20-unit length times the width, plus, for round caps, two half discs of
// radius width / 2. Width 5 gives 100 + 6.25 pi, about 119.6.
struct CapCase {
    LineCap cap;
    float width;
    float expectedArea;
};

class StrokedLine : public ::testing::TestWithParam<CapCase> {};

TEST_P(StrokedLine, CoversItsWidthAndCaps) {
    const CapCase c = GetParam();
    Painter painter;
    painter.lineWidth = c.width;
    painter.lineCap = c.cap;
    painter.BeginPath();
    painter.MoveTo({10.0f, 10.0f});
    painter.LineTo({30.0f, 10.0f});
    painter.Stroke();
    ASSERT_EQ(painter.shapes().size(), 1u);
    const PaintShape& line = painter.shapes()[0];
    EXPECT_EQ(line.coverage, Coverage::Union);
    EXPECT_NEAR(Area(line, 0.0f, 0.0f, 40.0f, 20.0f), c.expectedArea, c.expectedArea * 0.01f);
    const float half = c.width * 0.5f;
    // The two probes straddle the line's edge by 0.05: for width 4, y = 8.05 is inside and 7.95
    // outside.
    EXPECT_TRUE(Covers(line, {20.0f, 10.0f - half + 0.05f}));
    EXPECT_FALSE(Covers(line, {20.0f, 10.0f - half - 0.05f}));
    // For width 4 this is (9, 10.3), before the start but within a round cap's radius of 2. The
    // 0.3 keeps it off the centre line, where triangle edges could make Winding return 0.
    EXPECT_EQ(Covers(line, {10.0f - half * 0.5f, 10.3f}), c.cap == LineCap::Round) << "the cap beyond the start";
}

INSTANTIATE_TEST_SUITE_P(Caps, StrokedLine,
                         ::testing::Values(CapCase{LineCap::Butt, 4.0f, 80.0f}, CapCase{LineCap::Butt, 6.0f, 120.0f},
                                           CapCase{LineCap::Round, 4.0f, 80.0f + std::numbers::pi_v<float> * 4.0f},
                                           CapCase{LineCap::Round, 5.0f, 100.0f + std::numbers::pi_v<float> * 6.25f}));

TEST(Painter, MitreJoinsFillTheCornerAndBevelsCutIt) {
    for (LineJoin join : {LineJoin::Miter, LineJoin::Bevel}) {
        Painter painter;
        painter.lineWidth = 4.0f;
        painter.lineJoin = join;
        painter.BeginPath();
        painter.MoveTo({0.0f, 0.0f});
        painter.LineTo({20.0f, 0.0f});
        painter.LineTo({20.0f, 20.0f});
        painter.Stroke();
        const PaintShape& corner = painter.shapes()[0];
        // The outer corner is at (22, -2) and a bevel cuts it along x - y = 22. This point gives
        // 21.5, inside the cut; the next gives 23.6, which only a mitre reaches.
        EXPECT_TRUE(Covers(corner, {21.0f, -0.5f})) << "the wedge nearest the corner";
        EXPECT_EQ(Covers(corner, {21.8f, -1.8f}), join == LineJoin::Miter) << "the mitre's tip";
    }
}

TEST(Painter, SharpCornerPastTheMitreLimitIsBevelled) {
    Painter painter;
    painter.lineWidth = 2.0f;
    painter.BeginPath();
    painter.MoveTo({0.0f, 0.0f});
    painter.LineTo({40.0f, 0.0f});
    painter.LineTo({0.0f, 1.0f}); // almost straight back
    painter.Stroke();
    // The lines meet at about 1/40 radian, so an unlimited mitre would run some 80 units past x =
    // 40. Checking the vertices catches such a thin spike, which point probes could miss.
    for (const Vec2& point : painter.shapes()[0].triangles) EXPECT_LT(point.x, 45.0f);
}

TEST(Painter, FillFollowsTheNonZeroRule) {
    // Two squares drawn the same way round overlap with winding 2 (covered); one drawn the other
    // way round cancels the overlap (winding 0, a hole).
    for (bool reversed : {false, true}) {
        Painter painter;
        painter.BeginPath();
        painter.MoveTo({0.0f, 0.0f});
        painter.LineTo({20.0f, 0.0f});
        painter.LineTo({20.0f, 20.0f});
        painter.LineTo({0.0f, 20.0f});
        painter.ClosePath();
        const Vec2 inner[4] = {{5.0f, 5.0f}, {15.0f, 5.0f}, {15.0f, 15.0f}, {5.0f, 15.0f}};
        painter.MoveTo(inner[0]);
        // Reversed, the corners are visited as 0, 3, 2, 1: the same start and square, but the
        // opposite turn.
        for (int i = 1; i < 4; ++i) painter.LineTo(inner[reversed ? 4 - i : i]);
        painter.ClosePath();
        painter.Fill();
        const PaintShape& shape = painter.shapes()[0];
        EXPECT_TRUE(Covers(shape, {2.0f, 3.0f}));
        // The point lies inside both squares and off the diagonal y = x that they share.
        EXPECT_EQ(Covers(shape, {10.0f, 11.0f}), !reversed);
    }
}

TEST(Painter, StarFillsItsPointsAndCentre) {
    // A ten-point star as the career screens draw it: outer and inner radii in turn.
    Painter painter;
    painter.BeginPath();
    for (int i = 0; i < 10; ++i) {
        // Subtracting 90 degrees puts the first point straight up, at (50, 30), since y grows
        // downwards.
        const float angle = (36.0f * static_cast<float>(i) - 90.0f) * std::numbers::pi_v<float> / 180.0f;
        const float radius = i % 2 == 0 ? 20.0f : 9.2f;
        const Vec2 point{50.0f + radius * std::cos(angle), 50.0f + radius * std::sin(angle)};
        if (i == 0) {
            painter.MoveTo(point);
        } else {
            painter.LineTo(point);
        }
    }
    painter.ClosePath();
    painter.Fill();
    // Filling leaves the path in place, so the same star gives shape 0 from Fill and shape 1 from
    // Stroke.
    painter.Stroke();
    ASSERT_EQ(painter.shapes().size(), 2u);
    EXPECT_TRUE(Covers(painter.shapes()[0], {50.3f, 50.1f}));
    EXPECT_TRUE(Covers(painter.shapes()[0], {50.2f, 32.0f})) << "the top point";
    EXPECT_FALSE(Covers(painter.shapes()[0], {62.0f, 36.0f})) << "between two points";
    EXPECT_TRUE(Covers(painter.shapes()[1], {50.0f, 30.2f})) << "the outline round the top point";
}

TEST(Painter, NothingToDrawGivesNoShape) {
    Painter painter;
    painter.BeginPath();
    painter.MoveTo({1.0f, 1.0f});
    painter.Fill();
    painter.Stroke();
    painter.lineWidth = 0.0f;
    // The path now has a real segment, so it is the zero width that must suppress the stroke.
    painter.LineTo({5.0f, 5.0f});
    painter.Stroke();
    EXPECT_TRUE(painter.shapes().empty());
}

} // namespace
