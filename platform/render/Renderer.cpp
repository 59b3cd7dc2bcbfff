/*
 * Supplies what mesh-drawing components share: material slots, a world box and the list of live
 * renderers. The box is worked out from the virtual renderMesh and renderMatrix, so a subclass
 * that overrides those gets a matching box.
 */
#include "platform/render/Renderer.h"

#include <vector>

#include "platform/render/ComponentList.h"
#include "platform/render/MaterialAsset.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Platform {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> _material) { sharedMaterials = {std::move(_material)}; }

Bounds Renderer::bounds() const {
    std::shared_ptr<Mesh> mesh = renderMesh();
    if (!mesh) return {transform().position(), {0.0f, 0.0f, 0.0f}};
    return TransformBounds(renderMatrix(), mesh->bounds());
}

Mat4 Renderer::renderMatrix() const { return transform().localToWorldMatrix(); }

const std::vector<Renderer*>& Renderer::all() { return ComponentList<Renderer>::Live().items(); }

void Renderer::ReadMaterials(const SettingsReader& _settings) {
    std::vector<MaterialAsset::Record> stored;
    // Reading into a local first means that an absent setting leaves the present slots untouched.
    if (!_settings.Read("m_materials", stored)) return;
    sharedMaterials.clear();
    for (const MaterialAsset::Record& entry : stored) sharedMaterials.push_back(MaterialAsset::Build(entry));
}

// The list holds raw pointers, so each Add needs its Remove before the renderer goes away.
void Renderer::OnEnable() { ComponentList<Renderer>::Live().Add(this); }
void Renderer::OnDisable() { ComponentList<Renderer>::Live().Remove(this); }

} // namespace Platform
