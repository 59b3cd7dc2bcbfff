#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CarFixture.h"
#include "CarRig.h"

using namespace CargenTest;

namespace {

bool Finite(const std::vector<Vec3>& _points) {
    return std::all_of(_points.begin(), _points.end(), [](const Vec3& _p) {
        return std::isfinite(_p.x) && std::isfinite(_p.y) && std::isfinite(_p.z);
    });
}

float Largest(const std::vector<float>& _values) {
    float largest = 0.0f;
    for (const float v : _values) largest = std::max(largest, std::fabs(v));
    return largest;
}

// Height of a wheel's centre: the middle of its two hubs.
float HubHeight(const CarRig& _rig, const CarRig::Body& _wheel) {
    const std::vector<Vec3> nodes = _rig.Nodes(_wheel);
    return 0.5f * (nodes[0].y + nodes[1].y);
}

// The mean height of the body's floor between the axles.
float FloorHeight(const CarRig& _rig, const GeneratedCar& _car) {
    const std::vector<Vec3> nodes = _rig.Nodes(_rig.body);
    float sum = 0.0f;
    int count = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Vec3 rest = _car.body->nodePosition[i];
        if (std::fabs(rest.y - _car.description.rideHeight) > 0.001f ||
            std::fabs(rest.z) > _car.description.FrontAxle())
            continue;
        sum += nodes[i].y;
        ++count;
    }
    return sum / static_cast<float>(count);
}

} // namespace

// Without sleep, so that the rest found is the car's own and not a pose it
// froze in on the way.
TEST(CarPhysics, TheCarSettlesOnItsWheelsAtItsRideHeightWithoutDenting) {
    const GeneratedCar& car = Zizi();
    CarRig rig(car, 0.01f, false);
    rig.Simulate(6.0f);

    float fastest = 0.0f;
    for (const CarRig::Body* b : rig.Bodies()) {
        ASSERT_TRUE(Finite(rig.Nodes(*b)));
        for (const Vec3& v : rig.Velocities(*b)) fastest = std::max(fastest, Length(v));
    }
    EXPECT_LT(fastest, 0.05f);

    // The tread rests on the contact margins of tyre and floor, and the tyres
    // give about their designed half centimetre (the front ones more: the car
    // is nose-heavy). The floor pan sits about at the ride height.
    const CarDescription::Wheel& wheel = car.description.wheel;
    for (std::size_t k = 0; k < rig.wheels.size(); ++k) {
        const float deflection = wheel.radius + CarDescription::ContactGap - HubHeight(rig, rig.wheels[k]);
        std::printf("wheel %s deflection %.4f m\n", car.wheels[k].name.c_str(), deflection);
        EXPECT_NEAR(deflection, wheel.deflection, 0.006f) << car.wheels[k].name;
    }
    const float floor = FloorHeight(rig, car);
    std::printf("floor %.4f m above the ground (ride height %.4f m)\n", floor, car.description.rideHeight);
    EXPECT_NEAR(floor, car.description.rideHeight, 0.02f);
    EXPECT_LT(Largest(rig.BodyPlastic()), 0.001f);
}

// The sleep speed (0.08 m/s) lies below the controller's 0.1 m/s at which it
// brakes against the motion, so that a car asleep always drives off; dropped
// from a centimetre, the car rocks on its tyres for a few seconds before it
// rests that still.
TEST(CarPhysics, WithTheGameSleepSettingsTheCarFallsAsleepStandingUp) {
    const GeneratedCar& car = Zizi();
    CarRig rig(car, 0.01f);
    rig.Simulate(5.0f);
    for (const CarRig::Body* b : rig.Bodies()) {
        ASSERT_TRUE(Finite(rig.Nodes(*b)));
        EXPECT_FALSE(KvNative::WorldObjectIsActive(rig.world, b->object));
    }
    EXPECT_NEAR(FloorHeight(rig, car), car.description.rideHeight, 0.03f);
}

// The front wheels driven as the controller drives a front-wheel-drive car:
// the body keeps its shape under the drive.
TEST(CarPhysics, DrivingHoldsTheBodysShape) {
    const GeneratedCar& car = Zizi();
    CarRig rig(car, 0.01f, false);
    rig.Simulate(1.0f);
    const float rate = 14.0f / car.description.wheel.radius; // 50 km/h of rolling
    for (std::size_t k = 0; k < rig.wheels.size(); ++k) {
        // As the controller does it: the two sides' axes point opposite ways.
        KvNative::MotorInstanceSetRate(rig.world, rig.motors[k], car.wheels[k].left ? rate : -rate);
        KvNative::MotorInstanceSetTorque(rig.world, rig.motors[k], car.wheels[k].front ? 600.0f : 240.0f);
    }
    rig.Simulate(6.0f);
    const Vec3 v = KvNative::WorldObjectGetLinearVelocity(rig.world, rig.body.object);
    std::printf("after 6 s: %.2f km/h forward\n", 3.6f * v.z);
    EXPECT_GT(v.z, 5.0f);
    for (const CarRig::Body* b : rig.Bodies()) ASSERT_TRUE(Finite(rig.Nodes(*b)));
    EXPECT_LT(Largest(rig.BodyPlastic()), 0.002f);
}

// Into a wall at 60 km/h the body dents for good; at 15 km/h it stays nearly whole.
TEST(CarPhysics, AHardCrashDentsTheBodyAndASoftOneHardly) {
    const GeneratedCar& car = Zizi();
    float dent[2] = {};
    int bent[2] = {};
    const float speeds[2] = {60.0f / 3.6f, 15.0f / 3.6f};
    for (int i = 0; i < 2; ++i) {
        CarRig rig(car, 0.01f, false);
        rig.Simulate(0.5f);
        rig.AddWall(car.description.Front() + 0.3f);
        rig.Launch(speeds[i]);
        rig.Simulate(2.0f);
        for (const CarRig::Body* b : rig.Bodies()) ASSERT_TRUE(Finite(rig.Nodes(*b)));
        dent[i] = Largest(rig.BodyPlastic());
        for (const float p : rig.BodyPlastic()) bent[i] += std::fabs(p) > 0.01f;
        std::printf("%.0f km/h: largest plastic offset %.4f m, %d links bent over 1 cm\n", speeds[i] * 3.6f, dent[i],
                    bent[i]);
    }
    EXPECT_GT(dent[0], 0.05f);
    EXPECT_GT(bent[0], 50);
    EXPECT_LT(dent[1], 0.01f);
}

// The controller steers by writing the four steering links' plastic offsets
// (each link the base of its triangle: 2 h sin((pi/2 +- angle) / 2)); the
// front axles then turn by that angle, the inner wheel of the turn and the
// outer one alike here, and the rear axles stay straight.
TEST(CarPhysics, TheSteeringLinksTurnTheFrontWheelsByTheAngleWritten) {
    const GeneratedCar& car = Zizi();
    const KvTruss& body = *car.body;
    CarRig rig(car, 0.01f, false);
    rig.Simulate(0.5f);
    const float angle = 0.35f; // rad, to the right
    const float pi = 3.14159265f;
    const auto link = [&](const char* _set) { return body.FindLinkSet(_set)->at(0); };
    const float hand = body.linkLength[static_cast<std::size_t>(link("Steer_R0"))] / 1.4142135f;
    const struct {
        const char* set;
        float apex;
    } steer[] = {{"Steer_R0", pi / 2 + angle},
                 {"Steer_R1", pi / 2 - angle},
                 {"Steer_L0", pi / 2 - angle},
                 {"Steer_L1", pi / 2 + angle}};
    for (const auto& s : steer) {
        const int32_t i = link(s.set);
        KvNative::TrussInstanceSetLinkPlastic(rig.world, rig.body.instance, i,
                                              2.0f * hand * std::sin(s.apex / 2.0f) -
                                                  body.linkLength[static_cast<std::size_t>(i)]);
    }
    rig.Simulate(1.0f);
    const std::vector<Vec3> nodes = rig.Nodes(rig.body);
    for (const CarLayout::Wheel& w : car.wheels) {
        const Vec3 inner = nodes[static_cast<std::size_t>(body.FindNodeSet(CarLayout::InnerMountSet(w))->at(0))];
        const Vec3 outer = nodes[static_cast<std::size_t>(body.FindNodeSet(CarLayout::OuterMountSet(w))->at(0))];
        const Vec3 axle = outer - inner;
        // How far the wheel's heading has turned to the right.
        const float turned = w.left ? std::atan2(axle.z, -axle.x) : std::atan2(-axle.z, axle.x);
        EXPECT_NEAR(turned, w.front ? angle : 0.0f, 0.05f) << w.name;
    }
}
