#include "platform/render/RenderComponentTypes.h"

<<<<<<< HEAD
#include "platform/render/Camera.h"
=======
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
>>>>>>> vehicle-factory
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

<<<<<<< HEAD
void RenderComponentTypes::Register() { ComponentRegistry::Register<Camera>("Camera"); }
=======
void RenderComponentTypes::Register() {
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
}
>>>>>>> vehicle-factory

} // namespace Platform
