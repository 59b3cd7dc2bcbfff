#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "game/ui/hud/SteeringWheelControl.h"
#include "game/ui/hud/VirtualStick.h"

using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Element;

namespace {

using TouchControls = HudTest::Controls;

// The HUD's camera surface lies under every control: a finger that a control takes must not also
// turn the camera, and a finger on a painted or layout part must reach it.
TEST_F(TouchControls, APressTakenByAControlNeverReachesTheSurfaceBelow) {
    auto surface = UiKit::Into(UiKit::Box({}), root());
    HudTest::Place(*surface, 0.0f, 0.0f, 2400.0f, 1080.0f);
    int presses = 0;
    surface->pointerDown.Add([&](Platform::Ui::PointerEvent&) { ++presses; });

    float scale = 1.0f;
    auto slow = UiKit::Into(std::make_shared<SlowMotionControl>(
                                "", [&] { return scale; }, [&](float _v) { scale = _v; }),
                            *surface);
    HudTest::Place(*slow, 100.0f, 100.0f, 700.0f, 120.0f);
    slow->Open();
    struct Target {
        const char* name;
        Element* element;
        std::function<int()> pointer;
    };
    auto hold = UiKit::Into(std::make_shared<HoldButton>("", Classes{}), *surface);
    HudTest::Place(*hold, 100.0f, 400.0f, 130.0f, 130.0f);
    auto wheel = UiKit::Into(std::make_shared<SteeringWheelControl>(), *surface);
    HudTest::Place(*wheel, 400.0f, 400.0f, 300.0f, 300.0f);
    auto stick = UiKit::Into(std::make_shared<VirtualStick>(), *surface);
    HudTest::Place(*stick, 800.0f, 400.0f, 280.0f, 280.0f);
    Frame();
    const std::vector<Target> targets{
        {"hold button", hold.get(), [&] { return hold->pointer(); }},
        {"slow-motion slider", &slow->slider(), [&] { return slow->pointer(); }},
        {"steering wheel", wheel.get(), [&] { return wheel->pointer(); }},
        {"stick", stick.get(), [&] { return stick->pointer(); }},
    };
    int pointer = 1;
    for (const Target& target : targets) {
        const Vec2 at = CentreOf(*target.element);
        Down(pointer, at);
        EXPECT_EQ(target.pointer(), pointer) << target.name;
        EXPECT_EQ(presses, 0) << target.name;
        Up(pointer, at);
        EXPECT_EQ(target.pointer(), -1) << target.name;
        ++pointer;
    }
    // The slow-motion control itself is only a layout box: beside its parts the touch goes through.
    Down(pointer, {slow->worldBound().xMax() - 20.0f, slow->worldBound().center().y});
    EXPECT_EQ(presses, 1);
}

} // namespace
