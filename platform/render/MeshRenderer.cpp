#include "platform/render/MeshRenderer.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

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

std::shared_ptr<Mesh> MeshRenderer::renderMesh() const {
    MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

void MeshRenderer::ReadSettings(const SettingsReader& _settings) {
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

} // namespace Platform
