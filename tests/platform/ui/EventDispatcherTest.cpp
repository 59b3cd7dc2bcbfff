/*
 * Sends pointer and wheel input to a panel and checks which elements hear it and in what order.
 * Input enters through the panel, which picks the element under the point, or the one that
 * captured the pointer, and then calls listeners from that target up through its parents. Most
 * tests have Record write those calls into a shared log and compare the whole sequence, so a
 * missing, extra or misplaced event fails. Later tests build on the same rules with buttons, a
 * rotated element and a custom control that captures its pointer.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

// Two 100 x 100 boxes side by side in a row, the first holding a 50 x 50 child.
constexpr const char* s_css = ".row{flex-direction:row} .box{width:100px;height:100px} .child{width:50px;height:50px}";
// The row spans the panel's 400 units: left covers x 0 to 100, right 100 to 200, and the rest is
// empty row. The inner box fills the top left quarter of left, so (10, 10) hits inner and (70, 70)
// hits left itself.
constexpr const char* s_tree = "row(left.box(inner.child) right.box)";

class EventDispatcher : public UiTest::PanelTest {
protected:
    void SetUp() override { Setup(s_css, s_tree); }

    // Records "<element>:<event>" for every listener call on the named elements.
    void Record(std::initializer_list<const char*> _names) {
        for (const char* name : _names) {
            Element& element = Get(name);
            // Each listener keeps its own copy of the label, because it runs long after this loop
            // has ended.
            const std::string label = name;
            element.pointerDown.Add([this, label](PointerEvent&) { log.push_back(label + ":down"); });
            element.pointerMove.Add([this, label](PointerEvent&) { log.push_back(label + ":move"); });
            element.pointerUp.Add([this, label](PointerEvent&) { log.push_back(label + ":up"); });
            element.pointerCancel.Add([this, label](PointerEvent&) { log.push_back(label + ":cancel"); });
            element.click.Add([this, label](PointerEvent&) { log.push_back(label + ":click"); });
            element.pointerCaptureOut.Add([this, label](PointerEvent&) { log.push_back(label + ":lost"); });
            element.wheel.Add([this, label](PointerEvent& _event) {
                // The cast to int gives wheel3, where to_string on the float would give
                // wheel3.000000.
                log.push_back(label + ":wheel" + std::to_string(static_cast<int>(_event.wheelDelta.y)));
            });
        }
    }

    std::vector<std::string> log;
};

TEST_F(EventDispatcher, EventsBubbleFromTheTargetUpAndStopWhenAsked) {
    Record({"inner", "left", "row"});
    // Down and up each bubble fully before the click starts, since the click is only known once
    // the up has arrived on the pressed target.
    Click(1, {10.0f, 10.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"inner:down", "left:down", "row:down", "inner:up", "left:up", "row:up",
                                             "inner:click", "left:click", "row:click"}));
    log.clear();
    // Added after the recording listener, so left:down is still written. Stopping keeps the event
    // from the row above.
    Get("left").pointerDown.Add([](PointerEvent& _event) { _event.StopPropagation(); });
    panel.PointerDown(1, {10.0f, 10.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"inner:down", "left:down"}));
}

TEST_F(EventDispatcher, EventsCarryPanelAndLocalPositions) {
    std::vector<Vec2> local;
    Vec2 panelPosition{};
    for (const char* name : {"inner", "left"}) {
        Get(name).pointerDown.Add([&](PointerEvent& _event) {
            local.push_back(_event.localPosition);
            panelPosition = _event.position;
        });
    }
    // Moves left to x = 20 and, with the next line, inner to (20, 5). The layout is not validated
    // by hand, so PointerDown has to pick against the new boxes.
    Get("left").style().marginLeft = Length::Px(20.0f);
    Get("inner").style().marginTop = Length::Px(5.0f);
    panel.PointerDown(1, {30.0f, 15.0f});
    ASSERT_EQ(local.size(), 2u);
    // The listeners run from inner up to left, each with the point in its own frame: (30 - 20, 15
    // - 5) for inner and (30 - 20, 15) for left.
    EXPECT_FLOAT_EQ(local[0].x, 10.0f);
    EXPECT_FLOAT_EQ(local[0].y, 10.0f);
    EXPECT_FLOAT_EQ(local[1].x, 10.0f);
    EXPECT_FLOAT_EQ(local[1].y, 15.0f);
    EXPECT_FLOAT_EQ(panelPosition.x, 30.0f);
}

TEST_F(EventDispatcher, ClickNeedsDownAndUpOnTheSameTarget) {
    Record({"left", "right"});
    panel.PointerDown(1, {10.0f, 10.0f});
    panel.PointerUp(1, {150.0f, 10.0f});
    // The up still reaches the element under it, but as the press began inside left, neither box
    // gets a click.
    EXPECT_EQ(log, (std::vector<std::string>{"left:down", "right:up"}));
}

TEST_F(EventDispatcher, CapturedPointerGoesToTheCapturerWherever) {
    Record({"left", "right"});
    // The capture belongs to the pointer id in the event, so other pointers are still sent to
    // whatever lies under them.
    Get("left").pointerDown.Add([&](PointerEvent& _event) { Get("left").CapturePointer(_event.pointerId); });
    panel.PointerDown(1, {70.0f, 70.0f}); // on left, beside its child
    EXPECT_TRUE(Get("left").HasPointerCapture(1));
    EXPECT_FALSE(Get("left").HasPointerCapture(2));
    // This point lies over right, yet right logs nothing while left holds the pointer.
    panel.PointerMove(1, {150.0f, 10.0f});
    panel.PointerUp(1, {150.0f, 10.0f});
    // Up lands on the capturer, which was also the down target: a click; then the capture ends.
    EXPECT_EQ(log, (std::vector<std::string>{"left:down", "left:move", "left:up", "left:click", "left:lost"}));
    EXPECT_FALSE(Get("left").HasPointerCapture(1));
}

TEST_F(EventDispatcher, TakingACaptureTellsTheFormerHolder) {
    Record({"left", "right"});
    Get("left").pointerDown.Add([&](PointerEvent& _event) { Get("left").CapturePointer(_event.pointerId); });
    panel.PointerDown(1, {10.0f, 10.0f});
    // A pointer has one holder at a time. Left is told during this call, before any further input
    // arrives.
    Get("right").CapturePointer(1);
    EXPECT_EQ(log.back(), "left:lost");
    EXPECT_TRUE(Get("right").HasPointerCapture(1));
    log.clear();
    // The point lies over inner, but the up goes to right, which now holds the pointer. The press
    // began on inner, so the targets differ.
    panel.PointerUp(1, {10.0f, 10.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"right:up", "right:lost"})) << "no click: down and up differ";
}

TEST_F(EventDispatcher, ReleasingACaptureSendsCaptureLostAndCancelEndsIt) {
    Record({"left"});
    Get("left").pointerDown.Add([&](PointerEvent& _event) { Get("left").CapturePointer(_event.pointerId); });
    panel.PointerDown(2, {10.0f, 10.0f});
    Get("left").ReleasePointer(2);
    EXPECT_EQ(log.back(), "left:lost");
    // The pointer is still down, so it can be captured again. The cancel below is delivered to the
    // holder first, and the loss of the capture follows.
    Get("left").CapturePointer(2);
    log.clear();
    panel.PointerCancel(2);
    EXPECT_EQ(log, (std::vector<std::string>{"left:cancel", "left:lost"}));
}

TEST_F(EventDispatcher, DetachingTheCapturerReleasesTheCapture) {
    Record({"left"});
    // A capture needs no press before it: pointer 4 has sent no event at all.
    Get("left").CapturePointer(4);
    // Removal drops the parent's hold on the element, so this pointer keeps it alive for the check
    // after it.
    std::shared_ptr<Element> keep = Get("left").shared_from_this();
    keep->RemoveFromHierarchy();
    EXPECT_EQ(log, (std::vector<std::string>{"left:lost"}));
    EXPECT_FALSE(keep->HasPointerCapture(4));
}

TEST_F(EventDispatcher, IgnorePickingLetsPointersThroughToWhatLiesBelow) {
    // An overlay over the whole row, drawn above it: it takes pointers until it ignores them.
    auto overlay = std::make_shared<Element>();
    // Out of the flow, the overlay leaves the row where it was. Added last, it is drawn on top and
    // picked first.
    overlay->style().position = Position::Absolute;
    overlay->style().left = Length::Px(0.0f);
    overlay->style().top = Length::Px(0.0f);
    overlay->style().width = Length::Px(400.0f);
    overlay->style().height = Length::Px(300.0f);
    root().Add(overlay);
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), overlay.get());
    overlay->pickingMode = PickingMode::Ignore;
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), &Get("inner"));
    // Ignoring concerns this element alone: the pick falls through to left, its parent, at the
    // same point.
    Get("inner").pickingMode = PickingMode::Ignore;
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), &Get("left"));
    EXPECT_EQ(panel.Pick({350.0f, 10.0f}), &Get("row")) << "the row's empty part";
}

TEST_F(EventDispatcher, DisabledElementsGetNoPointerEventsButStillBlock) {
    Record({"inner", "left", "row"});
    // Inner is switched off through its parent while its own flag stays true, which the last two
    // checks tell apart. The row is the nearest enabled element, so it gets the press, the release
    // and the click.
    Get("left").SetEnabled(false);
    Click(1, {10.0f, 10.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"row:down", "row:up", "row:click"})) << "inner and left are passed over";
    EXPECT_FALSE(Get("inner").enabledInHierarchy());
    EXPECT_TRUE(Get("inner").enabledSelf());
}

TEST_F(EventDispatcher, WheelGoesToTheElementUnderTheMouseAndBubbles) {
    Record({"inner", "right", "row"});
    panel.Wheel({150.0f, 10.0f}, {0.0f, 3.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"right:wheel3", "row:wheel3"}));
}

TEST_F(EventDispatcher, HoverRaisesEnterAndLeave) {
    std::vector<std::string> seen;
    for (const char* name : {"inner", "left", "right"}) {
        Get(name).pointerEnter.Add([&seen, name](PointerEvent&) { seen.push_back(std::string(name) + ":enter"); });
        Get(name).pointerLeave.Add([&seen, name](PointerEvent&) { seen.push_back(std::string(name) + ":leave"); });
    }
    // Entering runs from the outside in, left before inner. The next move leaves only inner,
    // because (70, 70) is still within left, and the last one leaves left before right is entered.
    panel.PointerMove(0, {10.0f, 10.0f});
    panel.PointerMove(0, {70.0f, 70.0f});
    panel.PointerMove(0, {150.0f, 10.0f});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"left:enter", "inner:enter", "inner:leave", "left:leave", "right:enter"}));
}

TEST_F(EventDispatcher, ButtonsClickOnlyWhenReleasedOverThem) {
    int clicks = 0;
    auto button = std::make_shared<Button>([&] { ++clicks; });
    button->style().height = Length::Px(40.0f);
    auto label = std::make_shared<Element>();
    label->style().height = Length::Px(20.0f);
    button->Add(label);
    Get("right").Add(button);
    // Lays out the new button, so that it covers y 0 to 40 of right and its child y 0 to 20.
    panel.Validate();
    Click(1, {110.0f, 5.0f}); // on the button's child: the button takes the pointer
    EXPECT_EQ(clicks, 1);
    panel.PointerDown(1, {110.0f, 30.0f});
    // Still inside right but below the button's 40 units, so the release there must not count as a
    // click.
    panel.PointerMove(1, {110.0f, 80.0f});
    panel.PointerUp(1, {110.0f, 80.0f});
    EXPECT_EQ(clicks, 1) << "lifted outside";
    panel.PointerDown(1, {110.0f, 30.0f});
    panel.PointerCancel(1);
    EXPECT_EQ(clicks, 1) << "cancelled";
    button->SetEnabled(false);
    Click(1, {110.0f, 30.0f});
    EXPECT_EQ(clicks, 1) << "disabled";
}

TEST_F(EventDispatcher, EachPointerPressesItsOwnButton) {
    int a = 0;
    int b = 0;
    auto first = std::make_shared<Button>([&] { ++a; });
    auto second = std::make_shared<Button>([&] { ++b; });
    first->style().height = Length::Px(50.0f);
    second->style().height = Length::Px(50.0f);
    Get("right").Add(first);
    Get("right").Add(second);
    panel.PointerDown(1, {110.0f, 10.0f});
    panel.PointerDown(2, {110.0f, 60.0f});
    // The second press ends while the first is still held. A single pressed state shared by both
    // pointers would lose one of the clicks.
    panel.PointerUp(2, {110.0f, 60.0f});
    panel.PointerUp(1, {110.0f, 10.0f});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(EventDispatcher, AListenerThatThrowsIsLoggedAndTheOthersRun) {
    Platform::LogCapture capture;
    int after = 0;
    // Added first, so that the counting listener comes after the one that throws and shows that
    // the calls went on.
    Get("left").pointerDown.Add([](PointerEvent&) { throw std::runtime_error("boom"); });
    Get("left").pointerDown.Add([&](PointerEvent&) { ++after; });
    panel.PointerDown(1, {10.0f, 10.0f});
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST_F(EventDispatcher, RotatedElementsArePickedInTheirOwnFrame) {
    // A 100 x 20 bar turned by 90 degrees about its centre stands 20 wide and 100 tall.
    Setup(".bar{position:absolute;left:200px;top:100px;width:100px;height:20px;rotate:90deg}", "bar");
    Element& bar = Get("bar");
    const Rect bound = bar.worldBound();
    EXPECT_NEAR(bound.x, 240.0f, 1e-3f);
    EXPECT_NEAR(bound.y, 60.0f, 1e-3f);
    EXPECT_NEAR(bound.width, 20.0f, 1e-3f);
    EXPECT_NEAR(bound.height, 100.0f, 1e-3f);
    // The centre is (250, 110), so the turned bar covers x 240 to 260 and y 60 to 160. The point
    // (250, 65) is inside it but outside the unturned box, which covers y 100 to 120.
    EXPECT_EQ(panel.Pick({250.0f, 65.0f}), &bar);
    EXPECT_NE(panel.Pick({205.0f, 110.0f}), &bar) << "inside the unturned box only";
    // The point lies 45 above the centre. Undoing the quarter turn makes that 45 to the left of
    // the local centre (50, 10), which gives (5, 10).
    const Vec2 local = bar.WorldToLocal({250.0f, 65.0f});
    EXPECT_NEAR(local.x, 5.0f, 1e-3f);
    EXPECT_NEAR(local.y, 10.0f, 1e-3f);
}

// A custom control in the manner of a hold button: it follows the first pointer that presses it,
// keeps that pointer from the elements around it and repaints when its state changes.
class HoldControl : public Element {
public:
    HoldControl() {
        pointerDown.Add([this](PointerEvent& _event) {
            // A second pointer is ignored before StopPropagation is reached, so its press goes on
            // to the elements around the control.
            if (m_pointer != -1) return;
            m_pointer = _event.pointerId;
            CapturePointer(m_pointer);
            SetHeld(true);
            _event.StopPropagation();
        });
        pointerUp.Add([this](PointerEvent& _event) {
            if (_event.pointerId != m_pointer) return;
            // Losing the capture is reported during this call, while m_pointer still matches, so
            // the pointerCaptureOut listener below already clears the state. The two lines after
            // it then set the same values again.
            ReleasePointer(m_pointer);
            m_pointer = -1;
            SetHeld(false);
        });
        // Ends the hold when the capture goes without an up reaching the control, for example when
        // another element takes it or the pointer is cancelled. Without this the control would
        // stay held and refuse later presses.
        pointerCaptureOut.Add([this](PointerEvent& _event) {
            if (_event.pointerId != m_pointer) return;
            m_pointer = -1;
            SetHeld(false);
        });
    }

    bool held = false;

private:
    // Each change of the held state goes through here, so the repaint request cannot be forgotten.
    void SetHeld(bool _held) {
        held = _held;
        MarkDirtyRepaint();
    }

    // The id of the pointer being followed, or -1 while the control is free. It is set before the
    // capture and compared in each listener.
    int m_pointer = -1;
};

TEST_F(EventDispatcher, ACustomControlFollowsOnePointerAtATime) {
    Record({"right"});
    auto control = std::make_shared<HoldControl>();
    control->style().height = Length::Px(50.0f);
    Get("right").Add(control);
    panel.Validate();
    // Read after the layout has settled, so that a higher version later comes from the press.
    const std::uint64_t painted = control->repaintVersion();

    panel.PointerDown(1, {110.0f, 10.0f});
    EXPECT_TRUE(control->held);
    EXPECT_GT(control->repaintVersion(), painted);
    // Both calls hit the control, which returns early. They bubble on to right, which also gets a
    // click because down and up had the same target.
    panel.PointerDown(2, {120.0f, 10.0f}); // a second finger changes nothing
    panel.PointerUp(2, {120.0f, 10.0f});
    EXPECT_TRUE(control->held) << "lifting the second finger keeps the first one's hold";
    EXPECT_EQ(log, (std::vector<std::string>{"right:down", "right:up", "right:click"}))
        << "the box around the control sees only the ignored second finger";

    // Taking pointer 1 reports the loss to the control, which lets go at once. The up below goes
    // to right and finds the control already free.
    Get("right").CapturePointer(1); // the capture taken away ends the hold
    EXPECT_FALSE(control->held);
    panel.PointerUp(1, {110.0f, 10.0f});
    EXPECT_FALSE(control->held);
}

} // namespace
