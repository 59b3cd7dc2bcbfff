#include "platform/render/Light.h"

#include "platform/render/ComponentList.h"

namespace Platform {

const std::vector<Light*>& Light::all() { return ComponentList<Light>::Live().items(); }

void Light::OnEnable() { ComponentList<Light>::Live().Add(this); }
void Light::OnDisable() { ComponentList<Light>::Live().Remove(this); }

} // namespace Platform
