#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Vec3.h"

namespace Platform {

// A height field as the physics terrain, the soft-body world and the rendered
// terrain all read it: sizeX by sizeZ samples in rows along x (sample (x, z) at
// x + z * sizeX), over x in [0, extents.x] and z in [0, extents.z] of the
// terrain's object, each a normalised height 0..1 standing extents.y high at 1.
// Each grid cell (x, z) is split along the diagonal from sample (x, z) to sample
// (x + 1, z + 1). Optional grass density per sample (0..1) says where the
// renderer grows grass. std only, so every layer may use it.
class TerrainData {
public:
    TerrainData() = default;
    // A square heightmap of _resolution samples a side (see SetHeights).
    TerrainData(int _resolution, std::span<const float> _heights, Vec3 _extents);

    int sizeX() const { return m_sizeX; }
    int sizeZ() const { return m_sizeZ; }
    // Metres: x width, y the height of a sample of 1, z length; held positive.
    Vec3 extents() const { return m_extents; }
    void setExtents(Vec3 _extents);

    // Replaces the heights, each held to 0..1 (not a number reads 0); refused
    // (logged, false, the data unchanged) unless _heights has _sizeX * _sizeZ
    // entries and both sizes are at least 2. Grass density is cleared.
    bool SetHeights(int _sizeX, int _sizeZ, const std::vector<float>& _heights);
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

    // Grows whenever the heights, the extents or the grass change.
    uint64_t version() const { return m_version; }
    // Names the surface (heights and extents), never reused: a change of either
    // gives a new one, copies keep it until they change. Engine records built
    // from the data are keyed by it, so they never outlive the surface they hold.
    uint64_t id() const { return m_id; }

private:
    void SurfaceChanged();

    int m_sizeX = 0;
    int m_sizeZ = 0;
    Vec3 m_extents{1.0f, 1.0f, 1.0f};
    std::vector<float> m_heights;
    std::vector<float> m_detailDensity;
    uint64_t m_version = 0;
    uint64_t m_id = NextId();

    static uint64_t NextId();
};

} // namespace Platform
