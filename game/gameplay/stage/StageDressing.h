#pragma once

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Bentfold::Gameplay {

// What a scene needs to be seen, built from its settings: a square floor with
// a static collider (the ground cars are set down on), a sun and a camera
// looking at a point. The garage and the driving scene use it until their
// own stage and camera exist.
class StageDressing : public Platform::Component {
public:
    // Side of the floor, metres; its top face lies at the object's height.
    float m_floorSize = 40.0f;
    Platform::Color m_floorColor{0.42f, 0.43f, 0.45f, 1.0f};
    // The direction the sunlight travels.
    Platform::Vec3 m_sunDirection{-0.4f, -1.0f, 0.5f};
    float m_sunIntensity = 1.1f;
    Platform::Vec3 m_cameraPosition{4.5f, 1.8f, -5.5f};
    Platform::Vec3 m_cameraTarget{0.0f, 0.6f, 0.0f};
    float m_fieldOfView = 50.0f;
    // A display plate of this radius (metres) at the object's origin marks where the car stands; 0 for none.
    float m_spotRadius = 0.0f;
    Platform::Color m_spotColor{0.22f, 0.23f, 0.25f, 1.0f};

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
};

} // namespace Bentfold::Gameplay
