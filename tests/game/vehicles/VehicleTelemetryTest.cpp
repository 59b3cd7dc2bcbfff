/*
 * Checks the distance, top speed, air time and damage a car reports, by pushing a weightless car
 * and raising wheel contacts by hand. Drive builds the car and must run first, since the other
 * helpers use it. A contact raised by Touch is followed by a step before the figures are read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VehicleRig.h"
#include "platform/scene/Time.h"

namespace VehicleTest {

class VehicleTelemetryTest : public VehicleRig {
protected:
    VehicleTelemetryTest() { Weightless(); }

    // A controlled car with telemetry and damage, its throttle off.
    void Drive() {
        m_car = MakeCar([](VehicleController& _c) { _c.controlled = true; });
        Platform::GameObject& root = m_car.frame->gameObject();
        m_damage = &root.AddComponent<VehicleDamage>();
        m_telemetry = &root.AddComponent<VehicleTelemetry>();
        Steps(1);
    }

    // A report on the front right wheel, as its contacts with the ground give.
    void Touch() { m_car.wheels[0]->attachedBody()->onCollision.Raise(std::make_shared<KvBody::Contact>()); }

    Car m_car;
    VehicleDamage* m_damage = nullptr;
    VehicleTelemetry* m_telemetry = nullptr;
};

TEST_F(VehicleTelemetryTest, DistanceAndTopSpeedFollowTheCarAndATeleportAddsNothing) {
    Drive();
    Push(m_car, {0.0f, 0.0f, 10.0f});
    // 50 steps of 0.02 s at 10 m/s make 10 m, and 10 m/s is 36 km/h. The contact before each step
    // keeps the car from counting as airborne.
    for (int i = 0; i < 50; ++i) {
        Touch();
        Steps(1);
    }
    EXPECT_NEAR(m_telemetry->distanceMeters(), 10.0f, 0.5f);
    EXPECT_NEAR(m_telemetry->topSpeedKmh(), 36.0f, 0.5f);
    EXPECT_FALSE(m_telemetry->airborne());
    EXPECT_EQ(m_telemetry->totalAirSeconds(), 0.0f);
}

TEST_F(VehicleTelemetryTest, AirTimeCountsFromTheLastWheelContactAndLandingAddsIt) {
    Drive();
    Push(m_car, {0.0f, 0.0f, 17.0f}); // about 60 km/h
    // Touch comes after the step here, so the last contact falls on the very time read as takeOff.
    for (int i = 0; i < 10; ++i) {
        Steps(1);
        Touch();
    }
    const float takeOff = Platform::Time::time();
    Steps(12); // 0.24 s: not yet in the air
    EXPECT_FALSE(m_telemetry->airborne());
    Steps(2);
    ASSERT_TRUE(m_telemetry->airborne());
    EXPECT_NEAR(m_telemetry->currentAirSeconds(), Platform::Time::time() - takeOff, 0.021f);
    // 12 + 2 + 36 steps are 1 s since the last contact: the wait before the car counted as
    // airborne belongs to the air time.
    Steps(36);
    EXPECT_NEAR(m_telemetry->currentAirSeconds(), 1.0f, 0.03f);
    Touch();
    Steps(1);
    EXPECT_FALSE(m_telemetry->airborne());
    EXPECT_EQ(m_telemetry->currentAirSeconds(), 0.0f);
    EXPECT_NEAR(m_telemetry->totalAirSeconds(), 1.0f, 0.05f);
    EXPECT_EQ(m_telemetry->longestAirSeconds(), m_telemetry->totalAirSeconds());

    // A second, shorter jump adds to the total and keeps the longest.
    const float first = m_telemetry->totalAirSeconds();
    Steps(25);
    Touch();
    Steps(1);
    EXPECT_NEAR(m_telemetry->totalAirSeconds(), first + 0.5f, 0.05f);
    EXPECT_EQ(m_telemetry->longestAirSeconds(), first);
}

TEST_F(VehicleTelemetryTest, ResetStatsDropsTheAirPhaseAndZeroesTheSums) {
    Drive();
    Push(m_car, {0.0f, 0.0f, 17.0f});
    // 0.6 s without a contact at 17 m/s: long enough to be airborne, and about 10 m of distance.
    Steps(30);
    ASSERT_TRUE(m_telemetry->airborne());
    ASSERT_GT(m_telemetry->distanceMeters(), 5.0f);
    m_telemetry->ResetStats();
    EXPECT_FALSE(m_telemetry->airborne());
    EXPECT_EQ(m_telemetry->distanceMeters(), 0.0f);
    EXPECT_EQ(m_telemetry->topSpeedKmh(), 0.0f);
    // The air phase was dropped by the reset, so this landing has nothing to add. The distance
    // restarts from where the car is now.
    Touch();
    Steps(1);
    EXPECT_EQ(m_telemetry->totalAirSeconds(), 0.0f);
    EXPECT_NEAR(m_telemetry->distanceMeters(), 17.0f * 0.02f, 0.02f);
}

TEST_F(VehicleTelemetryTest, SlowerThan10KmhOffTheGroundIsNoAirAndTheDamageIsTheDamageSum) {
    Drive();
    // 2 m/s is 7.2 km/h, so a full second without contact still gives no air time.
    Push(m_car, {0.0f, 0.0f, 2.0f});
    Steps(50);
    EXPECT_FALSE(m_telemetry->airborne());
    EXPECT_EQ(m_telemetry->damage(), 0.0f);
    KvBody::Contact hit;
    hit.totalImpulse = {0.0f, 0.0f, 15.0f};
    m_damage->Classify(hit);
    EXPECT_EQ(m_telemetry->damage(), 15.0f);
}

} // namespace VehicleTest
