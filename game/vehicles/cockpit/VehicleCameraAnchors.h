#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class Transform;
}

namespace Bentfold::Vehicles {

// Where the cameras attach to a car: the chase camera's pivot and distance, and the cockpit.
class VehicleCameraAnchors final : public Platform::Component {
public:
    // The pivot that was set, else the car's own transform.
    Platform::Transform& chasePivot() const;
    // Metres behind the pivot.
    float chaseDistance() const { return m_chaseDistance; }
    // Where the cockpit camera sits; none for a car without one.
    Platform::Transform* cockpit() const { return m_cockpit.get(); }

    void Setup(Platform::Transform* _chasePivot, float _chaseDistance, Platform::Transform* _cockpit);

protected:
    // "m_chasePivot", "m_cockpit" (object paths), "m_chaseDistance".
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    Platform::Ptr<Platform::Transform> m_chasePivot;
    float m_chaseDistance = 7.0f;
    Platform::Ptr<Platform::Transform> m_cockpit;
};

} // namespace Bentfold::Vehicles
