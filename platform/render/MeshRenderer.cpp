#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/scene/GameObject.h"

namespace Platform {

std::shared_ptr<Mesh> MeshRenderer::renderMesh() const {
    MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

void MeshRenderer::ReadSettings(const SettingsReader& _settings) { ReadMaterials(_settings); }

} // namespace Platform
