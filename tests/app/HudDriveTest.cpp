/*
 * Plays one long free-roam drive with scripted fingers and checks what each touch does to the
 * session, the car and the camera. The run goes through gas, steering, braking, slow motion,
 * camera drags, pause, respawn and results, for three control schemes at two screen sizes. The
 * steps share one session and lean on each other: the gas finger stays down through the steering
 * part, and every menu must have faded out before the next tap. A step moved or removed therefore
 * changes the starting point of those after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "HudDriveSupport.h"
#include "HudTestSupport.h"
#include "game/core/services/ControlScheme.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/HudPanels.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "game/ui/hud/Speedometer.h"
#include "game/ui/hud/SteeringWheelControl.h"
#include "game/ui/kit/UiKit.h"
#include "game/ui/settings/SettingsPanel.h"
#include "platform/scene/Transform.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Bentfold::Gameplay::SessionState;
using Platform::Vec2;

namespace {

const char* SchemeName(ControlScheme _scheme) {
    switch (_scheme) {
    case ControlScheme::Buttons:
        return "buttons";
    case ControlScheme::Wheel:
        return "wheel";
    case ControlScheme::Tilt:
        return "tilt";
    }
    return "?";
}

// Walks up to the root, because an element keeps its own display value when an ancestor is hidden.
// Fading does not count: an element that is merely transparent is still shown here.
bool Shown(const Platform::Ui::Element& _e) {
    for (const Platform::Ui::Element* e = &_e; e; e = e->parent()) {
        if (e->resolvedStyle().display == Platform::Ui::Display::None) return false;
    }
    return true;
}

using Params = std::tuple<ControlScheme, HudDrive::Size>;

// A free-roam run driven only with fingers on the HUD, in one control scheme.
class HudRun : public HudDrive::Fixture, public ::testing::WithParamInterface<Params> {
protected:
    void SetUp() override {
        HudDrive::Fixture::SetUp();
        Start(std::get<1>(GetParam()));
    }

    // Dereferences the session's car, so it may be called only after StartDrive has waited for
    // one.
    Vehicles::VehicleController& Car() { return *Session()->vehicle(); }
    Gameplay::DriverInput& Touch() { return Session()->driver()->touch; }

    // The gauge shows the car's figures, and its needle is painted where its revolutions say.
    void ExpectGaugeFollowsTheCar() {
        Speedometer& gauge = Hud()->gauge();
        Vehicles::VehicleController& car = Car();
        EXPECT_EQ(gauge.speed().text(), Speedometer::SpeedText(car.speedKmh()));
        EXPECT_EQ(gauge.gear().text(), Speedometer::GearText(car.speedKmh(), car.gear(), gauge.rpm01(),
                                                             car.reversing(), car.engineRunning()));
        const std::vector<Platform::Ui::PaintShape> shapes = HudTest::Paint(gauge);
        // Guards the fixed positions used below: the track is shape 1, the red zone shape 2 and
        // the needle the last one painted. A change in the gauge's paint order breaks these
        // checks.
        ASSERT_GE(shapes.size(), 21u);
        const Platform::Ui::Rect content = gauge.contentRect();
        // The dial's radius is half the shorter side less 6. With a content box of 200 by 200 it
        // is 94, and the needle has to end at 94 - 16 + 2.5 = 80.5.
        const float r = std::min(content.width, content.height) / 2.0f - 6.0f;
        const HudTest::Span needle = HudTest::SpanOf(shapes.back(), content.center(), 90.0f);
        EXPECT_EQ(shapes.back().color, Speedometer::Red);
        // The angle grows linearly with the revolutions: at 0.5 the needle stands halfway along
        // the sweep.
        EXPECT_NEAR(needle.meanAngle, Speedometer::Start + Speedometer::Sweep * gauge.rpm01(), 0.2f);
        EXPECT_NEAR(needle.maxRadius, r - 16.0f + 2.5f, 0.1f);
        const HudTest::Span track = HudTest::SpanOf(shapes[1], content.center(), 90.0f);
        EXPECT_NEAR(track.minAngle, Speedometer::Start, 0.2f);
        EXPECT_NEAR(track.maxAngle, Speedometer::Start + Speedometer::Sweep, 0.2f);
        const HudTest::Span red = HudTest::SpanOf(shapes[2], content.center(), 90.0f);
        EXPECT_NEAR(red.minAngle, Speedometer::RedStart, 0.2f);
    }
};

TEST_P(HudRun, TheFingersDriveAWholeRunThroughTheHud) {
    const ControlScheme scheme = std::get<0>(GetParam());
    const std::string name = std::string("hud-") + SchemeName(scheme);
    StartDrive();
    // Set when the drive is already running, so the HUD has to swap its steering controls while on
    // screen.
    SetScheme(static_cast<int>(scheme));
    HudScreen& hud = *Hud();
    EXPECT_TRUE(Shown(*hud.hud()));
    EXPECT_EQ(Shown(hud.steerButtons()), scheme == ControlScheme::Buttons);
    EXPECT_EQ(Shown(hud.wheel()), scheme == ControlScheme::Wheel);

    // Gas from the pedal: the car pulls away and the gauge follows it.
    const Vec2 gas = CentreOf(hud.hold("gas"));
    // Finger 1 stays on the pedal until the steering part is over, so the car is still moving
    // while it is steered.
    Down(1, gas);
    EXPECT_TRUE(hud.hold("gas").held());
    EXPECT_TRUE(Touch().gas);
    Frames(150);
    const float pulling = Car().speedKmh();
    EXPECT_GT(pulling, 8.0f);
    ExpectGaugeFollowsTheCar();

    // Steering from the scheme's own control.
    switch (scheme) {
    case ControlScheme::Buttons: {
        Down(2, CentreOf(hud.hold("right")));
        Frames(30);
        EXPECT_TRUE(Touch().right);
        EXPECT_FALSE(Touch().wheel.has_value());
        EXPECT_GT(Car().input.steer, 0.3f);
        Shots(name + "-driving");
        Up(2, CentreOf(hud.hold("right")));
        break;
    }
    case ControlScheme::Wheel: {
        const Vec2 centre = CentreOf(hud.wheel());
        // 40 % of the height stays inside the wheel, whose edge is at 50 %. The finger starts at
        // the top and moves to a point 11 degrees above the right-hand side, a clockwise turn of
        // about 79 degrees.
        const float reach = hud.wheel().worldBound().height * 0.4f;
        Down(2, centre + Vec2{0.0f, -reach});
        Move(2, centre + Vec2{reach, -reach * 0.2f});
        Frames(10);
        EXPECT_GT(hud.wheel().value(), 0.3f);
        ASSERT_TRUE(Touch().wheel.has_value());
        // The wheel's value must reach the driver's input unchanged; the car's own steering,
        // checked next, may lag behind it.
        EXPECT_FLOAT_EQ(*Touch().wheel, hud.wheel().value());
        EXPECT_GT(Car().input.steer, 0.3f);
        Shots(name + "-driving");
        Up(2, centre);
        break;
    }
    case ControlScheme::Tilt:
        EXPECT_FALSE(Touch().wheel.has_value());
        // A vector of length one (0.36 + 0.64), which is a tilt of about 37 degrees to the side.
        // The device is laid flat again below, or the car would go on turning through the braking
        // part.
        fingers.Acceleration({0.6f, 0.0f, -0.8f});
        Frames(10);
        EXPECT_GT(Car().input.steer, 0.2f);
        Shots(name + "-driving");
        fingers.Acceleration({0.0f, 0.0f, -1.0f});
        break;
    }

    // Brake from the other pedal.
    Up(1, gas);
    EXPECT_FALSE(Touch().gas);
    // Read after the gas is released, so that the loss of speed over the next 60 frames, one
    // second, is measured from a coasting car.
    const float before = Car().speedKmh();
    const Vec2 brake = CentreOf(hud.hold("brake"));
    Down(1, brake);
    EXPECT_TRUE(Touch().brake);
    Frames(60);
    EXPECT_LT(Car().speedKmh(), before - 3.0f);
    ExpectGaugeFollowsTheCar();
    Up(1, brake);

    // Slow motion: the button opens the slider at half speed; a drag to the end snaps to full
    // speed, and lifting the finger closes it.
    SlowMotionControl& slow = hud.slowMotion();
    Tap(slow.button());
    EXPECT_TRUE(slow.isOpen());
    EXPECT_FLOAT_EQ(Session()->slowMotion(), SlowMotionControl::DefaultScale);
    Frames(20);
    const Platform::Ui::Rect track = slow.track().worldBound();
    Down(3, {track.x + track.width * 0.5f, track.center().y});
    // 98.5 % of the track is 1.5 % short of its end, near enough to snap.
    Move(3, {track.x + track.width * 0.985f, track.center().y});
    Up(3, {track.x + track.width * 0.985f, track.center().y});
    EXPECT_FLOAT_EQ(Session()->slowMotion(), 1.0f) << "within 3 % of the end snaps to it";
    EXPECT_FALSE(slow.isOpen());
    // Opened and left alone, it closes by itself.
    Tap(slow.button());
    EXPECT_TRUE(slow.isOpen());
    // Turns milliseconds into frames, with 6 to spare: a delay of 3000 ms would give 186.
    Frames(static_cast<int>(SlowMotionControl::AutoCloseMs * 60 / 1000) + 6);
    EXPECT_FALSE(slow.isOpen());
    // Nobody moved the slider this time, so full speed is set by hand; the frame counts below
    // assume it.
    Session()->SetSlowMotion(1.0f);

    // The empty screen: one finger orbits, two pinch; a third is ignored and lifting the first
    // hands the drag to the second.
    Gameplay::VehicleCamera& camera = *Session()->vehicleCamera();
    const Vec2 sky{panel().size().x * 0.5f, panel().size().y * 0.3f};
    Down(4, sky);
    // The HUD's own id for the pointer, which need not equal the finger number; it is only
    // compared with later values and with -1, which means no drag.
    const int first = hud.dragPointer();
    EXPECT_NE(first, -1);
    const float yaw = camera.orbitYaw();
    Move(4, sky + Vec2{80.0f, 0.0f});
    // A quarter of a degree for each panel unit: 80 units turn the camera by 20.
    EXPECT_NEAR(camera.orbitYaw() - yaw, 80.0f * 0.25f, 2.0f);
    const float zoom = camera.zoom();
    Down(5, sky + Vec2{200.0f, 0.0f});
    // Finger 4 is at +80, so the gap between the two grows from 120 to 380 units.
    Move(5, sky + Vec2{460.0f, 0.0f});
    EXPECT_LT(camera.zoom(), zoom) << "fingers apart zoom in";
    Down(6, sky + Vec2{-300.0f, 100.0f});
    Up(4, sky + Vec2{80.0f, 0.0f});
    EXPECT_NE(hud.dragPointer(), first);
    EXPECT_NE(hud.dragPointer(), -1);
    // Read after the handover, so the next check sees the second finger's movement alone. Its 10
    // units must give 2.5; measured from the lifted finger's last place at +80 they would give
    // 97.5.
    const float handed = camera.orbitYaw();
    Frame();
    Move(5, sky + Vec2{470.0f, 0.0f});
    EXPECT_NEAR(camera.orbitYaw() - handed, 10.0f * 0.25f, 1.0f) << "no jump when the drag changes hands";
    Up(5, sky + Vec2{470.0f, 0.0f});
    Up(6, sky + Vec2{-300.0f, 100.0f});
    EXPECT_EQ(hud.dragPointer(), -1);

    // Pause: a pedal held through it is let go, the menu opens; settings open above it.
    Down(1, gas);
    EXPECT_TRUE(Touch().gas);
    // The pause button is the first child of the top left row.
    Tap(*hud.topLeft().hierarchyChildren().front());
    EXPECT_EQ(Session()->state(), SessionState::Paused);
    EXPECT_FALSE(Touch().gas);
    EXPECT_FALSE(Shown(*hud.hud()));
    EXPECT_TRUE(hud.panels().pause().isOpen());
    // The finger was still down while the pause cleared the gas; it is lifted here so that it can
    // press again later.
    Up(1, gas);
    Shots(name + "-pause");
    Tap(*ButtonOf(hud.panels().pause().window(), "pause.settings"));
    EXPECT_TRUE(hud.settings().isOpen());
    EXPECT_TRUE(hud.panels().pause().isOpen());
    hud.settings().Close();
    Frames(20);
    Tap(*ButtonOf(hud.panels().pause().window(), "pause.resume"));
    EXPECT_EQ(Session()->state(), SessionState::Driving);
    EXPECT_FALSE(hud.panels().pause().isOpen());
    Frames(16); // the menu fades out

    // Respawn from the pause menu puts the car back at the spawn.
    Tap(*hud.topLeft().hierarchyChildren().front());
    Frames(16);
    int spawned = 0;
    // The handler holds a reference to the local counter, so it is removed as soon as the respawn
    // is over.
    const auto token = Session()->vehicleSpawned.Add([&spawned](Vehicles::VehicleController*) { ++spawned; });
    ASSERT_TRUE(hud.panels().pause().isOpen());
    Tap(*ButtonOf(hud.panels().pause().window(), "pause.respawn"));
    EXPECT_FALSE(hud.panels().pause().isOpen());
    // Asks for exactly one spawn: a second one would keep the condition false until the 300 frames
    // run out and fail the test.
    ASSERT_TRUE(RunUntil([&spawned] { return spawned == 1 && !Session()->busy(); }, 300)) << spawned;
    Session()->vehicleSpawned.Remove(token);
    Frames(16);
    EXPECT_EQ(Session()->state(), SessionState::Driving);
    EXPECT_LT(Platform::Distance(Car().transform().position(), Session()->spawnPosition()), 3.0f);

    // Finish: the results count up to the run's total.
    Tap(*hud.topLeft().hierarchyChildren().front());
    Frames(16);
    Tap(*ButtonOf(hud.panels().pause().window(), "pause.finish"));
    EXPECT_EQ(Session()->state(), SessionState::Results);
    EXPECT_TRUE(hud.panels().results().isOpen());
    EXPECT_EQ(hud.panels().resultRows().hierarchyChildren().size(), 4u);
    // One coin each 25 ms: a longer run counts for longer.
    const std::string total = "+" + UiKit::FormatCoins(Session()->lastResult().total);
    // The text is compared whole, so the count has to stop on the exact total, formatted as the
    // HUD formats coins.
    EXPECT_TRUE(RunUntil([&] { return hud.panels().resultTotal().text() == total; }, 600))
        << hud.panels().resultTotal().text() << " of " << total;
    Shots(name + "-results");
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, HudRun,
    ::testing::Combine(::testing::Values(ControlScheme::Buttons, ControlScheme::Wheel, ControlScheme::Tilt),
                       ::testing::Values(HudDrive::Size{2400, 1080}, HudDrive::Size{1280, 720})),
    [](const ::testing::TestParamInfo<Params>& _info) {
        // Joined by an underscore, since googletest allows only letters, digits and underscores in
        // these names: "wheel_1280x720".
        return std::string(SchemeName(std::get<0>(_info.param))) + "_" + HudDrive::SizeName(std::get<1>(_info.param));
    });

} // namespace
