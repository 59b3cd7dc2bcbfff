#include "platform/render/Renderer.h"

#include <array>
#include <map>
#include <string>

#include "platform/json/Json.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Shader.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Platform {

namespace {

struct StoredMaterial {
    std::string name = "material";
    std::string shader = "Bentfold/Lit";
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    std::map<std::string, float> properties;
};

BENTFOLD_JSON_RECORD(StoredMaterial, name, shader, color, properties)

} // namespace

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
    std::vector<StoredMaterial> stored;
    if (!_settings.Read("m_materials", stored)) return;
    sharedMaterials.clear();
    for (const StoredMaterial& entry : stored) {
        // An unknown shader is logged by Find and drawn with the default lit one.
        auto material = std::make_shared<Material>(Shader::Find(entry.shader), entry.name);
        material->setColor({entry.color[0], entry.color[1], entry.color[2], entry.color[3]});
        for (const auto& [property, value] : entry.properties) material->SetFloat(property, value);
        sharedMaterials.push_back(std::move(material));
    }
}

void Renderer::OnEnable() { ComponentList<Renderer>::Live().Add(this); }
void Renderer::OnDisable() { ComponentList<Renderer>::Live().Remove(this); }

} // namespace Platform
