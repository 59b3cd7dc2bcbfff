#pragma once

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/Light.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Gameplay {

// A map's light and sky: a shadow-casting sun, the sky's colours and the
// ambient light, applied when the map wakes and put back to the program's
// own when it goes (so the garage after a drive has its usual light).
class MapAtmosphere : public Platform::Component {
public:
    // The direction the sunlight travels.
    Platform::Vec3 m_sunDirection{-0.4f, -1.0f, 0.5f};
    Platform::Color m_sunColor{1.0f, 0.96f, 0.9f, 1.0f};
    float m_sunIntensity = 1.1f;
    Platform::Color m_skyZenith{0.3f, 0.5f, 0.85f, 1.0f};
    Platform::Color m_skyHorizon{0.75f, 0.83f, 0.92f, 1.0f};
    Platform::Color m_ambientSky{0.5f, 0.58f, 0.7f, 1.0f};
    Platform::Color m_ambientEquator{0.42f, 0.43f, 0.42f, 1.0f};
    Platform::Color m_ambientGround{0.25f, 0.23f, 0.2f, 1.0f};

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnDestroy() override;

private:
    Platform::Ptr<Platform::Light> m_sun;
};

} // namespace Bentfold::Gameplay
