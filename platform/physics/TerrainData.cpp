/*
 * Checks and cleans incoming heights once, so that readers can rely on a full square of values
 * within 0..1. Refused input leaves the empty defaults in place, though the object still gets its
 * own id.
 */
#include "platform/physics/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Log.h"

namespace Platform {

uint64_t TerrainData::NextId() {
    static uint64_t s_last = 0;
    // Incremented before returning, so ids start at 1.
    return ++s_last;
}

TerrainData::TerrainData(int _resolution, std::span<const float> _heights, Vec3 _size) {
    // The test for less than 2 comes first, so a negative resolution never reaches the unsigned
    // cast; the square is taken in size_t because it can exceed an int.
    if (_resolution < 2 ||
        _heights.size() != static_cast<std::size_t>(_resolution) * static_cast<std::size_t>(_resolution)) {
        Log::Error("[Physics] a heightmap of resolution " + std::to_string(_resolution) + " needs at least 2 and " +
                   "its square of heights, not " + std::to_string(_heights.size()) + "; the terrain stays empty");
        return;
    }
    m_resolution = _resolution;
    m_heights.reserve(_heights.size());
    // std::clamp would let not-a-number through, so it is caught separately.
    for (float height : _heights) m_heights.push_back(std::isnan(height) ? 0.0f : std::clamp(height, 0.0f, 1.0f));
    m_size = {std::fabs(_size.x), std::fabs(_size.y), std::fabs(_size.z)};
}

} // namespace Platform
