#pragma once

#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class GameObject;
class Transform;
} // namespace Platform

namespace Bentfold::Vehicles {

class VehicleController;
class VehicleDamage;

// Turns the cockpit's steering wheel with the car's steering angle, about the wheel's local x
// axis, and deploys the airbag (an inactive object) the first time the car's windows break.
class SteeringWheelVisual final : public Platform::Component {
public:
    // Degrees the wheel turns per radian of steering.
    static constexpr float DegreesPerRadian = 500.0f;

    bool airbagDeployed() const { return m_airbagDeployed; }

    // The car's controller (none: the one on this object or above it), the wheel and the airbag.
    void Setup(VehicleController* _controller, Platform::Transform* _wheel, Platform::GameObject* _airbag);

protected:
    // "m_controller", "m_wheel", "m_airbag" (object paths).
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void Update() override;

private:
    // The wheel's rest angles and the damage beside the controller.
    void Bind();

    Platform::Ptr<VehicleController> m_controller;
    Platform::Ptr<Platform::Transform> m_wheel;
    Platform::Ptr<Platform::GameObject> m_airbag;
    Platform::Ptr<VehicleDamage> m_damage;
    Platform::Vec3 m_rest{0.0f, 0.0f, 0.0f};
    bool m_airbagDeployed = false;
    bool m_awake = false;
};

} // namespace Bentfold::Vehicles
