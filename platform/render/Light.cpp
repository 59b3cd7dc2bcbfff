/*
 * Fills a light's fields from its scene settings and keeps the shared list of live lights in step:
 * enabling adds the light, disabling removes it, and all() hands out that same list.
 */
#include "platform/render/Light.h"

#include "platform/render/ComponentList.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

void Light::ReadSettings(const SettingsReader& _settings) {
    _settings.Read("lightType", type);
    _settings.Read("color", color);
    _settings.Read("intensity", intensity);
    _settings.Read("range", range);
    _settings.Read("spotAngle", spotAngle);
    _settings.Read("shadows", shadows);
    _settings.Read("shadowStrength", shadowStrength);
}

const std::vector<Light*>& Light::all() { return ComponentList<Light>::Live().items(); }

void Light::OnEnable() { ComponentList<Light>::Live().Add(this); }
void Light::OnDisable() { ComponentList<Light>::Live().Remove(this); }

} // namespace Platform
