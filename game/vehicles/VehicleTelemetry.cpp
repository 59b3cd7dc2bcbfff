/*
 * Sums up a car's run frame by frame. Start sets the position and contact time that the first
 * frame is measured against, wheel collision callbacks stamp the time of the last contact, and
 * Update turns position, speed and that stamp into distance, top speed and air phases. A negative
 * m_airStart means no air phase is open.
 */
#include "game/vehicles/VehicleTelemetry.h"

#include <algorithm>

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

// Jumps from 0 straight past AirThreshold when a phase opens, because m_airStart is backdated to
// the last contact.
float VehicleTelemetry::currentAirSeconds() const { return airborne() ? Platform::Time::time() - m_airStart : 0.0f; }

float VehicleTelemetry::damage() const { return m_damage ? m_damage->totalDamage() : 0.0f; }

void VehicleTelemetry::ResetStats() {
    m_distanceMeters = 0.0f;
    m_topSpeedKmh = 0.0f;
    m_totalAirSeconds = 0.0f;
    m_longestAirSeconds = 0.0f;
    m_lastPosition = transform().position();
    m_airStart = -1.0f;
}

void VehicleTelemetry::Awake() {
    m_controller = gameObject().GetComponent<VehicleController>();
    m_damage = gameObject().GetComponent<VehicleDamage>();
    if (!m_controller) Platform::Log::Warning("[Vehicles] '" + name() + "' has telemetry without a VehicleController");
}

void VehicleTelemetry::Start() {
    // Left at 0, a car spawned late in the game would count as long out of contact.
    m_lastWheelContact = Platform::Time::time();
    m_lastPosition = transform().position();
    // The wheel list comes from the controller's own start-up; a controller
    // that starts after this one is waited for until the first frame.
    if (m_controller && m_controller->started()) SubscribeWheels();
}

void VehicleTelemetry::SubscribeWheels() {
    m_wheelsSubscribed = true;
    for (const Platform::Ptr<KvConstraint>& wheel : m_controller->wheels()) {
        if (!wheel || !wheel->attachedBody()) continue;
        KvBody* body = wheel->attachedBody();
        const auto token = body->onCollision.Add(
            [this](const std::shared_ptr<const KvBody::Contact>&) { m_lastWheelContact = Platform::Time::time(); });
        // The callback captures this, so body and token are kept for OnDestroy to remove it.
        m_wheelListeners.push_back({Platform::Ptr<KvBody>(body), token});
    }
}

void VehicleTelemetry::Update() {
    if (!m_controller) return;
    if (!m_wheelsSubscribed && m_controller->started()) SubscribeWheels();
    const Platform::Vec3 position = transform().position();
    const float move = Platform::Length(position - m_lastPosition);
    // A 30 m move counts and an 80 m one does not, but m_lastPosition follows both, so the next
    // frame measures from the new place.
    if (move < TeleportDistance) m_distanceMeters += move;
    m_lastPosition = position;

    m_topSpeedKmh = std::max(m_topSpeedKmh, m_controller->speedKmh());

    const float now = Platform::Time::time();
    // With the last contact at 10.0 s, the phase opens once the clock passes 10.25 s. If a landing
    // is seen at 11.5 s, the length is 1.5 s. Slowing to AirSpeed closes the phase too.
    if (now - m_lastWheelContact > AirThreshold && m_controller->speedKmh() > AirSpeed) {
        // The jump began at the last wheel contact, not when it was noticed.
        if (m_airStart < 0.0f) m_airStart = m_lastWheelContact;
    } else if (m_airStart >= 0.0f) {
        const float length = now - m_airStart;
        m_totalAirSeconds += length;
        m_longestAirSeconds = std::max(m_longestAirSeconds, length);
        m_airStart = -1.0f;
    }
}

void VehicleTelemetry::OnDestroy() {
    for (WheelListener& listener : m_wheelListeners)
        if (listener.body) listener.body->onCollision.Remove(listener.token);
    m_wheelListeners.clear();
}

} // namespace Bentfold::Vehicles
