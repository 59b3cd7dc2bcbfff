/*
 * Covers how a panel converts between screen pixels and its own units, and how documents attach to
 * it. SetScreen supplies the screen size and optionally a safe area, from which the scale, size
 * and insets follow. The later tests attach documents, use Pick to see which lies on top, and
 * check that panel pointers are cleared on detaching or when the panel is destroyed.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

TEST(Panel, ConstantPixelSizeDividesByItsScale) {
    Panel panel({ScaleMode::ConstantPixelSize, 2.0f});
    panel.SetScreen({1000.0f, 600.0f});
    EXPECT_FLOAT_EQ(panel.size().x, 500.0f);
    EXPECT_FLOAT_EQ(panel.size().y, 300.0f);
    const Vec2 point = panel.ScreenToPanel({100.0f, 40.0f});
    EXPECT_FLOAT_EQ(point.x, 50.0f);
    EXPECT_FLOAT_EQ(point.y, 20.0f);
    const Vec2 back = panel.PanelToScreen(point);
    EXPECT_FLOAT_EQ(back.x, 100.0f);
}

// A match of 0.5 gives the geometric mean, sqrt(1.25 * 1) = 1.118, not the plain average 1.125. A
// match of 3 gives the same scale as 1.
struct ScaleCase {
    float match;
    float expectedScale;
};

class ScaleWithScreenSize : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleWithScreenSize, FollowsTheReferenceResolution) {
    // A 2400 x 1080 phone against a 1920 x 1080 design: the width says 1.25, the height 1.
    Panel panel({ScaleMode::ScaleWithScreenSize, 1.0f, {1920.0f, 1080.0f}, GetParam().match});
    panel.SetScreen({2400.0f, 1080.0f});
    EXPECT_NEAR(panel.scale(), GetParam().expectedScale, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Matches, ScaleWithScreenSize,
                         ::testing::Values(ScaleCase{0.0f, 1.25f}, ScaleCase{1.0f, 1.0f}, ScaleCase{0.5f, 1.1180340f},
                                           ScaleCase{3.0f, 1.0f}));

TEST(Panel, SafeAreaInsetsComeOutInPanelUnits) {
    // A landscape phone with a 100-pixel notch on the left and a 40-pixel bar at the bottom,
    // the safe area reported with its origin at the bottom left.
    Panel panel({ScaleMode::ConstantPixelSize, 2.0f});
    // On the right 2000 - (100 + 1880) = 20 pixels remain, which is 10 units at scale 2; at the
    // top 1000 - (40 + 960) leaves 0.
    panel.SetScreen({2000.0f, 1000.0f}, {100.0f, 40.0f, 1880.0f, 960.0f});
    const Edges insets = panel.SafeAreaInsets();
    EXPECT_FLOAT_EQ(insets.left, 50.0f);
    EXPECT_FLOAT_EQ(insets.top, 0.0f);
    EXPECT_FLOAT_EQ(insets.right, 10.0f);
    EXPECT_FLOAT_EQ(insets.bottom, 20.0f);
    // Leaving out the safe area must drop the earlier insets, not keep them.
    panel.SetScreen({2000.0f, 1000.0f});
    EXPECT_EQ(panel.SafeAreaInsets(), Edges{});
}

TEST(Panel, DocumentsStackBySortOrder) {
    Panel panel;
    panel.SetScreen({200.0f, 100.0f});
    Document low;
    Document high;
    Document middle;
    high.SetSortingOrder(1000.0f);
    for (Document* document : {&low, &high, &middle}) {
        auto cover = std::make_shared<Element>();
        // Growing to fill the document makes the three covers overlap at the probed point, so Pick
        // depends on stacking alone.
        cover->style().flexGrow = 1.0f;
        document->root().Add(cover);
        document->SetPanel(&panel);
    }
    Element* highCover = high.root().children()[0].get();
    Element* middleCover = middle.root().children()[0].get();
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), highCover);
    // Now low and middle share the default order, and middle wins because it was attached last.
    // High moves to the front of the child list, which is the bottom of the stack.
    high.SetSortingOrder(-1.0f);
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), middleCover) << "equal orders: the later document on top";
    EXPECT_EQ(panel.root().children().front().get(), &high.root());
    middle.SetPanel(nullptr);
    EXPECT_EQ(middleCover->panel(), nullptr);
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), low.root().children()[0].get());
}

TEST(Panel, DocumentsOutliveOrPredeceaseTheirPanelSafely) {
    Document document;
    auto child = std::make_shared<Element>();
    document.root().Add(child);
    {
        // The inner scope destroys the panel while the document is still attached, the reverse of
        // the stacking test, where the documents go first.
        Panel panel;
        document.SetPanel(&panel);
        EXPECT_EQ(child->panel(), &panel);
    }
    EXPECT_EQ(document.panel(), nullptr);
    EXPECT_EQ(child->panel(), nullptr);
}

} // namespace
