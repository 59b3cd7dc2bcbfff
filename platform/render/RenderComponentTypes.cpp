/*
 * Ties the type names found in scene and template files to component classes. The strings are what
 * those files contain, so a class can be renamed freely but its string has to stay.
 */
#include "platform/render/RenderComponentTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void RenderComponentTypes::Register() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

} // namespace Platform
