/*
 * Checks how sheet rules, inline values, inheritance and pointer or enabled states combine into an
 * element's resolved style. Setup attaches a sheet to the document root, builds the tree and
 * validates the panel, so a test can read resolvedStyle() straight after it. Whatever a test
 * changes later, be it a class, an inline value, a sheet or the pointer, is read back after
 * another panel.Validate().
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace Platform::Ui;
using Platform::Color;
using Platform::Vec2;

namespace {

using StyleResolver = UiTest::PanelTest;

// Rule order matters here. The 20px of .wide stands after .box.wide, so order alone would pick the
// wrong width, and :active stands after :hover at equal specificity, so a button in both states
// gets 0.25.
constexpr const char* s_sheet = R"css(
.box { width: 10px; color: #ff0000; font-size: 20px; }
.box.wide { width: 30px; }
.wide { width: 20px; }
.later { height: 1px; }
.later { height: 2px; }
.list .item { height: 7px; }
.btn:hover { opacity: 0.5; }
.btn:active { opacity: 0.25; }
.btn:disabled { opacity: 0.1; }
.btn:hover .btn__icon { rotate: 45deg; }
)css";

TEST_F(StyleResolver, HigherSpecificityWinsWhateverTheOrder) {
    Setup(s_sheet, "a.box.wide b.wide");
    EXPECT_EQ(Get("a").resolvedStyle().width, Length::Px(30.0f)) << ".box.wide beats the later .wide";
    EXPECT_EQ(Get("b").resolvedStyle().width, Length::Px(20.0f));
}

TEST_F(StyleResolver, LaterRuleWinsOnEqualSpecificity) {
    Setup(s_sheet, "a.later");
    EXPECT_EQ(Get("a").resolvedStyle().height, Length::Px(2.0f));
}

TEST_F(StyleResolver, DescendantSelectorNeedsTheAncestor) {
    Setup(s_sheet, "list(row(x.item)) y.item");
    EXPECT_EQ(Get("x").resolvedStyle().height, Length::Px(7.0f));
    EXPECT_TRUE(Get("y").resolvedStyle().height.isAuto());
}

TEST_F(StyleResolver, TextPropertiesInheritAndBoxPropertiesDoNot) {
    Setup(s_sheet, "a.box(b)");
    const ComputedStyle& child = Get("b").resolvedStyle();
    // The class b matches no rule, so red and 20px can only come from the parent, whose 10px width
    // must stay behind.
    EXPECT_EQ(child.color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(child.fontSize, 20.0f);
    EXPECT_TRUE(child.width.isAuto());
}

TEST_F(StyleResolver, InlineStyleOverridesEverySheetRule) {
    Setup(s_sheet, "a.box.wide");
    Element& a = Get("a");
    a.style().width = Length::Percent(50.0f);
    panel.Validate();
    EXPECT_EQ(a.resolvedStyle().width, Length::Percent(50.0f));
    // Resetting the inline value uncovers the sheet again: .box.wide gives 30px.
    a.style().width.reset();
    panel.Validate();
    EXPECT_EQ(a.resolvedStyle().width, Length::Px(30.0f));
}

TEST_F(StyleResolver, ClassChangesRestyleTheElementAndItsDescendants) {
    Setup(s_sheet, "list(x.item)");
    Element& x = Get("x");
    // The class goes from the ancestor, not from x, yet x has to lose the 7px of ".list .item".
    Get("list").RemoveClass("list");
    panel.Validate();
    EXPECT_TRUE(x.resolvedStyle().height.isAuto());
    Get("list").ToggleClass("list");
    panel.Validate();
    EXPECT_EQ(x.resolvedStyle().height, Length::Px(7.0f));
}

TEST_F(StyleResolver, SheetsApplyOnlyBelowTheElementTheyAreAttachedTo) {
    Setup("", "inner(x.item) outer(y.item)");
    Get("inner").AddStyleSheet(StyleSheet::Parse(".item { height: 3px; }"));
    panel.Validate();
    EXPECT_EQ(Get("x").resolvedStyle().height, Length::Px(3.0f));
    EXPECT_TRUE(Get("y").resolvedStyle().height.isAuto());
}

TEST_F(StyleResolver, InnerSheetWinsOverOuterOnEqualSpecificity) {
    Setup(".item { height: 1px; }", "inner(x.item)");
    Get("inner").AddStyleSheet(StyleSheet::Parse(".item { height: 3px; }"));
    panel.Validate();
    EXPECT_EQ(Get("x").resolvedStyle().height, Length::Px(3.0f));
}

TEST_F(StyleResolver, PseudoStatesFollowScriptedPointersAndTheEnabledState) {
    // The added rule makes the button 100 x 50, so (10, 10) hits it and (300, 200) misses.
    Setup(s_sheet + std::string(".btn { width: 100px; height: 50px; }"), "b.btn(icon.btn__icon)");
    Element& button = Get("b");
    Element& icon = Get("icon");
    EXPECT_EQ(button.resolvedStyle().opacity, 1.0f);

    panel.PointerMove(0, {10.0f, 10.0f});
    panel.Validate();
    EXPECT_EQ(button.resolvedStyle().opacity, 0.5f) << ":hover";
    EXPECT_EQ(icon.resolvedStyle().rotate, 45.0f) << "a descendant of a hovered element";

    panel.PointerDown(0, {10.0f, 10.0f});
    panel.Validate();
    EXPECT_EQ(button.resolvedStyle().opacity, 0.25f) << ":active comes later and wins";

    panel.PointerUp(0, {10.0f, 10.0f});
    panel.PointerMove(0, {300.0f, 200.0f});
    panel.Validate();
    EXPECT_EQ(button.resolvedStyle().opacity, 1.0f) << "neither hovered nor pressed";
    EXPECT_EQ(icon.resolvedStyle().rotate, 0.0f);

    button.SetEnabled(false);
    panel.Validate();
    EXPECT_EQ(button.resolvedStyle().opacity, 0.1f) << ":disabled";
}

TEST_F(StyleResolver, TouchHoverEndsWhenTheFingerLifts) {
    Setup(s_sheet + std::string(".btn { width: 100px; height: 50px; }"), "b.btn");
    panel.PointerDown(3, {10.0f, 10.0f});
    panel.Validate();
    EXPECT_EQ(Get("b").resolvedStyle().opacity, 0.25f);
    // No move follows the lift, so the release itself has to end the hover; otherwise :hover would
    // leave 0.5 here.
    panel.PointerUp(3, {10.0f, 10.0f});
    panel.Validate();
    EXPECT_EQ(Get("b").resolvedStyle().opacity, 1.0f);
}

} // namespace
