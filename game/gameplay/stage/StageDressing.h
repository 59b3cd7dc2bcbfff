#pragma once

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Bentfold::Gameplay {

// The garage's room, built from its settings: a square floor with a static
// collider (the ground cars are set down on), the display plate, a sun that
// casts the shadows and a softer point light that fills the shadowed side.
class StageDressing : public Platform::Component {
public:
    // Side of the floor, metres; its top face lies at the object's height.
    float m_floorSize = 40.0f;
    Platform::Color m_floorColor{0.42f, 0.43f, 0.45f, 1.0f};
    // The direction the sunlight travels.
    Platform::Vec3 m_sunDirection{-0.4f, -1.0f, 0.5f};
    float m_sunIntensity = 1.1f;
    // A point light that lifts the shadowed side, relative to the object; intensity 0 for none.
    Platform::Vec3 m_fillPosition{-3.0f, 4.0f, 3.0f};
    float m_fillRange = 14.0f;
    float m_fillIntensity = 0.0f;
    // A display plate of this radius (metres) at the object's origin marks where the car stands; 0 for none.
    float m_spotRadius = 0.0f;
    Platform::Color m_spotColor{0.22f, 0.23f, 0.25f, 1.0f};

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
};

} // namespace Bentfold::Gameplay
