#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Vec3.h"

namespace Platform {

// A height field as the physics terrain and the rendered terrain both read it:
// sizeX by sizeZ samples in rows along x (sample (x, z) at x + z * sizeX), over x
// in [0, extents.x] and z in [0, extents.z] of the terrain's object, a sample of 1
// standing extents.y high. Each grid cell (x, z) is split along the diagonal from
// sample (x, z) to sample (x + 1, z + 1). Optional grass density per sample (0..1)
// says where the renderer grows grass. std only, so every layer may use it.
class TerrainData {
public:
    int sizeX() const { return m_sizeX; }
    int sizeZ() const { return m_sizeZ; }
    Vec3 extents{1.0f, 1.0f, 1.0f};

    // Replaces the heights; refused (logged, false) unless _heights has _sizeX *
    // _sizeZ entries and both sizes are at least 2. Grass density is cleared.
    bool SetHeights(int _sizeX, int _sizeZ, std::vector<float> _heights);
    const std::vector<float>& heights() const { return m_heights; }
    float GetHeight(int _x, int _z) const { return m_heights[static_cast<std::size_t>(_x + _z * m_sizeX)]; }

    // The position of sample (x, z) in the terrain's frame.
    Vec3 Point(int _x, int _z) const;
    // The surface height (metres) at a point of the terrain's frame, on the same
    // two triangles per cell as the collision surface; clamped to the edges.
    float SampleHeight(float _x, float _z) const;
    // The upward unit normal at sample (x, z), from its neighbours.
    Vec3 Normal(int _x, int _z) const;

    // One density per sample, or empty for no grass; refused unless it has
    // sizeX() * sizeZ() entries or none.
    bool SetDetailDensity(std::vector<float> _density);
    const std::vector<float>& detailDensity() const { return m_detailDensity; }

    // Grows whenever the heights or the grass change.
    uint64_t version() const { return m_version; }

private:
    int m_sizeX = 0;
    int m_sizeZ = 0;
    std::vector<float> m_heights;
    std::vector<float> m_detailDensity;
    uint64_t m_version = 0;
};

} // namespace Platform
