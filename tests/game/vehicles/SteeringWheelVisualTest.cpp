#include <gtest/gtest.h>

#include "VehicleRig.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "platform/base/Quat.h"

namespace VehicleTest {

using Bentfold::Vehicles::SteeringWheelVisual;

// A steered car with a cockpit object below its root holding the wheel (at rest pitched 25
// degrees, yawed 10 and rolled 3) with its airbag, which starts out unfolded by mistake.
class SteeringWheelVisualTest : public VehicleRig {
protected:
    SteeringWheelVisualTest() { Weightless(); }

    void Build(bool _damage = true) {
        m_car = MakeCar([&](VehicleController& _controller) {
            _controller.controlled = true;
            Platform::GameObject& root = _controller.gameObject();
            if (_damage) m_damage = &root.AddComponent<VehicleDamage>();
            Platform::GameObject& cockpit = Platform::GameObject::Create("Cockpit");
            cockpit.SetParent(&root, false);
            Platform::GameObject& wheel = Platform::GameObject::Create("SteeringWheel");
            wheel.SetParent(&cockpit, false);
            wheel.transform().localRotation = Platform::Quat::Euler(25.0f, 10.0f, 3.0f);
            m_wheel = &wheel.transform();
            m_airbag = &Platform::GameObject::Create("Airbag");
            m_airbag->SetParent(&wheel, false);
            m_visual = &cockpit.AddComponent<SteeringWheelVisual>();
            m_visual->Setup(nullptr, m_wheel, m_airbag); // the controller: the car's, above
        });
    }

    void Hit(float _impulse) {
        KvBody::Contact contact;
        contact.totalImpulse = {0.0f, 0.0f, -_impulse};
        m_damage->Classify(contact);
    }

    Car m_car;
    VehicleDamage* m_damage = nullptr;
    SteeringWheelVisual* m_visual = nullptr;
    Platform::Transform* m_wheel = nullptr;
    Platform::GameObject* m_airbag = nullptr;
};

TEST_F(SteeringWheelVisualTest, TheWheelTurns500DegreesPerRadianOfSteeringAboutItsOwnAxis) {
    Build();
    EXPECT_FALSE(m_airbag->activeSelf()) << "folded away at creation";
    Steps(1);
    // Straight ahead the rest pitch is not kept; the yaw and roll are.
    EXPECT_LT(Platform::Angle(m_wheel->localRotation, Platform::Quat::Euler(0.0f, 10.0f, 3.0f)), 0.01f);

    m_car.controller->input.steer = 1.0f;
    bool full = false;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        const float degrees = m_car.controller->steering() * 500.0f;
        ASSERT_LT(Platform::Angle(m_wheel->localRotation, Platform::Quat::Euler(degrees, 10.0f, 3.0f)), 0.01f) << i;
        full = full || m_car.controller->steering() >= 0.5f;
    }
    ASSERT_TRUE(full);
    // Half a radian to the right: 250 degrees.
    EXPECT_LT(Platform::Angle(m_wheel->localRotation, Platform::Quat::Euler(250.0f, 10.0f, 3.0f)), 0.01f);

    m_car.controller->input.steer = -1.0f;
    for (int i = 0; i < 60; ++i) Steps(1);
    EXPECT_NEAR(m_car.controller->steering(), -0.5f, 1e-6f);
    EXPECT_LT(Platform::Angle(m_wheel->localRotation, Platform::Quat::Euler(-250.0f, 10.0f, 3.0f)), 0.01f);
}

TEST_F(SteeringWheelVisualTest, TheAirbagDeploysOnceWhenTheWindowsFirstCrack) {
    Build();
    Steps(1);
    Push(m_car, {0.0f, 0.0f, 30.0f / 3.6f});
    Hit(12.0f); // weak: the windows hold
    ASSERT_EQ(m_damage->glassState(), 0);
    Steps(2);
    EXPECT_FALSE(m_airbag->activeSelf());
    EXPECT_FALSE(m_visual->airbagDeployed());

    Hit(0.5f); // clears the latch
    Hit(22.0f);
    ASSERT_EQ(m_damage->glassState(), 1);
    Steps(1);
    EXPECT_TRUE(m_airbag->activeSelf());
    EXPECT_TRUE(m_visual->airbagDeployed());
    // Once: taken away, it does not come back.
    m_airbag->SetActive(false);
    Hit(0.5f);
    Hit(32.0f);
    ASSERT_EQ(m_damage->glassState(), 2);
    Steps(2);
    EXPECT_FALSE(m_airbag->activeSelf());
}

TEST_F(SteeringWheelVisualTest, ACarWithoutDamageNeverDeploysItsAirbag) {
    Build(false);
    for (int i = 0; i < 5; ++i) Steps(1);
    EXPECT_FALSE(m_airbag->activeSelf());
    EXPECT_FALSE(m_visual->airbagDeployed());
}

} // namespace VehicleTest
