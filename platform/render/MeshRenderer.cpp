/*
 * Looks up the MeshFilter at each call instead of keeping the mesh, so a mesh swapped there shows
 * at once; without a filter the result is null. Settings without "m_materials" leave the present
 * materials alone, while a stored list replaces them all.
 */
#include "platform/render/MeshRenderer.h"

#include <vector>

#include "platform/render/MaterialAsset.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

std::shared_ptr<Mesh> MeshRenderer::renderMesh() const {
    MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

void MeshRenderer::ReadSettings(const SettingsReader& _settings) {
    std::vector<MaterialAsset::Record> stored;
    if (!_settings.Read("m_materials", stored)) return;
    sharedMaterials.clear();
    for (const MaterialAsset::Record& entry : stored) sharedMaterials.push_back(MaterialAsset::Build(entry));
}

} // namespace Platform
