#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class Transform;
}

namespace Bentfold::Vehicles {

// A tipping part, such as the bucket of a machine: an input of -1..1 turns it about its local x
// axis at m_speed degrees per second, between -m_lowerLimit and m_upperLimit degrees.
class VehicleBucket final : public Platform::Component {
public:
    // -1..1, written by the driver; positive tips the part towards -m_lowerLimit.
    float input = 0.0f;

    // Degrees, the part's current turn.
    float angle() const { return m_angle; }

    void Setup(Platform::Transform* _part, float _speed, float _lowerLimit, float _upperLimit, float _angle);

protected:
    // "m_part" (an object path), "m_speed", "m_lowerLimit", "m_upperLimit", "m_angle", "input".
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Update() override;

private:
    Platform::Ptr<Platform::Transform> m_part;
    float m_speed = 10.0f;
    float m_lowerLimit = 50.0f;
    float m_upperLimit = 15.0f;
    float m_angle = 0.0f;
};

} // namespace Bentfold::Vehicles
