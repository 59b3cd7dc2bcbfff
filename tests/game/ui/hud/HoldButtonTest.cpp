/*
 * Checks the hold button and the frame painted behind it, one by sending pointers through a panel
 * and the other by reading back the shapes its draw hook emits. The button tests lay a full-screen
 * element beneath the button, so a press that gets past it can be counted. The frame tests compare
 * painted corners, radii and colours with values worked out from the frame's size. Both fixtures
 * run a layout pass after placing an element, because hit positions and painted shapes depend on
 * its laid-out bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "HudTestSupport.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/HudFrame.h"
#include "game/ui/kit/Icons.h"
#include "platform/ui/Label.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Element;
using Platform::Ui::PaintShape;
using Platform::Ui::PickingMode;

namespace {

class HoldButtons : public HudTest::Controls {
protected:
    std::shared_ptr<Element> surface; // stands in for the HUD's camera surface under the controls
    int surfacePresses = 0;

    // The base set-up has to run first: it creates the panel and the themed root that the surface
    // is added to.
    void SetUp() override {
        HudTest::Controls::SetUp();
        surface = UiKit::Into(UiKit::Box({}), root());
        HudTest::Place(*surface, 0.0f, 0.0f, 2400.0f, 1080.0f);
        surface->pointerDown.Add([this](Platform::Ui::PointerEvent&) { ++surfacePresses; });
    }

    // The button is a child of the surface, so a press it did not stop would show up in
    // surfacePresses. Its box spans 400 to 560 by 300 to 500, which puts the centre at (480, 400)
    // once Frame() has laid it out.
    std::shared_ptr<HoldButton> Button(const Classes& _classes = {"pedal"}) {
        auto button = UiKit::Into(std::make_shared<HoldButton>(Icons::Up, _classes), *surface);
        HudTest::Place(*button, 400.0f, 300.0f, 160.0f, 200.0f);
        Frame();
        return button;
    }
};

TEST_F(HoldButtons, AreBuiltOfTheirFrameAndIcon) {
    struct Case {
        Classes classes;
        bool icon;
        bool round;
    };
    // The cases pair class names with the expected frame shape: hold--small and hold--hand give a
    // round frame, hold--art and no class at all a chamfered one. One list holds an empty name,
    // which must do no harm.
    for (const Case& c : {Case{{"pedal", "hold--art"}, true, false}, Case{{"hold--small", ""}, true, true},
                          Case{{"hold--hand"}, false, true}, Case{{}, false, false}}) {
        HoldButton button(c.icon ? Icons::Up : "", c.classes);
        EXPECT_TRUE(button.HasClass("hold"));
        for (std::string_view name : c.classes) {
            if (name.empty()) continue;
            EXPECT_TRUE(button.HasClass(name)) << name;
        }
        ASSERT_EQ(button.children().front().get(), &button.frame());
        EXPECT_TRUE(button.frame().HasClass("hud-frame"));
        EXPECT_EQ(button.frame().pickingMode, PickingMode::Ignore);
        // The cut stays 26 in every case, the round ones included.
        EXPECT_EQ(button.frame().cut(), 26.0f);
        EXPECT_EQ(button.frame().round(), c.round);
        EXPECT_EQ(button.Q("hold__icon") != nullptr, c.icon);
        EXPECT_EQ(button.childCount(), c.icon ? 2 : 1);
        EXPECT_FALSE(button.held());
        // A pointer of -1 means that no finger holds the button.
        EXPECT_EQ(button.pointer(), -1);
    }
}

TEST_F(HoldButtons, FollowOnePointerAndKeepItsPressFromTheSurface) {
    auto button = Button();
    std::vector<bool> changes;
    button->changed.Add([&](bool _held) { changes.push_back(_held); });
    const Vec2 on = CentreOf(*button);
    // Taken before the press, so that the later comparison proves the press itself asked for a
    // repaint.
    const std::uint64_t painted = button->frame().repaintVersion();

    Down(1, on);
    EXPECT_TRUE(button->held());
    EXPECT_EQ(button->pointer(), 1);
    EXPECT_TRUE(button->HasPointerCapture(1));
    EXPECT_TRUE(button->HasClass("hold--pressed"));
    EXPECT_TRUE(button->frame().pressed());
    EXPECT_GT(button->frame().repaintVersion(), painted);
    EXPECT_EQ(surfacePresses, 0) << "the press stops at the button";

    // A second finger neither takes the button nor lets it go.
    Down(2, on + Vec2{10.0f, 10.0f});
    Up(2, on + Vec2{10.0f, 10.0f});
    EXPECT_TRUE(button->held());
    EXPECT_EQ(button->pointer(), 1);
    // The first finger slides off the button and stays captured.
    Move(1, {1500.0f, 900.0f});
    EXPECT_TRUE(button->held());
    Up(1, {1500.0f, 900.0f});
    EXPECT_FALSE(button->held());
    EXPECT_EQ(button->pointer(), -1);
    EXPECT_FALSE(button->HasClass("hold--pressed"));
    EXPECT_FALSE(button->frame().pressed());
    // Only the first finger's press and lift count; the second finger and the slide added nothing.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // Free again: the next finger takes it.
    Down(3, on);
    EXPECT_EQ(button->pointer(), 3);
    Up(3, on);
    EXPECT_EQ(changes.size(), 4u);
}

// Runs through four ways to lose the finger: cancel, capture taken away, an explicit release and
// removal from the tree. Each must raise the change exactly once, hence four releases at the end.
TEST_F(HoldButtons, EveryWayOfLosingTheFingerLetsGo) {
    auto button = Button();
    const Vec2 on = CentreOf(*button);
    int releases = 0;
    button->changed.Add([&](bool _held) { releases += _held ? 0 : 1; });

    Down(1, on);
    panel->PointerCancel(1);
    EXPECT_FALSE(button->held()) << "cancelled";

    Down(2, on);
    surface->CapturePointer(2);
    EXPECT_FALSE(button->held()) << "capture taken by another element";
    EXPECT_EQ(button->pointer(), -1);
    // Pointer 2 is still down here, captured by the surface. Lifting it ends that press and must
    // not count as another release of the button.
    Up(2, on);

    Down(3, on);
    button->Release(4);
    EXPECT_TRUE(button->held()) << "a release for another pointer does nothing";
    button->Release(3);
    EXPECT_FALSE(button->held());
    EXPECT_FALSE(button->HasPointerCapture(3));
    // The finger lifts after the button was already released, so this must not raise a second
    // change.
    Up(3, on);

    Down(5, on);
    button->RemoveFromHierarchy();
    EXPECT_FALSE(button->held()) << "gone from the panel";
    EXPECT_EQ(releases, 4);
}

// Set works without any pointer. The first call matches the resting state and the third repeats
// the second, so only one change to held and one back are raised.
TEST_F(HoldButtons, SetRaisesOnlyChanges) {
    auto button = Button();
    int raised = 0;
    button->changed.Add([&](bool) { ++raised; });
    button->Set(false);
    button->Set(true);
    button->Set(true);
    EXPECT_TRUE(button->held());
    EXPECT_TRUE(button->frame().pressed());
    button->Set(false);
    EXPECT_EQ(raised, 2);
}

// The unique points of a shape's triangles.
std::vector<Vec2> Corners(const PaintShape& _shape) {
    std::vector<Vec2> corners;
    for (Vec2 p : _shape.triangles) {
        // Neighbouring triangles repeat the points they share, so a point closer than a thousandth
        // to a kept one is dropped. Six corners filled by four triangles would arrive as twelve
        // points and leave as six.
        if (std::none_of(corners.begin(), corners.end(), [&](Vec2 _q) { return Platform::Distance(p, _q) < 1e-3f; }))
            corners.push_back(p);
    }
    return corners;
}

class Frames : public HudTest::Controls {
protected:
    std::shared_ptr<HudFrame> Make(float _cut, bool _round, float _width, float _height) {
        auto frame = UiKit::Into(std::make_shared<HudFrame>(_cut, _round), root());
        HudTest::Place(*frame, 100.0f, 100.0f, _width, _height);
        Frame();
        return frame;
    }
};

TEST_F(Frames, AChamferedFrameCutsTwoCornersByTheSmallestOfCutAndThreeTenths) {
    struct Case {
        float width, height, cut;
    };
    // The cut is the smaller of 26 and three tenths of the full shorter side: 100 gives 30, so 26
    // stays; 40 gives 12; 50 gives 15.
    for (const Case& c : {Case{200.0f, 100.0f, 26.0f}, Case{60.0f, 40.0f, 12.0f}, Case{300.0f, 50.0f, 15.0f}}) {
        auto frame = Make(26.0f, false, c.width, c.height);
        const std::vector<PaintShape> shapes = HudTest::Paint(*frame);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].coverage, Platform::Ui::Coverage::NonZero);
        EXPECT_EQ(shapes[0].color, HudFrame::Fill);
        EXPECT_EQ(shapes[1].coverage, Platform::Ui::Coverage::Union);
        EXPECT_EQ(shapes[1].color, HudFrame::Stroke);
        const float x0 = 1.5f, y0 = 1.5f, x1 = c.width - 1.5f, y1 = c.height - 1.5f, k = c.cut;
        // Only the top left and bottom right corners are cut. At 200 x 100 the path runs (27.5,
        // 1.5), (198.5, 1.5), (198.5, 72.5), (172.5, 98.5), (1.5, 98.5), (1.5, 27.5).
        const std::vector<Vec2> expected{{x0 + k, y0}, {x1, y0}, {x1, y1 - k}, {x1 - k, y1}, {x0, y1}, {x0, y0 + k}};
        const std::vector<Vec2> corners = Corners(shapes[0]);
        // With equal counts and every expected corner found below, no stray point can hide in the
        // fill.
        ASSERT_EQ(corners.size(), expected.size()) << c.width << "x" << c.height;
        for (Vec2 corner : expected) {
            EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                    [&](Vec2 _p) { return Platform::Distance(_p, corner) < 1e-3f; }))
                << c.width << "x" << c.height << ": no corner at " << corner.x << ", " << corner.y;
        }
        // The outline is 2.5 wide around the same path.
        float reach = 0.0f;
        for (Vec2 p : shapes[1].triangles) reach = std::max(reach, p.x);
        // Half of the stroke lies outside the path, so at a width of 200 it reaches 198.5 + 1.25 =
        // 199.75 and stays inside the element.
        EXPECT_NEAR(reach, x1 + 1.25f, 1e-3f);
        frame->RemoveFromHierarchy();
    }
}

TEST_F(Frames, ARoundFrameIsACircleTwoInsideTheShorterSide) {
    auto frame = Make(26.0f, true, 120.0f, 90.0f);
    const std::vector<PaintShape> shapes = HudTest::Paint(*frame);
    ASSERT_EQ(shapes.size(), 2u);
    const Vec2 centre{60.0f, 45.0f};
    // The radius is half the shorter side less two: 90 / 2 - 2 = 43. Every fill vertex must lie on
    // the rim, so a fan around a centre vertex would fail here.
    for (Vec2 p : Corners(shapes[0])) EXPECT_NEAR(Platform::Distance(p, centre), 43.0f, 1e-3f);
    const HudTest::Span outline = HudTest::SpanOf(shapes[1], centre, 0.0f);
    EXPECT_NEAR(outline.minRadius, 43.0f - 1.25f, 0.05f);
    EXPECT_NEAR(outline.maxRadius, 43.0f + 1.25f, 0.2f);
}

// Steps through the order of colours: pressed wins over a tint, a tint wins over the resting fill,
// and the outline ignores the tint.
TEST_F(Frames, PressedLightsTheFrameAndATintOnlyReplacesTheRestingFill) {
    auto frame = Make(26.0f, false, 160.0f, 160.0f);
    const std::uint64_t version = frame->repaintVersion();
    frame->setPressed(false);
    EXPECT_EQ(frame->repaintVersion(), version) << "no change, no repaint";
    frame->tint = {0.9f, 0.2f, 0.1f, 0.5f};
    // Paint calls the draw hook directly, so the new tint shows without a repaint being requested.
    std::vector<PaintShape> shapes = HudTest::Paint(*frame);
    EXPECT_EQ(shapes[0].color, frame->tint);
    EXPECT_EQ(shapes[1].color, HudFrame::Stroke);
    frame->setPressed(true);
    EXPECT_GT(frame->repaintVersion(), version);
    shapes = HudTest::Paint(*frame);
    EXPECT_EQ(shapes[0].color, HudFrame::FillOn);
    EXPECT_EQ(shapes[1].color, HudFrame::StrokeOn);
    frame->tint = {0.5f, 0.5f, 0.5f, 0.0f};
    frame->setPressed(false);
    EXPECT_EQ(HudTest::Paint(*frame)[0].color, HudFrame::Fill) << "a transparent tint counts as none";
}

// With the path inset by 1.5 on both sides, a width of 1.9 would put its right edge at 0.4, left
// of its left edge at 1.5. The ample height does not help.
TEST_F(Frames, AFrameNarrowerThanTwoDrawsNothing) {
    auto frame = Make(26.0f, false, 1.9f, 100.0f);
    EXPECT_TRUE(HudTest::Paint(*frame).empty());
}

} // namespace
