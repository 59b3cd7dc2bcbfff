#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// A height field over x in [0, extents.x] and z in [0, extents.z] of its
// object's frame. Each grid cell (x, z) is split into the triangles
// (x,z)-(x+1,z)-(x+1,z+1) and (x,z)-(x+1,z+1)-(x,z+1).
struct KvTerrain {
    uint32_t ID;
    KvArray<float> heightmap; // row-major: sample (x, z) at x + z * size[0]
    uint32_t size[2];         // sample counts along x and z
    Platform::Vec3 extents;   // length along x, height of a sample of 1, length along z
    KvRecordLife life;

    void AllocateHeightmap(uint32_t _sizeX, uint32_t _sizeZ);
    // A block of `_blockX` by `_blockZ` samples with its corner at (`_offsetX`, `_offsetZ`).
    void SetHeightmap(const float* _data, uint32_t _offsetX, uint32_t _offsetZ, uint32_t _blockX, uint32_t _blockZ);
    void GetHeightmap(float* _data, uint32_t _offsetX, uint32_t _offsetZ, uint32_t _blockX, uint32_t _blockZ) const;

    Platform::Vec3 Point(uint32_t _x, uint32_t _z) const;
    Platform::Vec3 Point(uint32_t _index) const { return Point(_index % size[0], _index / size[0]); }

    // Whether `_n` may act as a contact normal at a sample, or on a grid edge.
    static bool Above(const Platform::Vec3& _q, const Platform::Vec3& _p, const Platform::Vec3& _n);
    bool CheckPointRegion(uint32_t _index, const Platform::Vec3& _n) const;
    bool CheckEdgeRegion(uint32_t _index0, uint32_t _index1, const Platform::Vec3& _n) const;

    void Dispose() { heightmap.Dispose(); }
};

} // namespace Lattix
