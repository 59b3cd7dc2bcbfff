/*
 * Applies one map's sun, sky and ambient colours to the global RenderSettings. Awake creates the
 * sun as a child object and publishes its light, keeping a pointer to it in m_sun. OnDestroy
 * compares that pointer with the global sun to decide whether the settings still belong to this
 * map.
 */
#include "game/gameplay/world/MapAtmosphere.h"

#include "platform/base/Quat.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

void MapAtmosphere::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_sunDirection", m_sunDirection);
    _settings.Read("m_sunColor", m_sunColor);
    _settings.Read("m_sunIntensity", m_sunIntensity);
    _settings.Read("m_skyZenith", m_skyZenith);
    _settings.Read("m_skyHorizon", m_skyHorizon);
    _settings.Read("m_ambientSky", m_ambientSky);
    _settings.Read("m_ambientEquator", m_ambientEquator);
    _settings.Read("m_ambientGround", m_ambientGround);
}

void MapAtmosphere::Awake() {
    Platform::GameObject& sun = Platform::GameObject::Create("Sun", gameObject().scene());
    sun.SetParent(&gameObject(), false);
    // LookRotation turns the forward axis along the given direction; the default (-0.4, -1, 0.5)
    // points down, so the light falls from above.
    sun.transform().setRotation(Platform::Quat::LookRotation(m_sunDirection));
    Platform::Light& light = sun.AddComponent<Platform::Light>();
    light.type = Platform::LightType::Directional;
    light.color = m_sunColor;
    light.intensity = m_sunIntensity;
    light.shadows = Platform::LightShadows::Soft;
    m_sun = &light;
    Platform::RenderSettings::sun = &light;
    Platform::RenderSettings::skyZenithColor = m_skyZenith;
    Platform::RenderSettings::skyHorizonColor = m_skyHorizon;
    Platform::RenderSettings::ambientSkyColor = m_ambientSky;
    Platform::RenderSettings::ambientEquatorColor = m_ambientEquator;
    Platform::RenderSettings::ambientGroundColor = m_ambientGround;
}

// When the next map wakes before this one goes, the global sun is already the new light, the
// pointers differ and its settings survive. A global sun that is already gone also leads to the
// reset.
void MapAtmosphere::OnDestroy() {
    // Another scene's light is left alone.
    if (!Platform::RenderSettings::sun || Platform::RenderSettings::sun.get() == m_sun.get())
        Platform::RenderSettings::Reset();
}

} // namespace Bentfold::Gameplay
