#include "platform/render/RenderComponentTypes.h"

#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void RenderComponentTypes::Register() { ComponentRegistry::Register<Camera>("Camera"); }

} // namespace Platform
