/*
 * Each frame it copies the controller's steering onto the wheel model and watches the damage
 * component for broken glass to show the airbag. Setup or the settings supply the objects, and
 * Bind then looks up what is missing and records the wheel's rest pose.
 */
#include "game/vehicles/cockpit/SteeringWheelVisual.h"

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/base/Quat.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Vehicles {

void SteeringWheelVisual::Setup(VehicleController* _controller, Platform::Transform* _wheel,
                                Platform::GameObject* _airbag) {
    m_controller = _controller;
    m_wheel = _wheel;
    m_airbag = _airbag;
    // Before Awake only the pointers are stored, and Awake does the binding.
    if (m_awake) Bind();
}

void SteeringWheelVisual::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_controller", m_controller);
    _settings.Read("m_wheel", m_wheel);
    _settings.Read("m_airbag", m_airbag);
}

void SteeringWheelVisual::Awake() {
    m_awake = true;
    Bind();
}

void SteeringWheelVisual::Bind() {
    if (!m_controller) m_controller = gameObject().GetComponentInParent<VehicleController>(true);
    // Update keeps y and z of this pose and replaces x: steering of 0.1 gives 50 degrees.
    if (m_wheel) m_rest = Platform::EulerAngles(m_wheel->localRotation);
    m_damage = m_controller ? m_controller->gameObject().GetComponent<VehicleDamage>() : nullptr;
    // Folded away until the windows break.
    if (m_airbag && !m_airbagDeployed && m_airbag->activeSelf()) m_airbag->SetActive(false);
}

void SteeringWheelVisual::Update() {
    if (!m_controller) return;
    if (m_wheel)
        m_wheel->localRotation = Platform::Quat::Euler(m_controller->steering() * DegreesPerRadian, m_rest.y, m_rest.z);
    // The flag makes this happen once, and also stops a later Bind from hiding a deployed airbag.
    if (!m_airbagDeployed && m_airbag && m_damage && m_damage->glassState() > 0) {
        m_airbagDeployed = true;
        m_airbag->SetActive(true);
    }
}

} // namespace Bentfold::Vehicles
