#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Vec3.h"

namespace Platform {

// A square heightmap: resolution x resolution samples over a rectangle of
// size.x by size.z metres, each a normalised height 0..1 scaled by size.y. The first
// sample sits at the terrain object's origin, x and z grow along the object's axes.
// Immutable, so terrains and their colliders can share one through a shared_ptr.
class TerrainData {
public:
    TerrainData() = default;
    // Heights row by row: sample (x, z) is _heights[z * _resolution + x]; each is
    // held to 0..1 (not a number reads 0). A resolution below 2 or a count other
    // than its square is refused with an error and leaves the data empty.
    TerrainData(int _resolution, std::span<const float> _heights, Vec3 _size);

    // Samples per side; 0 for empty data.
    int heightmapResolution() const { return m_resolution; }
    const std::vector<float>& heights() const { return m_heights; }
    // Metres: x width, y the height of a sample of 1, z length.
    Vec3 size() const { return m_size; }
    // Unique to the data made by one constructor call (copies share it, as they
    // share the contents), never reused: engine records built from it are keyed by it.
    uint64_t id() const { return m_id; }

private:
    int m_resolution = 0;
    std::vector<float> m_heights;
    Vec3 m_size{0.0f, 0.0f, 0.0f};
    uint64_t m_id = NextId();

    static uint64_t NextId();
};

} // namespace Platform
