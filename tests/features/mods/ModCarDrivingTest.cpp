/*
 * Takes the builder's path without the factory: SetUp loads the ground and makes one builder,
 * SpawnCar has the fixture build a car and set it free, and the tests then run fixed 10 ms frames
 * and measure. One test checks standing, driving and steering, the other a crash into the wall.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ModCarFixture.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"

// The generated mod car, built by its builder and set free on the test
// ground: it stands on its first wheel set, drives, steers and dents.
using Bentfold::Vehicles::VehicleController;

class ModCarDrivingTest : public ModCarFixture {
protected:
    // The base SetUp goes first: it registers the component types, makes the runner and copies the
    // mod folder that Builder() reads.
    void SetUp() override {
        ModCarFixture::SetUp();
        LoadTestGround();
        builder = Builder();
        ASSERT_TRUE(builder);
    }

    VehicleController* SpawnCar(Platform::Vec3 _position) {
        Platform::GameObject* root = Spawn(*builder, _position);
        return root ? root->GetComponent<VehicleController>() : nullptr;
    }

    // Yaw in radians: 0 along +z, growing towards +x, so a right turn raises it.
    static float Heading(const VehicleController& _car) {
        const Platform::Vec3 forward = _car.transform().forward();
        return std::atan2(forward.x, forward.z);
    }

    std::shared_ptr<Bentfold::Mods::ModVehicleBuilder> builder;
};

TEST_F(ModCarDrivingTest, TheModCarStandsOnItsFirstWheelSetDrivesAndSteers) {
    VehicleController* car = SpawnCar({0.0f, 0.02f, -250.0f});
    ASSERT_NE(car, nullptr);
    Seconds(2.0);
    ASSERT_EQ(car->wheels().size(), 4u) << "only the first set's wheels drive";
    for (const auto& wheel : car->wheels()) EXPECT_EQ(wheel->gameObject().parent()->name, "Road");
    EXPECT_TRUE(car->hasSteering());
    const Platform::Vec3 rest = car->transform().position();
    EXPECT_NEAR(rest.y, 0.0f, 0.1f);

    car->controlled = true;
    car->input.throttle = 1.0f;
    Seconds(4.0);
    const Platform::Vec3 driven = car->transform().position();
    std::printf("mod car: %.1f km/h after 4 s, %.1f m\n", car->speedKmh(), driven.z - rest.z);
    EXPECT_GT(car->speedKmh(), 10.0f);
    EXPECT_GT(driven.z - rest.z, 5.0f);
    // Without steering the car may drift sideways by at most a fifth of its way, so 1 m on 5 m.
    EXPECT_LT(std::abs(driven.x - rest.x), 0.2f * (driven.z - rest.z));

    const float before = Heading(*car);
    car->input.throttle = 0.3f;
    car->input.steer = 1.0f;
    Seconds(3.0);
    EXPECT_GT(car->steering(), 0.4f);
    EXPECT_LE(car->steering(), 0.52f);
    // Headings jump at plus or minus pi, so the difference is wrapped: from 3.0 to -3.0 gives
    // -6.0, which becomes 0.28, a small right turn.
    const float turned = std::remainder(Heading(*car) - before, 6.2831853f);
    std::printf("mod car: turned %.0f degrees in 3 s at full lock\n", turned * 57.29578f);
    EXPECT_GT(turned, 0.17f) << "a right turn";
}

TEST_F(ModCarDrivingTest, ACrashAtSixtyDentsTheModCarForGood) {
    VehicleController* car = SpawnCar({20.0f, 0.02f, -6.0f});
    ASSERT_NE(car, nullptr);
    auto* damage = car->gameObject().GetComponent<Bentfold::Vehicles::VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    const int bent = CrashAtSixty(*car);
    std::printf("mod car crash at 60 km/h: %d links bent, glass %d\n", bent, damage->glassState());
    EXPECT_GT(bent, 50);
    EXPECT_EQ(damage->glassState(), 2);
    EXPECT_TRUE(damage->lightsBroken());
    // Near standstill after 3 s means that the wall stopped the car.
    EXPECT_LT(car->speedKmh(), 3.0f);
}
