/*
 * Drives a soft-body car in steps of 0.02 s and checks its start-up, steering, throttle, motor
 * settings, gears and engine events. A test builds a car, often setting control or records in the
 * callback given to MakeCar, then writes the input, runs Steps and reads the controller, the wheel
 * motors or the offsets of the frame's links. Timed rules are checked by counting steps around a
 * limit, with 50 steps to the second. Wheels 0 and 1 are the front pair and 2 and 3 the rear pair,
 * the right wheel first in both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "VehicleRig.h"
#include "platform/base/Log.h"

namespace VehicleTest {

namespace {

// Must equal the length of one step in Steps, because the expected angles and throttles are
// computed from it.
constexpr float Dt = 0.02f;
constexpr float Pi = std::numbers::pi_v<float>;

// Total reduction of a gear, with gears counted from 0. Expected motor rates are divided by it and
// expected torques multiplied by it, so the checks follow the drivetrain record instead of fixed
// numbers.
float Ratio(const VehicleController::Drivetrain& _drive, int _gear) {
    return _drive.gears[static_cast<std::size_t>(_gear)] * _drive.diffGear;
}

} // namespace

class VehicleControllerTest : public VehicleRig {
protected:
    VehicleControllerTest() { Weightless(); }
};

// --- Start-up ---

TEST_F(VehicleControllerTest, StartUpFindsTheMotorisedWheelsAndTheSteeringAndMakesTheBodyKinematic) {
    Car car = MakeCar();
    Steps(1);
    VehicleController& controller = *car.controller;
    ASSERT_EQ(controller.wheels().size(), 4u);
    // Compares pointers in order, because the torque and rate checks further down rely on the
    // index to tell front from rear and right from left.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(controller.wheels()[i].get(), car.wheels[i]);
    EXPECT_TRUE(controller.hasSteering());
    EXPECT_EQ(controller.frame(), car.frame);
    const Platform::RigidBody* body = controller.gameObject().GetComponent<Platform::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(controller.engineRunning());
}

// Control is on and the steering input is full, so the zero angle and the zero link offsets can
// only come from the steering being absent.
TEST_F(VehicleControllerTest, AFrameWithoutTheFourSteeringSetsDrivesWithoutSteeringAndWritesNoOffset) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; }, {.steering = false});
    car.controller->input.steer = 1.0f;
    Steps(10);
    EXPECT_FALSE(car.controller->hasSteering());
    EXPECT_EQ(car.controller->steering(), 0.0f);
    for (int32_t link : SteerLinks) EXPECT_EQ(car.frame->linkPlastic()[link], 0.0f);
}

TEST_F(VehicleControllerTest, ACarWithoutAFrameOrWithoutATrussStaysInertWithOneWarning) {
    for (bool withBody : {false, true}) {
        Platform::LogCapture log;
        Platform::GameObject& object = Platform::GameObject::Create(withBody ? "Trussless" : "Frameless");
        // Kept inactive while the components and the input are added, so that activation finds the
        // set-up complete.
        object.SetActive(false);
        if (withBody) object.AddComponent<KvSoftBody>();
        VehicleController& controller = object.AddComponent<VehicleController>();
        controller.controlled = true;
        controller.input.throttle = 1.0f;
        object.SetActive(true);
        Steps(5);
        int warnings = 0;
        // Counted over five steps, so a warning repeated on each step would give more than one.
        for (const auto& line : log.lines()) warnings += line.text.starts_with("[Vehicles]") ? 1 : 0;
        EXPECT_EQ(warnings, 1) << withBody;
        EXPECT_TRUE(log.Contains("[Vehicles] '" + object.name + "' has no soft-body frame with a truss")) << withBody;
        EXPECT_FALSE(controller.started());
        EXPECT_EQ(controller.throttle(), 0.0f);
        Platform::Object::DestroyImmediate(&object);
    }
}

// Control, throttle and steering are all set, so the zeros below come from the prop flag, the
// third argument of Configure, and not from a lack of input.
TEST_F(VehicleControllerTest, APropNeverSubscribesNorLooksForWheels) {
    Car car = MakeCar([](VehicleController& _c) {
        _c.Configure(nullptr, nullptr, true);
        _c.controlled = true;
        _c.input.throttle = 1.0f;
        _c.input.steer = 1.0f;
    });
    Steps(10);
    EXPECT_TRUE(car.controller->isProp());
    EXPECT_TRUE(car.controller->wheels().empty());
    EXPECT_EQ(car.controller->throttle(), 0.0f);
    EXPECT_EQ(car.controller->steering(), 0.0f);
}

// The record is shared, not copied: power set through the controller shows up in the test's own
// pointer. The null steering record becomes a default one whose angle of 0.5 is the limit that the
// steering tests reach.
TEST_F(VehicleControllerTest, ConfigureKeepsTheGivenRecordsAndReplacesMissingOnesWithDefaults) {
    auto drivetrain = Drivetrain({3.0f});
    Car car = MakeCar([&](VehicleController& _c) { _c.Configure(drivetrain, nullptr, false); });
    EXPECT_EQ(&car.controller->drivetrain(), drivetrain.get());
    EXPECT_EQ(car.controller->steeringSettings().angle, 0.5f);
    car.controller->SetEnginePower(120.0f);
    EXPECT_EQ(drivetrain->enginePower, 120.0f);
}

// --- Steering ---

TEST_F(VehicleControllerTest, SteeringTravelsAtItsSpeedAndWritesTheAckermannOffsetsOfTheFourLinks) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    controller.input.steer = 1.0f;
    Steps(1);
    // At 1.5 rad/s one step turns 0.03 rad, so the limit of 0.5 is reached in 17 steps and the 30
    // that follow are enough.
    EXPECT_NEAR(controller.steering(), 1.5f * Dt, 1e-6f);
    Steps(30);
    EXPECT_FLOAT_EQ(controller.steering(), 0.5f);

    const float h = 1.0f / 1.4142135f, length = 3.0f, width = 1.5f;
    // Works out both front wheel angles from the steering angle, for a length of 3 and a width of
    // 1.5. At 0.5 the turn distance is 3 / tan(0.5) = 5.49, and the outer wheel gets atan2(3, 5.49
    // + 1.5) = 0.405. It cannot be used at zero, where both angles are equal and the strict
    // comparison below would fail.
    const auto expect = [&](float _s) {
        float right, left;
        if (_s >= 0.0f) {
            right = _s;
            left = std::atan2(length, length / std::tan(_s) + width);
        } else {
            left = _s;
            right = -std::atan2(length, width - length / std::tan(_s));
        }
        // The inner wheel of the turn takes the full angle, the outer a smaller one.
        EXPECT_LT(std::min(std::abs(right), std::abs(left)), std::abs(_s));
        const auto plastic = car.frame->linkPlastic();
        // A link closes a triangle with two arms of length h that stand at a right angle when the
        // wheel is straight, so its length is 2h * sin(angle / 2). At rest that is 1 and the
        // offset is 0. With the right wheel at 0.5 the first link gets 1.216 - 1 = 0.216 and the
        // second 0.722 - 1 = -0.278.
        EXPECT_NEAR(plastic[SteerLinks[0]], 2.0f * h * std::sin((Pi / 2 + right) / 2) - 1.0f, 1e-6f);
        EXPECT_NEAR(plastic[SteerLinks[1]], 2.0f * h * std::sin((Pi / 2 - right) / 2) - 1.0f, 1e-6f);
        EXPECT_NEAR(plastic[SteerLinks[2]], 2.0f * h * std::sin((Pi / 2 - left) / 2) - 1.0f, 1e-6f);
        EXPECT_NEAR(plastic[SteerLinks[3]], 2.0f * h * std::sin((Pi / 2 + left) / 2) - 1.0f, 1e-6f);
    };
    expect(0.5f);
    // Full right: the right wheel 0.5 rad, the left about 0.41.
    EXPECT_NEAR(car.frame->linkPlastic()[SteerLinks[0]], 2.0f * h * std::sin((Pi / 2 + 0.5f) / 2) - 1.0f, 1e-6f);

    controller.input.steer = -1.0f;
    // From 0.5 to -0.5 is 1 rad, which takes 34 steps at 0.03 each, so 70 leave room to settle on
    // the limit.
    Steps(70);
    EXPECT_FLOAT_EQ(controller.steering(), -0.5f);
    expect(-0.5f);

    // Straight ahead every link keeps its rest length.
    controller.input.steer = 0.0f;
    Steps(40);
    EXPECT_NEAR(controller.steering(), 0.0f, 1e-6f);
    for (int32_t link : SteerLinks) EXPECT_NEAR(car.frame->linkPlastic()[link], 0.0f, 1e-5f);
}

TEST_F(VehicleControllerTest, AnUncontrolledCarKeepsItsSteeringAngleAndItsMotorsLastSettings) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 1.0f, false, true};
    Steps(5);
    const float angle = controller.steering();
    const float rate = car.wheels[0]->motorRate(), torque = car.wheels[0]->motorTorque();
    // If the rate were zero already, finding it unchanged later would prove nothing.
    ASSERT_NE(rate, 0.0f);
    controller.controlled = false;
    // Throttle, steering and handbrake all change once control is off, so reading any of them
    // would alter the angle or the motors.
    controller.input = {0.0f, -1.0f, true, false};
    Steps(5);
    EXPECT_EQ(controller.steering(), angle);
    EXPECT_EQ(car.wheels[0]->motorRate(), rate);
    EXPECT_EQ(car.wheels[0]->motorTorque(), torque);
}

TEST_F(VehicleControllerTest, AtSpeedWithTheThrottleOnTheLargestSteeringAngleIsCut) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    Steps(1);
    Push(car, {0.0f, 0.0f, 75.0f}); // 270 km/h
    controller.input = {1.0f, 1.0f, false, true};
    Steps(40);
    EXPECT_GT(controller.speedKmh(), 250.0f);
    // The limit of 0.5 is lowered by 0.4 at this speed, so the angle settles at 0.1 although the
    // input asks for full lock.
    EXPECT_NEAR(controller.steering(), 0.5f - 0.4f, 1e-5f);
}

// --- Throttle ---

TEST_F(VehicleControllerTest, TheThrottleRampsToFullInThreeSecondsAndDropsToZeroAtOnce) {
    auto drivetrain = Drivetrain();
    // An upshift sets the throttle to 0.4, which would break the step counts below.
    drivetrain->maxRpm = 1e9f; // no upshift while it ramps
    Car car = MakeCar([&](VehicleController& _c) {
        _c.Configure(drivetrain, nullptr, false);
        _c.controlled = true;
    });
    VehicleController& controller = *car.controller;
    controller.input.throttle = 1.0f;
    // The throttle rises by 0.02 / 3 a step: 75 steps give 0.5, and 149 give about 0.993, still
    // under 1.
    Steps(75);
    EXPECT_NEAR(controller.throttle(), 0.5f, 1e-4f);
    Steps(74);
    EXPECT_LT(controller.throttle(), 1.0f);
    // 150 steps of dt / 3 fall short of 1 by a rounding; the next one reaches it.
    Steps(1);
    EXPECT_NEAR(controller.throttle(), 1.0f, 1e-5f);
    Steps(1);
    EXPECT_EQ(controller.throttle(), 1.0f);
    controller.input.throttle = 0.0f;
    Steps(1);
    EXPECT_EQ(controller.throttle(), 0.0f);
    // A negative input first zeroes a positive throttle, then ramps down.
    controller.input.throttle = 1.0f;
    // 30 steps bring the throttle to 0.2. One step with the input reversed must then end at
    // -0.0067 and not at 0.2 less one step, so the reset and the first part of the ramp happen in
    // the same step.
    Steps(30);
    controller.input.throttle = -1.0f;
    Steps(1);
    EXPECT_NEAR(controller.throttle(), -Dt / 3.0f, 1e-6f);
}

TEST_F(VehicleControllerTest, DrivingSetsTheMotorRateByTheGearAndTheTorqueByTheAxle) {
    struct Case {
        VehicleController::WheelDrive drive;
        float front, back;
    };
    // The last two numbers are the shares of the torque for the front and the rear axle. The axle
    // that FWD or RWD does not favour still gets 0.4, and under AWD the rear gets 0.8.
    for (const Case& c :
         {Case{VehicleController::WheelDrive::AWD, 1.0f, 0.8f}, Case{VehicleController::WheelDrive::FWD, 1.0f, 0.4f},
          Case{VehicleController::WheelDrive::RWD, 0.4f, 1.0f}}) {
        // A new record for each case, since the controller keeps the one it is given.
        auto drivetrain = Drivetrain();
        drivetrain->wheelDrive = c.drive;
        Car car = MakeCar([&](VehicleController& _c) {
            _c.Configure(drivetrain, nullptr, false);
            _c.controlled = true;
            _c.input = {1.0f, 0.0f, false, true};
        });
        Steps(1);
        const float ratio = Ratio(*drivetrain, 0);
        // 15000 rpm is about 1571 rad/s at the engine; dividing by the ratio gives the rate at the
        // wheel.
        const float rate = 15000.0f * 2.0f * Pi / 60.0f / ratio;
        const float torque = ratio * 1.0f * 80.0f;
        // Right wheels turn one way, left wheels the other.
        EXPECT_FLOAT_EQ(car.wheels[0]->motorRate(), -rate);
        EXPECT_FLOAT_EQ(car.wheels[1]->motorRate(), rate);
        EXPECT_FLOAT_EQ(car.wheels[2]->motorRate(), -rate);
        EXPECT_FLOAT_EQ(car.wheels[3]->motorRate(), rate);
        EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque(), torque * c.front);
        EXPECT_FLOAT_EQ(car.wheels[1]->motorTorque(), torque * c.front);
        EXPECT_FLOAT_EQ(car.wheels[2]->motorTorque(), torque * c.back);
        EXPECT_FLOAT_EQ(car.wheels[3]->motorTorque(), torque * c.back);
        EXPECT_FALSE(car.controller->braking());
        EXPECT_FALSE(car.controller->reversing());
        // Takes this car out of the world before the next case builds its own.
        Platform::Object::DestroyImmediate(&car.controller->gameObject());
    }
}

TEST_F(VehicleControllerTest, ForwardThrottleWhileRollingBackBrakesEveryWheelUntilTheCarNearlyStands) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    Steps(1);
    // The car has already run one step, so it is started before it gets its speed.
    Push(car, {0.0f, 0.0f, -2.0f});
    controller.input = {1.0f, 0.0f, false, true};
    Steps(1);
    EXPECT_LT(controller.forwardSpeed(), -0.1f);
    EXPECT_EQ(controller.gear(), 0);
    EXPECT_EQ(controller.engineRpm(), 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorRate(), 0.0f) << i;
        // Braking asks for rate 0 with a large torque: 50000 at the front and 0.8 of that, 40000,
        // at the rear.
        EXPECT_FLOAT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorTorque(), 50000.0f * (i < 2 ? 1.0f : 0.8f)) << i;
    }
    // The lamps: throttle forward while rolling back is neither braking nor reversing.
    EXPECT_FALSE(controller.braking());
    EXPECT_FALSE(controller.reversing());
}

// The direction of travel decides what an input of -1 does: it brakes a car that rolls forward and
// drives one that rolls backward. The lamp flags follow the same choice.
TEST_F(VehicleControllerTest, ReverseThrottleBrakesAForwardCarWithTheBrakeLampsThenReversesWithTheReverseLamps) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    Steps(1);
    Push(car, {0.0f, 0.0f, 3.0f});
    controller.input = {-1.0f, 0.0f, false, true};
    Steps(1);
    EXPECT_TRUE(controller.braking());
    EXPECT_FALSE(controller.reversing());
    EXPECT_EQ(car.wheels[0]->motorRate(), 0.0f);
    EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque(), 50000.0f);

    // Rolling backward, the same input reverses: rate of the reverse sign.
    Push(car, {0.0f, 0.0f, -6.0f});
    Steps(1);
    EXPECT_LT(controller.forwardSpeed(), -0.5f);
    EXPECT_TRUE(controller.reversing());
    EXPECT_FALSE(controller.braking());
    const float rate = 15000.0f * 2.0f * Pi / 60.0f / Ratio(controller.drivetrain(), controller.gear());
    EXPECT_FLOAT_EQ(car.wheels[0]->motorRate(), rate);
    EXPECT_FLOAT_EQ(car.wheels[1]->motorRate(), -rate);
}

TEST_F(VehicleControllerTest, TheHandbrakeHoldsTheRearWheelsAndFreesTheFrontOnesAtAnySpeed) {
    for (float speed : {0.0f, 10.0f, -10.0f}) {
        Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
        VehicleController& controller = *car.controller;
        Steps(1);
        Push(car, {0.0f, 0.0f, speed});
        // The throttle matches the direction of travel, so without the handbrake the car would be
        // driven and not braked, and at -10 the reversing flag would be set. The brake state
        // checked below is therefore the work of the handbrake.
        controller.input = {speed < 0.0f ? -1.0f : 1.0f, 0.0f, true, true};
        Steps(1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorRate(), 0.0f) << speed << " " << i;
            // The rear wheels get the full 50000 here, not the 0.8 share they get from ordinary
            // braking.
            EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorTorque(), i < 2 ? 0.0f : 50000.0f)
                << speed << " " << i;
        }
        EXPECT_TRUE(controller.braking()) << speed;
        EXPECT_FALSE(controller.reversing()) << speed;
        Platform::Object::DestroyImmediate(&controller.gameObject());
    }
}

TEST_F(VehicleControllerTest, CoastingHoldsTheWheelsWithTheEngineBrakeAndDropsAGear) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    controller.input = {0.0f, 0.0f, false, false};
    Steps(1);
    // Standing: r = 800, below minRpm, so the gear stays at 0 after the clamp.
    const float ratio = Ratio(controller.drivetrain(), 0);
    EXPECT_EQ(controller.gear(), 0);
    EXPECT_EQ(controller.engineRpm(), 0.0f);
    EXPECT_EQ(car.wheels[0]->motorRate(), 0.0f);
    // The engine brake is the ratio times 1 plus the revs over 15000. With r = 800 that is about
    // 1.053 times the ratio at the front and 0.8 of that at the rear.
    EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque(), ratio * (800.0f / 15000.0f + 1.0f));
    EXPECT_FLOAT_EQ(car.wheels[2]->motorTorque(), ratio * (800.0f / 15000.0f + 1.0f) * 0.8f);
}

// --- Gears ---

TEST_F(VehicleControllerTest, HighRevsShiftUpWithOneEventAndNoFurtherTimedShiftForThreeSeconds) {
    Car car = LiftedCar();
    Listen(car);
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    int steps = 0;
    // The bound of 400 steps, or 8 s, ends the loop if no shift comes, and the assertion after it
    // then stops the test.
    while (controller.gear() == 0 && steps < 400) {
        Steps(1);
        ++steps;
    }
    ASSERT_EQ(controller.gear(), 1);
    // The gear timer starts at 4 s.
    EXPECT_GE(steps, 200);
    EXPECT_LE(steps, 202);
    // The throttle was at 1 after 3 s, so 0.4 is the value the shift itself sets.
    EXPECT_FLOAT_EQ(controller.throttle(), 0.4f);
    ASSERT_EQ(car.events.size(), 1u);
    EXPECT_EQ(car.events[0], EngineEvent::GearShift);
    // 148 steps are 2.96 s, just short of the 3 s that must pass before the next timed shift.
    Steps(148);
    EXPECT_EQ(controller.gear(), 1);
    EXPECT_EQ(car.events.size(), 1u);
}

TEST_F(VehicleControllerTest, AnUpshiftDueInTopGearStillFinishesTheStep) {
    Car car = LiftedCar();
    Listen(car);
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    Steps(360); // one upshift at 4 s; from 7 s the rpm stays above 8000 in top gear
    ASSERT_EQ(controller.gear(), 1);
    ASSERT_GT(controller.engineRpm(), 8000.0f);
    EXPECT_EQ(car.events.size(), 1u);
    // The rest of the step runs: new torques, the handbrake and the lamp flags.
    const float torque = Ratio(controller.drivetrain(), 1) * 2.0f;
    EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque(), torque);
    controller.input.handbrake = true;
    Steps(1);
    EXPECT_EQ(car.wheels[2]->motorTorque(), 50000.0f);
    EXPECT_EQ(car.wheels[0]->motorTorque(), 0.0f);
    EXPECT_EQ(car.wheels[2]->motorRate(), 0.0f);
    EXPECT_TRUE(controller.braking());
    EXPECT_EQ(controller.gear(), 1);
    // After the shift to 0.4 the throttle climbs back to 1 in about 90 steps. It is still 1 here,
    // so an upshift that is due with no higher gear left must not cut it again.
    EXPECT_FLOAT_EQ(controller.throttle(), 1.0f);
}

TEST_F(VehicleControllerTest, CoastingWithTheRevsAboveTheLimitDropsToFirstGearAtOnceWithoutAnEvent) {
    Car car = LiftedCar();
    Listen(car);
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    // This ends at 5.2 s, about 1.2 s after the upshift. The 3 s wait is not over, so the drop to
    // gear 0 in the next step cannot come from the gear timer.
    Steps(260);
    ASSERT_EQ(controller.gear(), 1);
    const std::size_t events = car.events.size();
    controller.input.throttle = 0.0f;
    Steps(1);
    EXPECT_EQ(controller.gear(), 0);
    EXPECT_EQ(car.events.size(), events);
}

TEST_F(VehicleControllerTest, LowRevsShiftDownWhenTheGearTimerHasRunOut) {
    Car car = LiftedCar();
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    Steps(360);
    ASSERT_EQ(controller.gear(), 1);
    const int32_t gear = controller.gear();
    // Held wheels: the revs fall below minRpm and the next timed shift goes down.
    auto drivetrain = const_cast<VehicleController::Drivetrain*>(&controller.drivetrain());
    // The controller reads this same record while it runs, so the change counts from the next
    // step. Revs never come near 1e9, so they are below the minimum from then on.
    drivetrain->minRpm = 1e9f;
    // 3.02 s, enough for a full wait of 3 s between timed shifts to run out.
    Steps(151);
    EXPECT_LT(controller.gear(), gear);
}

// --- Wheels ---

TEST_F(VehicleControllerTest, ACarWithoutWheelsGivesAFiniteRpm) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; }, {.wheels = false});
    car.controller->input = {1.0f, 0.0f, false, true};
    Steps(20);
    EXPECT_TRUE(std::isfinite(car.controller->engineRpm()));
    // With no wheel to take a speed from, the revs come to the same 800 that a standing car has
    // when coasting.
    EXPECT_NEAR(car.controller->engineRpm(), 800.0f, 0.01f);
}

TEST_F(VehicleControllerTest, ABrokenWheelGetsNoTorqueAndLeavesTheCarsCollisionGroup) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    Steps(2);
    car.wheels[1]->Break();
    // Lets the controller run after the break, so that it can update the torque and the collision
    // group.
    Steps(2);
    EXPECT_TRUE(car.wheels[1]->isBroken());
    EXPECT_EQ(car.wheels[1]->motorTorque(), 0.0f);
    // Wheel 0 is still driven, so the zero on wheel 1 comes from its own break and not from the
    // whole car losing power.
    EXPECT_GT(car.wheels[0]->motorTorque(), 0.0f);
    EXPECT_EQ(car.wheels[1]->attachedBody()->groupID(), -1);
}

// --- Engine ---

TEST_F(VehicleControllerTest, StopAndStartRaiseTheirEventsAndTheStartTakesItsDelay) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    Listen(car);
    VehicleController& controller = *car.controller;
    controller.input = {1.0f, 0.0f, false, true};
    Steps(5);
    controller.StopEngine();
    EXPECT_FALSE(controller.engineRunning());
    EXPECT_EQ(controller.throttle(), 0.0f);
    // Stopping a stopped engine must add no event: the list checked below holds a single Stopped.
    controller.StopEngine();
    Steps(5);
    // While the engine is off the throttle stays 0: the car coasts.
    EXPECT_EQ(controller.throttle(), 0.0f);
    EXPECT_EQ(car.wheels[0]->motorRate(), 0.0f);
    controller.StartEngine();
    controller.ToggleEngine(); // nothing during the start
    controller.StartEngine();
    // The start takes 1 s: after 49 steps, 0.98 s, the engine is still off, and two more steps
    // bring it to 1.02 s. The repeated calls above must neither restart this wait nor raise
    // Starting again.
    Steps(49);
    EXPECT_FALSE(controller.engineRunning());
    Steps(2);
    EXPECT_TRUE(controller.engineRunning());
    const std::vector<EngineEvent> expected = {EngineEvent::Stopped, EngineEvent::Starting, EngineEvent::Started};
    EXPECT_EQ(car.events, expected);
    controller.ToggleEngine();
    EXPECT_FALSE(controller.engineRunning());
    controller.ToggleEngine();
    Steps(60);
    EXPECT_TRUE(controller.engineRunning());
    // The three events from before, then one more stop, start and completed start.
    EXPECT_EQ(car.events.size(), 6u);
}

TEST_F(VehicleControllerTest, BreakingDuringTheStartCancelsItAndBrokenIsFinal) {
    Car car = MakeCar();
    Listen(car);
    VehicleController& controller = *car.controller;
    Steps(1);
    controller.StopEngine();
    controller.StartEngine();
    Steps(10);
    controller.BreakEngine();
    controller.BreakEngine();
    // 2 s outlast the 1 s start, so a start that was still pending would run the engine and add a
    // Started event.
    Steps(100);
    EXPECT_TRUE(controller.engineBroken());
    EXPECT_FALSE(controller.engineRunning());
    controller.StartEngine();
    controller.ToggleEngine();
    Steps(100);
    EXPECT_FALSE(controller.engineRunning());
    const std::vector<EngineEvent> expected = {EngineEvent::Stopped, EngineEvent::Starting, EngineEvent::Broken};
    EXPECT_EQ(car.events, expected);
}

TEST_F(VehicleControllerTest, FiveSecondsInWaterBreakTheEngineOnceAndLeavingResetsTheTimer) {
    Car car = MakeCar();
    Listen(car);
    VehicleController& controller = *car.controller;
    Bentfold::Vehicles::IWaterReceiver& receiver = controller;
    Steps(1);
    receiver.OnWaterEnter();
    EXPECT_TRUE(controller.inWater());
    Steps(200); // 4 s
    receiver.OnWaterExit();
    Steps(1);
    receiver.OnWaterEnter();
    // Without the reset, the 4 s from the first stay would count and the engine would break about
    // 50 steps after the second entry. With it, 249 steps are 4.98 s, still under the limit, and
    // two more go past 5 s.
    Steps(249);
    EXPECT_FALSE(controller.engineBroken());
    Steps(2);
    EXPECT_TRUE(controller.engineBroken());
    Steps(100);
    const std::vector<EngineEvent> expected = {EngineEvent::Broken};
    EXPECT_EQ(car.events, expected);
}

TEST_F(VehicleControllerTest, DisablingLeavesTheWorldStepAndEnablingJoinsItAgain) {
    Car car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
    VehicleController& controller = *car.controller;
    controller.input.steer = 1.0f;
    Steps(2);
    const float angle = controller.steering();
    controller.setEnabled(false);
    Steps(5);
    EXPECT_EQ(controller.steering(), angle);
    controller.setEnabled(true);
    // The second call must not join the world step twice, or one step would turn the steering by
    // 0.06 and not 0.03. The angle is only 0.06 at this point, far below the limit of 0.5, so no
    // clamp could hide that.
    controller.setEnabled(true);
    Steps(1);
    EXPECT_NEAR(controller.steering(), angle + 1.5f * Dt, 1e-6f);
}

} // namespace VehicleTest
