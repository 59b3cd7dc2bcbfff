#pragma once

#include <memory>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvBody.h"

namespace Bentfold::Vehicles {

class VehicleController;
class VehicleDamage;

// The run statistics of one car: distance, top speed, air time (from the last
// wheel contact to the landing) and the damage sum. Needs the car's controller.
class VehicleTelemetry final : public Platform::Component {
public:
    // Seconds without a wheel contact before the car counts as in the air.
    static constexpr float AirThreshold = 0.25f;
    // Speed below which a car off the ground is not flying, km/h.
    static constexpr float AirSpeed = 10.0f;
    // A longer move between two frames is a respawn or teleport, m.
    static constexpr float TeleportDistance = 50.0f;

    float distanceMeters() const { return m_distanceMeters; }
    float topSpeedKmh() const { return m_topSpeedKmh; }
    float totalAirSeconds() const { return m_totalAirSeconds; }
    float longestAirSeconds() const { return m_longestAirSeconds; }
    // Game time since the current air phase began, 0 on the ground.
    float currentAirSeconds() const;
    bool airborne() const { return m_airStart >= 0.0f; }
    // The damage sum of the car's VehicleDamage, 0 without one.
    float damage() const;

    // Zeroes the sums, takes the current position as the distance origin and
    // drops an air phase in progress.
    void ResetStats();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SubscribeWheels();

    Platform::Ptr<VehicleController> m_controller;
    Platform::Ptr<VehicleDamage> m_damage;
    Platform::Vec3 m_lastPosition{0.0f, 0.0f, 0.0f};
    float m_lastWheelContact = 0.0f;
    float m_airStart = -1.0f;
    float m_distanceMeters = 0.0f;
    float m_topSpeedKmh = 0.0f;
    float m_totalAirSeconds = 0.0f;
    float m_longestAirSeconds = 0.0f;
    bool m_wheelsSubscribed = false;
    struct WheelListener {
        Platform::Ptr<KvBody> body;
        Platform::Event<const std::shared_ptr<const KvBody::Contact>&>::Token token = 0;
    };
    std::vector<WheelListener> m_wheelListeners;
};

} // namespace Bentfold::Vehicles
