/*
 * Turns a shared heightmap into a Bullet heightfield shape. Data arrives through the setter,
 * either from a caller or from settings, and the base class is told of the change; the shape
 * builder then derives scaling, offset and volume from the samples and the object's scale.
 */
#include "platform/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/physics/ColliderShape.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

void TerrainCollider::setTerrainData(std::shared_ptr<const TerrainData> _terrainData) {
    m_terrainData = std::move(_terrainData);
    Changed();
}

std::unique_ptr<ColliderShape> TerrainCollider::BuildShape(Vec3 _scale) const {
    // A heightfield needs at least one cell, hence two samples, on each side; otherwise there is
    // no shape.
    if (!m_terrainData || m_terrainData->sizeX() < 2 || m_terrainData->sizeZ() < 2) return nullptr;
    const TerrainData& data = *m_terrainData;
    Vec3 size = data.extents();
    auto built = std::make_unique<ColliderShape>();
    // Bullet's heightfield keeps a pointer to the samples instead of copying them, so the built
    // shape must share ownership of the data.
    built->terrain = m_terrainData;
    // Normalised heights between 0 and 1; the scaling turns samples and heights into metres.
    auto field = std::make_unique<btHeightfieldTerrainShape>(data.sizeX(), data.sizeZ(), data.heights().data(), 0.0f,
                                                             1.0f, 1, false);
    // Spacing follows cells, not samples: 5 samples over 100 metres make 4 cells of 25 metres.
    float cellsX = static_cast<float>(data.sizeX() - 1);
    float cellsZ = static_cast<float>(data.sizeZ() - 1);
    field->setLocalScaling(btVector3(size.x / cellsX * _scale.x, size.y * _scale.y, size.z / cellsZ * _scale.z));
    built->shape = std::move(field);
    // Bullet centres a heightfield on the middle of its box; the first sample sits at the origin.
    built->offset = size * 0.5f;
    built->volume = size.x * size.y * size.z * _scale.x * _scale.y * _scale.z;
    return built;
}

void TerrainCollider::ReadSettings(const SettingsReader& _settings) {
    Collider::ReadSettings(_settings);
    int resolution = 0;
    std::vector<float> heights;
    Vec3 size{0.0f, 0.0f, 0.0f};
    if (!_settings.Read("resolution", resolution)) return;
    _settings.Read("heights", heights);
    _settings.Read("size", size);
    setTerrainData(std::make_shared<TerrainData>(resolution, heights, size));
}

} // namespace Platform
