#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/base/TerrainData.h"

namespace Platform {

// The surface of a heightmap, its first sample at the object's origin.
class TerrainCollider final : public Collider {
public:
    const std::shared_ptr<const TerrainData>& terrainData() const { return m_terrainData; }
    void setTerrainData(std::shared_ptr<const TerrainData> _terrainData);

protected:
    // "resolution", "heights" (row by row) and "size", besides the base's; without "resolution" no data.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const override;

    std::shared_ptr<const TerrainData> m_terrainData;
};

} // namespace Platform
