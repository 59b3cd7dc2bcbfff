/*
 * Caches a terrain's chunk meshes and supplies the materials they are drawn with. The meshes are
 * built on request in chunks(), not when a setting changes, so several edits between two frames
 * cost one build.
 */
#include "platform/render/Terrain.h"

#include "platform/render/ComponentList.h"

namespace Platform {

namespace {

// A field added to GrassLook that shapes the blades has to be compared here too, or changing it
// would not rebuild the grass.
bool SameLook(const GrassLook& _a, const GrassLook& _b) {
    return _a.color == _b.color && _a.height == _b.height && _a.density == _b.density;
}
} // namespace

const std::vector<Terrain*>& Terrain::activeTerrains() { return ComponentList<Terrain>::Live().items(); }

const std::vector<TerrainMesh::Chunk>& Terrain::chunks() {
    const TerrainData* data = terrainData.get();
    if (m_builtFrom.lock() != terrainData || (data && data->version() != m_builtVersion) ||
        !SameLook(grass, m_builtGrass)) {
        m_chunks = data ? TerrainMesh::Build(*data, grass) : std::vector<TerrainMesh::Chunk>{};
        m_builtFrom = terrainData;
        m_builtVersion = data ? data->version() : 0;
        m_builtGrass = grass;
    }
    return m_chunks;
}

std::shared_ptr<Material> Terrain::groundMaterial() const {
    // One material serves every terrain without a template, so a property set on the returned
    // material shows on all of them.
    static const std::shared_ptr<Material> plain = [] {
        auto material = std::make_shared<Material>(Shader::Find("Bentfold/Lit"), "Terrain");
        material->setColor({0.46f, 0.5f, 0.36f, 1.0f});
        material->SetFloat("_Smoothness", 0.1f);
        return material;
    }();
    return materialTemplate ? materialTemplate : plain;
}

std::shared_ptr<Material> Terrain::grassMaterial() {
    // The base colour stays at the shader's default white, because the blades carry their colour
    // in their vertices and the two are multiplied.
    static const std::shared_ptr<Material> material = [] {
        auto grass = std::make_shared<Material>(Shader::Find("Bentfold/Lit"), "Grass");
        grass->SetFloat("_Smoothness", 0.05f);
        return grass;
    }();
    return material;
}

void Terrain::OnEnable() { ComponentList<Terrain>::Live().Add(this); }
void Terrain::OnDisable() { ComponentList<Terrain>::Live().Remove(this); }

} // namespace Platform
