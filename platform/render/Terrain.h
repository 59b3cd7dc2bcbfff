#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/TerrainData.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/TerrainMesh.h"
#include "platform/scene/Component.h"

namespace Platform {

// Draws a height field at its object's position (rotation and scale are not
// applied, as for the physics terrain): the ground with its material and, within
// `detailObjectDistance` of the camera, grass where the data's detail density asks
// for it. Its meshes are rebuilt when the data or the grass settings change.
class Terrain final : public Component {
public:
    std::shared_ptr<TerrainData> terrainData;
    // Null: a plain lit material.
    std::shared_ptr<Material> materialTemplate;
    // Metres from the camera within which grass is drawn; 0 draws none.
    float detailObjectDistance = 80.0f;
    GrassLook grass;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;

    // Enabled terrains on active objects, in order of enabling.
    static const std::vector<Terrain*>& activeTerrains();

    // For frame building: the chunks of the current data, and the materials.
    const std::vector<TerrainMesh::Chunk>& chunks();
    std::shared_ptr<Material> groundMaterial() const;
    static std::shared_ptr<Material> grassMaterial();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<TerrainMesh::Chunk> m_chunks;
    std::weak_ptr<TerrainData> m_builtFrom;
    uint64_t m_builtVersion = 0;
    GrassLook m_builtGrass;
};

} // namespace Platform
