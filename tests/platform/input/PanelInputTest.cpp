/*
 * The tests check how PanelInput::Feed turns the state held by Input into pointer events on a UI
 * panel. A scripted event enters Input when a frame runs, the handler on FrameLoop::input then
 * feeds the panel, and the panel raises events on the box, which the fixture logs as short
 * strings. The tests compare that log, so the order of events counts as well as their kind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/PanelInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/ui/Document.h"
#include "platform/ui/Element.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StyleSheet.h"

using namespace Platform;
using Ui::PointerEvent;

namespace {

// A 400 x 300 pixel panel with a 100 x 100 box in its top left corner, fed from scripted input
// in every frame.
class PanelFeed : public testing::Test {
protected:
    PanelFeed() {
        Input::AddSource(source);
        panel.SetScreen({400.0f, 300.0f});
        document.SetPanel(&panel);
        document.root().AddStyleSheet(Ui::StyleSheet::Parse(".box{width:100px;height:100px}", "test"));
        box->AddClass("box");
        document.root().Add(box);
        // Done once the style sheet, the class and the box are in place, so that the box has its
        // size and position before the first event.
        panel.Validate();
        box->pointerDown.Add([this](PointerEvent& _event) { Record("down", _event); });
        box->pointerMove.Add([this](PointerEvent& _event) { Record("move", _event); });
        box->pointerUp.Add([this](PointerEvent& _event) { Record("up", _event); });
        box->pointerCancel.Add([this](PointerEvent& _event) { Record("cancel", _event); });
        box->click.Add([this](PointerEvent& _event) { Record("click", _event); });
        // Logs the whole part of the vertical wheel delta instead of a pointer id.
        box->wheel.Add(
            [this](PointerEvent& _event) { log.push_back("wheel " + std::to_string(int(_event.wheelDelta.y))); });
        // Input comes first in the frame, then the panel takes it.
        FrameLoop::input.Add([this] { PanelInput::Feed(panel); });
    }
    ~PanelFeed() override {
        // The handler captures this fixture and the static FrameLoop::input outlives it, so a
        // frame run later would otherwise feed a destroyed panel.
        FrameLoop::input.Clear();
        Input::RemoveSource(source);
    }

    void Record(const char* _what, const PointerEvent& _event) {
        log.push_back(std::string(_what) + " " + std::to_string(_event.pointerId));
    }

    HeadlessRunner runner;
    ScriptedInput source;
    Ui::Panel panel;
    Ui::Document document;
    std::shared_ptr<Ui::Element> box = std::make_shared<Ui::Element>();
    std::vector<std::string> log;
};

} // namespace

TEST_F(PanelFeed, ATouchReachesTheElementUnderItInTheFrameItArrives) {
    // Input counts y from the bottom and the panel from the top: 300 - 250 = 50, inside the 100 px
    // box.
    source.TouchDown(9, {50.0f, 250.0f}); // 50 px below the top
    runner.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 1"}));
    source.TouchMove(9, {60.0f, 260.0f});
    runner.RunFrame();
    runner.RunFrame(); // still: nothing
    // Down and up both land on the box, so a click follows the up.
    source.TouchUp(9, {60.0f, 260.0f});
    runner.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "move 1", "up 1", "click 1"}));

    log.clear();
    source.TouchDown(10, {50.0f, 250.0f});
    runner.RunFrame();
    // A cancelled touch ends with neither an up nor a click. Its id is 1 again because the earlier
    // touch is over.
    source.TouchCancel(10);
    runner.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "cancel 1"}));

    log.clear();
    // 300 - 50 = 250 from the top, well below the box's lower edge at 100.
    source.TouchDown(11, {50.0f, 50.0f}); // the bottom of the screen, outside the box
    runner.RunFrame();
    EXPECT_TRUE(log.empty());
}

TEST_F(PanelFeed, TheMouseIsPointerZeroAndItsWheelScrollsThePanel) {
    source.MouseMotion({20.0f, 280.0f});
    source.MouseButtonDown(MouseButton::Left);
    source.MouseButtonUp(MouseButton::Left); // a click within one frame
    // The first frame gives the move and the down. The release is put off by one frame, so up and
    // click need the second.
    runner.RunFrame();
    runner.RunFrame();
    // The sign turns over on the way: -2 from the input becomes a wheelDelta.y of 2 in the panel.
    source.MouseWheel({0.0f, -2.0f}); // towards the user: scrolls down
    runner.RunFrame();
    source.MouseButtonDown(MouseButton::Right); // not a pointer press
    runner.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"move 0", "down 0", "up 0", "click 0", "wheel 2"}));
}
