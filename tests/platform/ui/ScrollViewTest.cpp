/*
 * Tests scrolling by touch, wheel and direct offset, and how it shares pointer input with the
 * buttons inside the view. The fixture builds a view whose range is 200 units and records button
 * presses by index in clicks. Tests send pointer events to the panel and call Advance to let time
 * pass between them, which decides whether a release glides or stays put. Offsets grow as the
 * finger moves up, or left in a horizontal view.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

// A scroll view 100 units long over three 100-unit buttons: 200 units of scrolling.
class ScrollViewTest : public UiTest::PanelTest {
protected:
    // Builds the same layout along either axis by swapping the roles of width and height. It
    // appends to buttons, so a second call needs that vector cleared first.
    void Make(ScrollViewMode _mode) {
        scroll = std::make_shared<ScrollView>(_mode);
        const bool vertical = _mode == ScrollViewMode::Vertical;
        (vertical ? scroll->style().height : scroll->style().width) = Length::Px(100.0f);
        scroll->style().alignSelf = Align::FlexStart;
        (vertical ? scroll->style().width : scroll->style().height) = Length::Px(vertical ? 400.0f : 40.0f);
        for (int i = 0; i < 3; ++i) {
            // The callback records the index, so a test can tell which button fired as well as
            // whether one did.
            auto button = std::make_shared<Button>([this, i] { clicks.push_back(i); });
            (vertical ? button->style().height : button->style().width) = Length::Px(100.0f);
            buttons.push_back(button);
            scroll->Add(button);
        }
        root().Add(scroll);
        // Advance runs its loop body once even for 0, so the new view gets a panel update before
        // the test reads ranges or sends input.
        Advance(0);
    }

    void SetUp() override { Make(ScrollViewMode::Vertical); }

    // Runs panel frames of 16 ms for `_ms` milliseconds.
    void Advance(std::int64_t _ms) {
        const std::int64_t end = now + _ms;
        do {
            // The last frame is cut short to land exactly on the end: 200 ms is twelve frames of
            // 16 and one of 8.
            now = std::min(now + 16, end);
            panel.Update(now);
        } while (now < end);
    }

    float offset() const { return scroll->scrollOffset().y; }

    std::int64_t now = 1000;
    std::shared_ptr<ScrollView> scroll;
    std::vector<std::shared_ptr<Button>> buttons;
    std::vector<int> clicks;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheContentAndSetTheRange) {
    EXPECT_EQ(scroll->childCount(), 3);
    EXPECT_EQ(buttons[0]->parent(), &scroll->contentContainer());
    EXPECT_FLOAT_EQ(scroll->maxScroll(), 200.0f);
}

TEST_F(ScrollViewTest, ATapUnderTheThresholdClicksAndDoesNotScroll) {
    panel.PointerDown(1, {50.0f, 50.0f});
    // A move of 6 units stays under the drag threshold, so the release still counts as a click on
    // the first button.
    panel.PointerMove(1, {50.0f, 44.0f});
    panel.PointerUp(1, {50.0f, 44.0f});
    EXPECT_EQ(clicks, (std::vector<int>{0}));
    EXPECT_EQ(offset(), 0.0f);
}

TEST_F(ScrollViewTest, ADragScrollsAndCancelsTheButtonUnderIt) {
    int cardClicks = 0;
    // A second listener besides the button's own callback: a drag must silence both.
    buttons[0]->click.Add([&](PointerEvent&) { ++cardClicks; });
    panel.PointerDown(1, {50.0f, 50.0f});
    Advance(16);
    panel.PointerMove(1, {50.0f, 30.0f}); // past the threshold: the drag starts here
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_TRUE(scroll->HasPointerCapture(1));
    EXPECT_EQ(offset(), 0.0f) << "no jump when the drag starts";
    Advance(16);
    panel.PointerMove(1, {50.0f, 10.0f});
    // Scrolling counts from where the drag began, y = 30, not from the press at 50: 30 - 10 = 20.
    EXPECT_FLOAT_EQ(offset(), 20.0f);
    Advance(200); // resting before lifting: no glide
    panel.PointerUp(1, {50.0f, 10.0f});
    Advance(500);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(cardClicks, 0) << "no plain click either: the up went to the scroll view";
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FLOAT_EQ(offset(), 20.0f);
    // The content moved: the second button is now under y = 90.
    EXPECT_EQ(panel.Pick({50.0f, 90.0f}), buttons[1].get());
}

TEST_F(ScrollViewTest, ElasticOverscrollIsBoundedAndSpringsBack) {
    panel.PointerDown(1, {50.0f, 50.0f});
    // This move only passes the threshold; the next one supplies the 100 units of actual dragging.
    panel.PointerMove(1, {50.0f, 70.0f});
    panel.PointerMove(1, {50.0f, 170.0f}); // 100 units past the top
    EXPECT_LT(offset(), -30.0f);
    EXPECT_GT(offset(), -100.0f) << "never more than the viewport";
    Advance(200);
    panel.PointerUp(1, {50.0f, 170.0f});
    Advance(16);
    EXPECT_LT(offset(), 0.0f);
    EXPECT_GT(offset(), -35.0f) << "on its way back";
    Advance(1000);
    // Exact equality requires the spring to finish on 0 itself, not merely come close to it.
    EXPECT_EQ(offset(), 0.0f) << "settled exactly on the end";
}

TEST_F(ScrollViewTest, ClampedScrollingStopsAtTheEnds) {
    scroll->touchScrollBehavior = TouchScrollBehavior::Clamped;
    panel.PointerDown(1, {50.0f, 50.0f});
    panel.PointerMove(1, {50.0f, 70.0f});
    panel.PointerMove(1, {50.0f, 170.0f});
    EXPECT_EQ(offset(), 0.0f);
    // This is 470 units above where the drag began, far more than the 200 available, so the offset
    // must stop at the far end.
    panel.PointerMove(1, {50.0f, -400.0f});
    EXPECT_EQ(offset(), 200.0f);
}

TEST_F(ScrollViewTest, AFlingGlidesOnAndSettlesOnTheFarEnd) {
    panel.PointerDown(1, {50.0f, 90.0f});
    panel.PointerMove(1, {50.0f, 75.0f});
    Advance(16);
    panel.PointerMove(1, {50.0f, 45.0f}); // 30 units in 16 ms
    // No frame passes between the last move and the release, so the speed of 30 / 16, about 1.9
    // units per ms, is kept for the glide. The resting drag above loses it.
    panel.PointerUp(1, {50.0f, 45.0f});
    const float released = offset();
    Advance(16);
    EXPECT_GT(offset(), released) << "it glides";
    Advance(3000);
    EXPECT_EQ(offset(), 200.0f);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ScrollViewTest, TheWheelScrollsWithinTheRange) {
    panel.Wheel({50.0f, 50.0f}, {0.0f, 2.0f});
    EXPECT_FLOAT_EQ(offset(), 2.0f * ScrollView::WheelStep);
    // A step count far beyond the range shows that the wheel stops at the end, without the
    // overscroll a touch drag allows.
    panel.Wheel({50.0f, 50.0f}, {0.0f, 100.0f});
    EXPECT_EQ(offset(), 200.0f);
    panel.Wheel({50.0f, 50.0f}, {0.0f, -100.0f});
    EXPECT_EQ(offset(), 0.0f);
    // The view is 100 units tall, so y = 250 is below it and the event must not reach it.
    panel.Wheel({50.0f, 250.0f}, {0.0f, 3.0f});
    EXPECT_EQ(offset(), 0.0f) << "the wheel outside the view";
}

TEST_F(ScrollViewTest, ContentOutsideTheViewportIsNotPicked) {
    EXPECT_EQ(panel.Pick({50.0f, 50.0f}), buttons[0].get());
    EXPECT_EQ(panel.Pick({50.0f, 150.0f}), nullptr) << "the second button lies below the viewport";
    scroll->SetScrollOffset({0.0f, 150.0f});
    // At offset 150 the second button spans y = -50 to 50 and the third 50 to 150, so 40 and 60
    // fall on either side of their border.
    EXPECT_EQ(panel.Pick({50.0f, 40.0f}), buttons[1].get());
    EXPECT_EQ(panel.Pick({50.0f, 60.0f}), buttons[2].get());
    scroll->SetScrollOffset({0.0f, 999.0f});
    EXPECT_EQ(offset(), 200.0f);
}

TEST_F(ScrollViewTest, AShrinkingContentPullsTheOffsetBackIntoRange) {
    scroll->SetScrollOffset({0.0f, 200.0f});
    scroll->RemoveAt(2);
    Advance(16);
    // Two buttons leave 200 units of content in a 100-unit view, so the largest offset falls from
    // 200 to 100.
    EXPECT_EQ(offset(), 100.0f);
}

TEST_F(ScrollViewTest, HorizontalViewsScrollAlongX) {
    scroll->RemoveFromHierarchy();
    // SetUp has already built the vertical view; without this, indexes 0 to 2 would still refer to
    // its buttons.
    buttons.clear();
    Make(ScrollViewMode::Horizontal);
    EXPECT_FLOAT_EQ(scroll->maxScroll(), 200.0f);
    panel.PointerDown(1, {50.0f, 20.0f});
    panel.PointerMove(1, {35.0f, 20.0f});
    panel.PointerMove(1, {5.0f, 20.0f});
    // The first move of 15 units starts the drag without scrolling, and the next, from 35 to 5,
    // scrolls by 30.
    EXPECT_FLOAT_EQ(scroll->scrollOffset().x, 30.0f);
    EXPECT_EQ(scroll->scrollOffset().y, 0.0f);
    Advance(200);
    panel.PointerUp(1, {5.0f, 20.0f});
    EXPECT_TRUE(clicks.empty());
}

} // namespace
