/*
 * Checks flex layout results, mostly through a table of small style sheets and trees with the
 * rectangles they should give. One parameterised test applies a row's panel settings, builds its
 * tree and compares the listed boxes. Separate tests below cover what a single layout cannot show:
 * scaled screen coordinates, relayout after changes, geometry notices and listeners that restyle
 * while a validation is running. To cover a new layout rule, add a row to the table.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace Platform::Ui;
using Platform::Vec2;
using UiTest::ExpectRect;

namespace {

// One row of the table: the input as text and the boxes it must produce. Boxes left out of the
// list are not checked, so a case can name just those its rule decides.
struct LayoutCase {
    // Becomes part of the test's name, so GoogleTest accepts only letters, digits and underscores
    // here, and two rows may not share a name.
    const char* name;
    // Sizes include padding and border, and percentages refer to the parent's content box. In
    // PercentagesOfTheContentBox a 200 x 100 parent with 10 px padding leaves 180 x 80, so the
    // child is 50% = 90 wide and 25% = 20 high, and starts at 10 + 10% of 180 = 28.
    const char* css;
    // Spaces separate siblings, brackets hold children and a dot adds a class. In r(i1.i i2.i) two
    // items share the rule .i, while i1 and i2 tell them apart in the expected list.
    const char* tree;
    // Measured from the parent's outer corner, so its border and padding count. In
    // AbsoluteChildrenByInsetsInThePaddingBox, y lies at 200 - 5 - 10 - 30 = 155 across. Its
    // bottom inset is 10% of the 90 px inside the borders, which puts its top at 100 - 5 - 9 - 20
    // = 66.
    std::vector<std::pair<const char*, Rect>> expected; // layout rectangles, relative to the parent
    // Rows that leave this out use the default settings. The scaled row sets its own and gets 800
    // x 600 panel units on the same screen, so 50% is 400 wide there.
    PanelSettings settings = {};
};

// The document root fills a 400 x 300 pixel screen; at scale 1 that is 400 x 300 panel units.
const LayoutCase s_cases[] = {
    {"ColumnStretchesAndStacks",
     ".a{height:50px} .b{height:70px}",
     "a b",
     {{"a", {0, 0, 400, 50}}, {"b", {0, 50, 400, 70}}}},
    {"RowOfFixedWidthsStretchesTheCrossAxis",
     ".r{flex-direction:row;height:100px} .a{width:50px} .b{width:70px}",
     "r(a b)",
     {{"r", {0, 0, 400, 100}}, {"a", {0, 0, 50, 100}}, {"b", {50, 0, 70, 100}}}},
    {"GrowSharesFreeSpaceByFactor",
     ".r{flex-direction:row;width:300px;height:40px} .a{flex-grow:1} .b{flex-grow:2}",
     "r(a b)",
     {{"r", {0, 0, 300, 40}}, {"a", {0, 0, 100, 40}}, {"b", {100, 0, 200, 40}}}},
    {"GrowFreezesAnItemAtItsMaximum",
     ".r{flex-direction:row;width:300px;height:40px} .a{flex-grow:1;max-width:50px} .b{flex-grow:1}",
     "r(a b)",
     {{"a", {0, 0, 50, 40}}, {"b", {50, 0, 250, 40}}}},
    {"ShrinkIsWeightedByBasis",
     ".r{flex-direction:row;width:300px;height:40px} .a{width:200px} .b{width:400px}",
     "r(a b)",
     {{"a", {0, 0, 100, 40}}, {"b", {100, 0, 200, 40}}}},
    {"ShrinkStopsAtMinimumWidth",
     ".r{flex-direction:row;width:300px;height:40px} .a{width:200px;min-width:180px} .b{width:400px}",
     "r(a b)",
     {{"a", {0, 0, 180, 40}}, {"b", {180, 0, 120, 40}}}},
    {"FlexShorthandBasisBeatsWidth",
     ".r{flex-direction:row;width:300px;height:10px} .a{flex:1} .b{flex:1;width:100px}",
     "r(a b)",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"WrapBreaksIntoLines",
     ".r{flex-direction:row;flex-wrap:wrap;width:250px} .i{width:100px;height:30px}",
     "r(i1.i i2.i i3.i)",
     {{"r", {0, 0, 250, 60}}, {"i1", {0, 0, 100, 30}}, {"i2", {100, 0, 100, 30}}, {"i3", {0, 30, 100, 30}}}},
    {"WrapReverseStacksLinesFromTheEnd",
     ".r{flex-direction:row;flex-wrap:wrap-reverse;width:250px;height:100px} .i{width:100px;height:30px}",
     "r(i1.i i2.i i3.i)",
     {{"i1", {0, 70, 100, 30}}, {"i3", {0, 40, 100, 30}}}},
    {"PercentagesOfTheContentBox",
     ".p{width:200px;height:100px;padding:10px} .c{width:50%;height:25%;margin-left:10%}",
     "p(c)",
     {{"p", {0, 0, 200, 100}}, {"c", {28, 10, 90, 20}}}},
    {"SpaceBetweenAndCentredCrossAxis",
     ".r{flex-direction:row;width:300px;height:100px;justify-content:space-between;align-items:center}"
     " .a{width:50px;height:20px} .b{width:50px;height:40px} .c{width:50px;height:60px}",
     "r(a b c)",
     {{"a", {0, 40, 50, 20}}, {"b", {125, 30, 50, 40}}, {"c", {250, 20, 50, 60}}}},
    {"SpaceAroundAndAlignSelf",
     ".r{flex-direction:row;width:300px;height:100px;justify-content:space-around;align-items:flex-start}"
     " .a{width:100px;height:20px;align-self:flex-end} .b{width:100px;height:20px}",
     "r(a b)",
     {{"a", {25, 80, 100, 20}}, {"b", {175, 0, 100, 20}}}},
    {"ColumnJustifiedToTheEndAndCentred",
     ".c{height:200px;justify-content:flex-end;align-items:center} .a{width:40px;height:30px}",
     "c(a)",
     {{"c", {0, 0, 400, 200}}, {"a", {180, 170, 40, 30}}}},
    {"AbsoluteChildrenByInsetsInThePaddingBox",
     ".p{width:200px;height:100px;padding:10px;border-width:5px}"
     " .x{position:absolute;left:0;top:0;width:20px;height:20px}"
     " .y{position:absolute;right:10px;bottom:10%;width:30px;height:20px}"
     " .z{position:absolute;left:10px;right:10px;top:20px;height:10px} .f{height:10px}",
     "p(x y z f)",
     {{"x", {5, 5, 20, 20}}, {"y", {155, 66, 30, 20}}, {"z", {15, 25, 170, 10}}, {"f", {15, 15, 170, 10}}}},
    {"AbsoluteWithoutInsetsSitsAtTheContentStart",
     ".p{width:100px;height:100px;padding:8px} .q{position:absolute;width:10px;height:10px}",
     "p(q)",
     {{"q", {8, 8, 10, 10}}}},
    {"DisplayNoneLeavesTheFlow",
     ".a{height:10px} .b{height:20px;display:none} .c{height:30px}",
     "a b c",
     {{"a", {0, 0, 400, 10}}, {"b", {0, 0, 0, 0}}, {"c", {0, 10, 400, 30}}}},
    {"MarginsBordersAndPaddings",
     ".p{padding:5px 10px;border-width:2px;height:100px} .a{height:20px;margin:4px 6px}",
     "p(a)",
     {{"a", {18, 11, 364, 20}}}},
    {"RelativeOffsets",
     ".a{height:20px;left:10px;top:5px} .b{height:20px;right:10px;bottom:5px}",
     "a b",
     {{"a", {10, 5, 400, 20}}, {"b", {-10, 15, 400, 20}}}},
    {"RowReverse",
     ".r{flex-direction:row-reverse;height:20px} .a{width:50px} .b{width:60px}",
     "r(a b)",
     {{"a", {350, 0, 50, 20}}, {"b", {290, 0, 60, 20}}}},
    {"RowReverseMarginsFollowTheReversedAxis",
     ".r{flex-direction:row-reverse;height:20px} .a{width:50px;margin-left:10px} .b{width:60px}",
     "r(a b)",
     {{"a", {350, 0, 50, 20}}, {"b", {280, 0, 60, 20}}}},
    {"ColumnReverse",
     ".c{flex-direction:column-reverse;height:100px} .d{height:30px} .e{height:20px}",
     "c(d e)",
     {{"d", {0, 70, 400, 30}}, {"e", {0, 50, 400, 20}}}},
    {"ContentHeightWithMinimumAndMaximum",
     ".p{min-height:50px} .q{max-height:10px} .a{height:20px}",
     "p(a) q(a2.a)",
     {{"p", {0, 0, 400, 50}}, {"a", {0, 0, 400, 20}}, {"q", {0, 50, 400, 10}}}},
    {"ContentWidthOfANestedRow",
     ".r{flex-direction:row;align-self:flex-start} .a{width:30px;height:10px;margin-right:5px}",
     "r(a1.a a2.a)",
     {{"r", {0, 0, 70, 10}}, {"a2", {35, 0, 30, 10}}}},
    // Wrapping, line sizes and static positions, checked against browser layouts (lines packed at
    // the cross start).
    {"ContentSizedWrapRowTakesItsUnwrappedWidthUpToTheSpace",
     ".p{align-items:center} .r{flex-direction:row;flex-wrap:wrap;justify-content:center}"
     " .i{width:120px;height:30px}",
     "p(r(i1.i i2.i i3.i i4.i))",
     {{"r", {0, 0, 400, 60}}, {"i1", {20, 0, 120, 30}}, {"i3", {260, 0, 120, 30}}, {"i4", {140, 30, 120, 30}}}},
    {"ContentSizedWrapRowThatFitsIsCentred",
     ".p{align-items:center} .r{flex-direction:row;flex-wrap:wrap} .i{width:120px;height:30px}",
     "p(r(i1.i i2.i))",
     {{"r", {80, 0, 240, 30}}, {"i2", {120, 0, 120, 30}}}},
    {"OneWrappedLineIsAsTallAsItsItems",
     ".r{flex-direction:row;flex-wrap:wrap;width:300px;height:100px} .a{width:100px;height:30px} .b{width:100px}",
     "r(a b)",
     {{"r", {0, 0, 300, 100}}, {"a", {0, 0, 100, 30}}, {"b", {100, 0, 100, 30}}}},
    {"OneUnwrappedLineStretchesToTheFixedCrossSize",
     ".r{flex-direction:row;width:300px;height:100px} .a{width:100px;height:30px} .b{width:100px}",
     "r(a b)",
     {{"a", {0, 0, 100, 30}}, {"b", {100, 0, 100, 100}}}},
    {"WrapInThreeLinesStretchesItemsToTheirLine",
     ".r{flex-direction:row;flex-wrap:wrap;width:250px;height:200px} .i{width:100px;height:30px} .s{width:100px}"
     " .t{width:100px;height:40px}",
     "r(i1.i s1.s i2.t s2.s i3.i)",
     {{"i1", {0, 0, 100, 30}},
      {"s1", {100, 0, 100, 30}},
      {"i2", {0, 30, 100, 40}},
      {"s2", {100, 30, 100, 40}},
      {"i3", {0, 70, 100, 30}}}},
    {"WrapReverseAlignsItemsToTheEndOfTheirLine",
     ".r{flex-direction:row;flex-wrap:wrap-reverse;width:250px;height:100px}"
     " .a{width:100px;height:20px;margin-bottom:5px} .b{width:100px;height:30px;margin-top:4px}"
     " .c{width:100px;height:10px;align-self:flex-end} .d{width:100px;height:20px}",
     "r(a b c d)",
     {{"a", {0, 75, 100, 20}}, {"b", {100, 70, 100, 30}}, {"c", {0, 46, 100, 10}}, {"d", {100, 46, 100, 20}}}},
    {"WrapReverseFlexEndIsTheTopOfTheLine",
     ".r{flex-direction:row;flex-wrap:wrap-reverse;align-items:flex-end;width:250px;height:100px}"
     " .a{width:100px;height:20px} .b{width:100px;height:30px} .c{width:100px;height:10px}",
     "r(a b c)",
     {{"a", {0, 70, 100, 20}}, {"b", {100, 70, 100, 30}}, {"c", {0, 60, 100, 10}}}},
    {"AbsoluteWithoutInsetsFollowsJustifyAndAlign",
     ".p{width:200px;height:100px;padding:10px;flex-direction:row;justify-content:center;align-items:center}"
     " .q{position:absolute;width:20px;height:10px} .s{position:absolute;left:5px;width:20px;height:10px}"
     " .t{position:absolute;width:20px;height:10px;align-self:flex-end}",
     "p(q s t)",
     {{"q", {90, 45, 20, 10}}, {"s", {5, 45, 20, 10}}, {"t", {90, 80, 20, 10}}}},
    {"AbsoluteWithoutInsetsStartsAtTheReversedStart",
     ".a{width:200px;height:100px;padding:10px;flex-direction:column-reverse}"
     " .b{width:200px;height:100px;flex-direction:row;flex-wrap:wrap-reverse}"
     " .q{position:absolute;width:20px;height:10px;margin:2px 3px}",
     "a(q1.q) b(q2.q)",
     {{"q1", {13, 78, 20, 10}}, {"q2", {3, 88, 20, 10}}}},
    {"AbsoluteWithoutInsetsUnderSpaceAroundAndSpaceBetween",
     ".a{height:100px;flex-direction:row;justify-content:space-around}"
     " .b{height:100px;flex-direction:row;justify-content:space-between}"
     " .q{position:absolute;width:20px;height:10px}",
     "a(q1.q) b(q2.q)",
     {{"q1", {190, 0, 20, 10}}, {"q2", {0, 0, 20, 10}}}},
    {"ScaledPanelLaysOutInPanelUnits",
     ".a{width:50%;height:100px}",
     "a",
     {{"a", {0, 0, 400, 100}}},
     {ScaleMode::ScaleWithScreenSize, 1.0f, {800.0f, 600.0f}, 0.0f}},
};

class FlexLayoutCases : public UiTest::PanelTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FlexLayoutCases, GiveTheExpectedBoxes) {
    const LayoutCase& layoutCase = GetParam();
    // Settings go in before Setup, which already lays out the tree: the boxes below are read
    // without another Validate.
    panel.SetSettings(layoutCase.settings);
    Setup(layoutCase.css, layoutCase.tree);
    // The name finds the element and also labels a failed comparison, so the message tells which
    // box is off.
    for (const auto& [name, rect] : layoutCase.expected) ExpectRect(Get(name).layout(), rect, name);
}

// Names each test after its row instead of its index, so a failure or a filter points to the case
// and stays right when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, FlexLayoutCases, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<LayoutCase>& _info) { return _info.param.name; });

using FlexLayout = UiTest::PanelTest;

TEST_F(FlexLayout, ScaledPanelConvertsScreenPixelsForPointersAndBounds) {
    panel.SetSettings({ScaleMode::ScaleWithScreenSize, 1.0f, {800.0f, 600.0f}, 0.0f});
    Setup(".a{width:50%;height:100px;margin-top:40px}", "a");
    // The screen is 400 x 300, half of the 800 x 600 reference on both axes, so one panel unit is
    // half a pixel and the panel is 400 / 0.5 = 800 wide.
    EXPECT_FLOAT_EQ(panel.scale(), 0.5f);
    EXPECT_FLOAT_EQ(panel.size().x, 800.0f);
    ExpectRect(Get("a").worldBound(), {0, 40, 400, 100}, "a");
    // Pixel (150, 60) is panel (300, 120): inside a; pixel (250, 60) is panel (500, 120): outside.
    EXPECT_EQ(panel.Pick(panel.ScreenToPanel({150.0f, 60.0f})), &Get("a"));
    // The document root covers this point too, but an empty spot gives null, not the root.
    EXPECT_EQ(panel.Pick(panel.ScreenToPanel({250.0f, 60.0f})), nullptr);
}

TEST_F(FlexLayout, ChangesRelayOutOnTheNextValidation) {
    Setup(".a{height:10px} .big{height:40px} .b{height:10px}", "a b");
    // Both classes now set a height. They weigh the same, so .big wins by coming later in the
    // sheet, and b moves from 10 to 40.
    Get("a").AddClass("big");
    panel.Validate();
    ExpectRect(Get("b").layout(), {0, 40, 400, 10}, "b after a grew");
    // An inline value beats both class rules, so the height drops to 5 although .big is still set.
    Get("a").style().height = Length::Px(5.0f);
    panel.Validate();
    ExpectRect(Get("b").layout(), {0, 5, 400, 10}, "b after an inline height");
    // With a out of the flow, b moves up to 0. The inline height of 5 no longer takes any room.
    Get("a").style().display = Display::None;
    panel.Validate();
    ExpectRect(Get("b").layout(), {0, 0, 400, 10}, "b with a hidden");
}

TEST_F(FlexLayout, GeometryChangesAreReportedOnceWithOldAndNewRectangles) {
    Setup(".a{height:10px} .b{height:10px}", "a b");
    std::vector<GeometryChangedEvent> seen;
    // Added after Setup, so the first layout is not among the notices. Only changes from here on
    // are collected.
    Get("b").geometryChanged.Add([&](const GeometryChangedEvent& _event) { seen.push_back(_event); });
    panel.Validate();
    EXPECT_TRUE(seen.empty()) << "nothing moved";
    // The change is made to a, but the listener sits on b: being pushed from y = 10 to y = 30 is
    // enough to raise a notice.
    Get("a").style().height = Length::Px(30.0f);
    panel.Validate();
    ASSERT_EQ(seen.size(), 1u);
    ExpectRect(seen[0].oldRect, {0, 10, 400, 10}, "old");
    ExpectRect(seen[0].newRect, {0, 30, 400, 10}, "new");
}

TEST_F(FlexLayout, AGeometryListenerThatRestylesIsLaidOutInTheSameValidation) {
    // The way safe-area padding works: padding set from a geometry notice takes effect at once.
    Setup(".p{height:100px} .c{height:10px}", "p(c)");
    Element& p = Get("p");
    p.geometryChanged.Add([&](const GeometryChangedEvent&) {
        // Writes only when the padding is not yet 12, so a further notice finds nothing to do and
        // the listener cannot keep asking for new layouts.
        if (p.inlineStyle().paddingTop != Length::Px(12.0f)) p.style().paddingTop = Length::Px(12.0f);
    });
    // Changes p's own rectangle from 100 to 90 high, which raises the notice. The single Validate
    // below then has to lay out, run the listener and lay out again before it returns, as c is
    // expected at y = 12 straight after.
    p.style().height = Length::Px(90.0f);
    panel.Validate();
    ExpectRect(Get("c").layout(), {0, 12, 400, 10}, "c under the new padding");
}

} // namespace
