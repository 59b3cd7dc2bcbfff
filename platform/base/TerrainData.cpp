/*
 * Stores a grid of normalised heights and derives positions, interpolated heights and normals from
 * it. Extents are applied on reading, so resizing the terrain leaves the samples alone. Changes to
 * heights or extents go through SurfaceChanged, which renews both the version and the id; grass
 * changes raise the version only.
 */
#include "platform/base/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Log.h"

namespace Platform {

uint64_t TerrainData::NextId() {
    static uint64_t s_last = 0;
    return ++s_last;
}

TerrainData::TerrainData(int _resolution, std::span<const float> _heights, Vec3 _extents) {
    // If SetHeights then refuses the data, the object keeps these extents but has no samples, and
    // SampleHeight returns 0.
    setExtents(_extents);
    SetHeights(_resolution, _resolution, std::vector<float>(_heights.begin(), _heights.end()));
}

void TerrainData::SurfaceChanged() {
    ++m_version;
    m_id = NextId();
}

void TerrainData::setExtents(Vec3 _extents) {
    m_extents = {std::fabs(_extents.x), std::fabs(_extents.y), std::fabs(_extents.z)};
    SurfaceChanged();
}

bool TerrainData::SetHeights(int _sizeX, int _sizeZ, const std::vector<float>& _heights) {
    // The sizes are tested first, so no negative value reaches the unsigned product, which is
    // widened because 50000 by 50000 exceeds an int.
    if (_sizeX < 2 || _sizeZ < 2 ||
        _heights.size() != static_cast<std::size_t>(_sizeX) * static_cast<std::size_t>(_sizeZ)) {
        Log::Error("[Terrain] " + std::to_string(_heights.size()) + " heights for " + std::to_string(_sizeX) + " by " +
                   std::to_string(_sizeZ) + " samples");
        return false;
    }
    m_sizeX = _sizeX;
    m_sizeZ = _sizeZ;
    // Every reader takes heights as 0..1: Bullet's heightfield is built on that range.
    m_heights.clear();
    m_heights.reserve(_heights.size());
    for (float height : _heights) m_heights.push_back(std::isnan(height) ? 0.0f : std::clamp(height, 0.0f, 1.0f));
    // The densities belong to the old sample grid, so new ones must be set after the heights.
    m_detailDensity.clear();
    SurfaceChanged();
    return true;
}

Vec3 TerrainData::Point(int _x, int _z) const {
    // The physics terrain's formula, so that rendered and colliding surfaces agree.
    return {m_extents.x * (static_cast<float>(_x) / static_cast<float>(m_sizeX - 1)), GetHeight(_x, _z) * m_extents.y,
            m_extents.z * (static_cast<float>(_z) / static_cast<float>(m_sizeZ - 1))};
}

float TerrainData::SampleHeight(float _x, float _z) const {
    if (m_sizeX < 2 || m_sizeZ < 2) return 0.0f;
    float gx = std::clamp(_x / m_extents.x * static_cast<float>(m_sizeX - 1), 0.0f, static_cast<float>(m_sizeX - 1));
    float gz = std::clamp(_z / m_extents.z * static_cast<float>(m_sizeZ - 1), 0.0f, static_cast<float>(m_sizeZ - 1));
    // clamp lets NaN through, as from 0 / 0 with a zero extent, and converting NaN to int is
    // undefined.
    if (std::isnan(gx) || std::isnan(gz)) return 0.0f;
    // Capped so that x + 1 exists: on the far edge of 5 samples gx = 4 gives x = 3 and fx = 1.
    int x = std::min(static_cast<int>(gx), m_sizeX - 2);
    int z = std::min(static_cast<int>(gz), m_sizeZ - 2);
    float fx = gx - static_cast<float>(x), fz = gz - static_cast<float>(z);
    float h00 = GetHeight(x, z), h10 = GetHeight(x + 1, z), h01 = GetHeight(x, z + 1), h11 = GetHeight(x + 1, z + 1);
    // Below the diagonal the triangle (x,z)-(x+1,z)-(x+1,z+1), above it (x,z)-(x+1,z+1)-(x,z+1).
    float h = fx >= fz ? h00 + (h10 - h00) * fx + (h11 - h10) * fz : h00 + (h11 - h01) * fx + (h01 - h00) * fz;
    return h * m_extents.y;
}

Vec3 TerrainData::Normal(int _x, int _z) const {
    // At a border the missing neighbour is replaced by the sample itself, giving a one-sided
    // slope.
    int x0 = std::max(_x - 1, 0), x1 = std::min(_x + 1, m_sizeX - 1);
    int z0 = std::max(_z - 1, 0), z1 = std::min(_z + 1, m_sizeZ - 1);
    Vec3 dx = Point(x1, _z) - Point(x0, _z);
    Vec3 dz = Point(_x, z1) - Point(_x, z0);
    // The order matters: z cross x points up, the reverse would point down.
    Vec3 n = Normalized(Cross(dz, dx));
    return n == Vec3{0.0f, 0.0f, 0.0f} ? Vec3{0.0f, 1.0f, 0.0f} : n;
}

bool TerrainData::SetDetailDensity(std::vector<float> _density) {
    if (!_density.empty() && _density.size() != m_heights.size()) {
        Log::Error("[Terrain] " + std::to_string(_density.size()) + " grass densities for " +
                   std::to_string(m_heights.size()) + " samples");
        return false;
    }
    m_detailDensity = std::move(_density);
    // The id stays, because grass does not alter the surface that records are keyed by.
    ++m_version;
    return true;
}

} // namespace Platform
