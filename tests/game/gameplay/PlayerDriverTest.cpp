/*
 * Feeds touch, keyboard, gamepad and accelerometer input to a player driver and checks what
 * arrives in the car's input after a frame. A table of cases fixes which source wins when several
 * are used at once; it runs on a single driver and car, so every case has to bring the controls
 * back to rest. Bucket values are caught by a callback put in place of the normal route, which the
 * last test restores to reach a real bucket part. The other tests cover the steer buttons' ramp
 * over time, real driving, and the accelerometer's on and off state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DrivingRig.h"
#include "game/core/services/ControlScheme.h"
#include "game/gameplay/driver/BucketInput.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"

using Bentfold::ControlScheme;
using Bentfold::Gameplay::BucketInput;
using Bentfold::Gameplay::DriverInput;
using Bentfold::Gameplay::PlayerDriver;
using Bentfold::Vehicles::VehicleController;
using Platform::Key;

namespace {

class PlayerDriverTest : public GameplayTest::DrivingRig {
protected:
    // Both pointers only refer to objects living in the scene; the fixture doesn't own them.
    PlayerDriver* driver = nullptr;
    VehicleController* car = nullptr;
    // What the driver wrote into the car's bucket, in order.
    std::vector<float> bucket;

    void SetUp() override {
        DrivingRig::SetUp();
        // Replaces the route to the car's bucket with a recorder. It captures the fixture, so it
        // sees the car assigned a few lines later, and it must be removed before the fixture goes
        // away.
        BucketInput::Use([this](VehicleController& _car, float _value) {
            EXPECT_EQ(&_car, car);
            bucket.push_back(_value);
        });
        car = &Spawn({0.0f, 0.02f, -250.0f});
        driver = &Platform::GameObject::Create("Driver").AddComponent<PlayerDriver>();
        driver->vehicle = car;
    }

    void TearDown() override {
        // Taken out first, because the callback would otherwise outlive the fixture it points to.
        BucketInput::Use(nullptr);
        DrivingRig::TearDown();
    }

    void Frame() { runner.RunFrame(); }
};

// One row of the table: the fields down to tiltX are what is fed in, the last four are what the
// car must receive.
struct InputCase {
    const char* name;
    std::optional<ControlScheme> scheme; // none: no settings service
    // Written to the settings only when a scheme is given. Rows without one expect the same
    // steering as sensitivity 1.
    float sensitivity = 1.0f;
    DriverInput touch;
    std::vector<Key> keys;
    // None means that no pad is connected, which differs from a connected pad at rest.
    std::optional<Platform::Gamepad> pad;
    std::optional<float> tiltX; // none: the device has no accelerometer
    // Runs from -1, full brake, to 1, full gas.
    float throttle = 0.0f;
    float steer = 0.0f;
    bool handbrake = false;
    float bucket = 0.0f;
};

// An empty wheel means that no finger is on it, which is not the same as a wheel held at 0. Under
// the wheel scheme an empty one gives no steering, even with a steer button down.
DriverInput Touch(bool _gas, bool _brake, bool _left, bool _right, bool _handbrake = false,
                  std::optional<float> _wheel = std::nullopt, float _bucket = 0.0f) {
    DriverInput touch;
    touch.gas = _gas;
    touch.brake = _brake;
    touch.left = _left;
    touch.right = _right;
    touch.handbrake = _handbrake;
    touch.wheel = _wheel;
    touch.bucket = _bucket;
    return touch;
}

// Sets only the axes the driver is tested on. Throttle is the right trigger minus the left, so
// Pad(0.7, 0) gives -0.7.
Platform::Gamepad Pad(float _lt, float _rt, float _stickX = 0.0f, float _rightY = 0.0f, bool _south = false) {
    Platform::Gamepad pad;
    pad.leftTrigger = _lt;
    pad.rightTrigger = _rt;
    pad.leftStick = {_stickX, 0.0f};
    pad.rightStick = {0.0f, _rightY};
    pad.buttonSouth = _south;
    return pad;
}

// One frame of the steer buttons moves the steering by sensitivity x 3.5 x 0.01.
const DriverInput None;
// clang-format off
const std::vector<InputCase> Cases = {
    {"nothing held", {}, 1, None, {}, {}, {}, 0, 0, false, 0},
    {"gas button", {}, 1, Touch(true, false, false, false), {}, {}, {}, 1, 0, false, 0},
    {"brake button", {}, 1, Touch(false, true, false, false), {}, {}, {}, -1, 0, false, 0},
    {"gas and brake cancel", {}, 1, Touch(true, true, false, false), {}, {}, {}, 0, 0, false, 0},
    {"handbrake button", {}, 1, Touch(false, false, false, false, true), {}, {}, {}, 0, 0, true, 0},
    {"bucket lever", {}, 1, Touch(false, false, false, false, false, {}, 0.6f), {}, {}, {}, 0, 0, false, 0.6f},
    {"right button, one frame", {}, 1, Touch(false, false, false, true), {}, {}, {}, 0, 0.035f, false, 0},
    {"left button, one frame", ControlScheme::Buttons, 1, Touch(false, false, true, false), {}, {}, {}, 0, -0.035f,
     false, 0},
    {"both buttons cancel", {}, 1, Touch(false, false, true, true), {}, {}, {}, 0, 0, false, 0},
    {"right button at sensitivity 2", ControlScheme::Buttons, 2, Touch(false, false, false, true), {}, {}, {}, 0,
     0.07f, false, 0},
    {"wheel scheme takes the wheel", ControlScheme::Wheel, 1, Touch(false, false, true, false, false, 0.4f), {}, {},
     {}, 0, 0.4f, false, 0},
    {"wheel scheme without the wheel", ControlScheme::Wheel, 1, Touch(false, false, false, true), {}, {}, {}, 0, 0,
     false, 0},
    {"tilt of 0.45 g is full lock", ControlScheme::Tilt, 1, None, {}, {}, 0.45f, 0, 1, false, 0},
    {"tilt beyond 0.45 g is clamped", ControlScheme::Tilt, 1, None, {}, {}, -0.9f, 0, -1, false, 0},
    {"tilt of 0.225 g is half lock", ControlScheme::Tilt, 1, None, {}, {}, 0.225f, 0, 0.5f, false, 0},
    {"tilt at sensitivity 2", ControlScheme::Tilt, 2, None, {}, {}, 0.1125f, 0, 0.5f, false, 0},
    {"tilt without an accelerometer", ControlScheme::Tilt, 1, Touch(false, false, false, true), {}, {}, {}, 0, 0,
     false, 0},
    {"buttons scheme ignores tilt", ControlScheme::Buttons, 1, None, {}, {}, 0.45f, 0, 0, false, 0},
    {"W", {}, 1, None, {Key::W}, {}, {}, 1, 0, false, 0},
    {"up arrow over the brake button", {}, 1, Touch(false, true, false, false), {Key::UpArrow}, {}, {}, 1, 0, false,
     0},
    {"S", {}, 1, None, {Key::S}, {}, {}, -1, 0, false, 0},
    {"W and S: S wins", {}, 1, None, {Key::W, Key::S}, {}, {}, -1, 0, false, 0},
    {"down arrow", {}, 1, None, {Key::DownArrow}, {}, {}, -1, 0, false, 0},
    {"A", {}, 1, Touch(false, false, false, true), {Key::A}, {}, {}, 0, -1, false, 0},
    {"left arrow over the wheel", ControlScheme::Wheel, 1, Touch(false, false, false, false, false, 0.3f),
     {Key::LeftArrow}, {}, {}, 0, -1, false, 0},
    {"D", {}, 1, None, {Key::D}, {}, {}, 0, 1, false, 0},
    {"A and D: D wins", {}, 1, None, {Key::A, Key::D}, {}, {}, 0, 1, false, 0},
    {"right arrow over tilt", ControlScheme::Tilt, 1, None, {Key::RightArrow}, {}, -0.45f, 0, 1, false, 0},
    {"space", {}, 1, None, {Key::Space}, {}, {}, 0, 0, true, 0},
    {"R", {}, 1, Touch(false, false, false, false, false, {}, -0.5f), {Key::R}, {}, {}, 0, 0, false, 1},
    {"F", {}, 1, None, {Key::F}, {}, {}, 0, 0, false, -1},
    {"R and F: F wins", {}, 1, None, {Key::R, Key::F}, {}, {}, 0, 0, false, -1},
    {"right trigger", {}, 1, None, {}, Pad(0, 1), {}, 1, 0, false, 0},
    {"left trigger over W", {}, 1, None, {Key::W}, Pad(0.7f, 0), {}, -0.7f, 0, false, 0},
    {"trigger difference 0.05 keeps the gas button", {}, 1, Touch(true, false, false, false), {}, Pad(0.5f, 0.55f),
     {}, 1, 0, false, 0},
    {"trigger difference 0.05 keeps S", {}, 1, None, {Key::S}, Pad(0.55f, 0.5f), {}, -1, 0, false, 0},
    {"stick over D", {}, 1, None, {Key::D}, Pad(0, 0, -0.5f), {}, 0, -0.5f, false, 0},
    {"stick within 0.1 keeps the wheel", ControlScheme::Wheel, 1, Touch(false, false, false, false, false, 0.3f), {},
     Pad(0, 0, 0.08f), {}, 0, 0.3f, false, 0},
    {"south button", {}, 1, None, {}, Pad(0, 0, 0, 0, true), {}, 0, 0, true, 0},
    {"right stick over F", {}, 1, None, {Key::F}, Pad(0, 0, 0, 0.5f), {}, 0, 0, false, 0.5f},
    {"right stick within 0.2 keeps the lever", {}, 1, Touch(false, false, false, false, false, {}, 0.6f), {},
     Pad(0, 0, 0, 0.15f), {}, 0, 0, false, 0.6f},
};
// clang-format on

} // namespace

// Each row sets up every source, runs one frame, compares, and lets go. The expected values show
// the order of precedence: keys replace touch and tilt, and the pad replaces keys once it is moved
// far enough. With W held and a left trigger of 0.7 the throttle is -0.7, while a trigger
// difference of 0.05 leaves the gas button's 1 in place.
TEST_F(PlayerDriverTest, EveryInputKindMovesTheCarsInputAsTheControlsSay) {
    for (const InputCase& c : Cases) {
        SCOPED_TRACE(c.name);
        if (c.scheme) {
            Settings().controls = static_cast<int32_t>(*c.scheme);
            Settings().steeringSensitivity = c.sensitivity;
        } else {
            // Rows with and without settings are mixed in the table, so Settings() has to work
            // again after this for a later row.
            Bentfold::GameServices::Clear();
        }
        driver->touch = c.touch;
        for (Key key : c.keys) input.KeyDown(key);
        if (c.pad) {
            input.GamepadState(1, *c.pad);
        } else {
            // Without this a pad from an earlier row would stay connected and override the row's
            // keys and touch.
            input.GamepadRemoved(1);
        }
        input.accelerometerPresent = c.tiltX.has_value();
        // Only the sideways part steers: 0.45 is full lock, so 0.225 gives 0.5 at sensitivity 1.
        if (c.tiltX) input.Acceleration({*c.tiltX, 0.0f, -0.9f});
        // Set against the expected result, so that the false checked below must come from the
        // driver.
        car->input.directThrottle = true;
        // Drops what the resting frames of the row before have written.
        bucket.clear();
        // Exactly one frame, because the steer button rows expect a single step of the ramp.
        Frame();

        EXPECT_FLOAT_EQ(car->input.throttle, c.throttle);
        EXPECT_NEAR(car->input.steer, c.steer, 1e-6f);
        EXPECT_EQ(car->input.handbrake, c.handbrake);
        EXPECT_FALSE(car->input.directThrottle);
        // One write per frame, even when the lever is at rest. It is an ASSERT because back() on
        // an empty vector is undefined.
        ASSERT_EQ(bucket.size(), 1u);
        EXPECT_FLOAT_EQ(bucket.back(), c.bucket);

        // Everything let go; the steer buttons' ramp comes back to rest.
        for (Key key : c.keys) input.KeyUp(key);
        driver->touch.Clear();
        // The largest ramp in the table is 0.07, at sensitivity 2, so two frames are enough even
        // at 0.035 a frame.
        Frame();
        Frame();
        // Stops the whole test, since steering left over here would add to the steering of the
        // following rows.
        ASSERT_EQ(driver->buttonSteer(), 0.0f);
    }
}

TEST_F(PlayerDriverTest, TheSteerButtonsRampOnScaledTimeAndComeToRestAtStraightAhead) {
    driver->touch.right = true;
    // Each frame adds 0.035, so the tenth ends at 0.35.
    for (int frame = 1; frame <= 10; ++frame) {
        Frame();
        EXPECT_NEAR(driver->buttonSteer(), 0.035f * static_cast<float>(frame), 1e-5f) << frame;
    }
    // Paused: the steering stands still, whatever is held.
    Platform::Time::setTimeScale(0.0f);
    driver->touch.right = false;
    driver->touch.left = true;
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_NEAR(driver->buttonSteer(), 0.35f, 1e-5f);
    EXPECT_NEAR(car->input.steer, 0.35f, 1e-5f);
    // The time scale is global, so it has to be put back before the ramp can move again.
    Platform::Time::setTimeScale(1.0f);

    driver->touch.left = false;
    Frame();
    // One frame of return: 0.35 - 0.035 = 0.315.
    EXPECT_NEAR(driver->buttonSteer(), 0.315f, 1e-5f);
    // Full lock is reached and held.
    driver->touch.right = true;
    // From 0.315 full lock takes 20 frames; the other 20 show that the value stays at 1.
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_EQ(driver->buttonSteer(), 1.0f);
    // Let go: 0.035 a frame back, and from under 0.05 straight to 0.
    driver->touch.right = false;
    std::vector<float> steps;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        steps.push_back(driver->buttonSteer());
    }
    // Index 26 is the 27th frame: 1 - 27 x 0.035 = 0.055, still above the limit of 0.05 and so not
    // yet snapped to 0.
    EXPECT_NEAR(steps[26], 0.055f, 1e-4f);
    EXPECT_EQ(steps[27], 0.0f) << "1 - 28 x 0.035 = 0.02 is under 0.05 with the button let go";
}

// Goes through the whole chain from key to moving car, so it uses loose lower bounds instead of
// exact values.
TEST_F(PlayerDriverTest, TheKeyboardDrivesAndSteersTheFirstCar) {
    const Platform::Vec3 start = car->transform().position();
    input.KeyDown(Key::W);
    Seconds(2.0);
    EXPECT_GT(car->forwardSpeed(), 2.0f);
    // The car is spawned facing along +z, so driving forward makes z grow.
    EXPECT_GT(car->transform().position().z - start.z, 2.0f);
    // W stays down, so the car is still under power while it steers.
    input.KeyDown(Key::D);
    Seconds(0.5);
    EXPECT_GT(car->steering(), 0.3f) << "right is a positive steering angle";
    // Handed no car, the driver leaves the last one alone.
    driver->vehicle = nullptr;
    // Cleared by hand while W and D are still held. A driver that went on writing to its old car
    // would bring throttle and steering back, and the zeros below would fail.
    car->input = {};
    Seconds(0.1);
    EXPECT_EQ(car->input.throttle, 0.0f);
    EXPECT_EQ(car->input.steer, 0.0f);
}

TEST_F(PlayerDriverTest, TheAccelerometerIsOnWhileTheDriverIsEnabled) {
    input.accelerometerPresent = true;
    // Already on, because the set-up has created an enabled driver.
    EXPECT_TRUE(input.accelerometerEnabled());
    driver->setEnabled(false);
    EXPECT_FALSE(input.accelerometerEnabled());
    driver->setEnabled(true);
    EXPECT_TRUE(input.accelerometerEnabled());
}

TEST_F(PlayerDriverTest, TheBucketLeverReachesTheCarsTippingPart) {
    // Removes the recorder so that lever values go to the car's own bucket part again.
    BucketInput::Use(nullptr);
    Frame(); // a car without a bucket takes nothing
    // Added after the driver has already run a frame with this car, so a part that appears later
    // must still be found.
    auto& part = car->gameObject().AddComponent<Bentfold::Vehicles::VehicleBucket>();
    driver->touch.bucket = -0.5f;
    Frame();
    EXPECT_EQ(part.input, -0.5f);
}
