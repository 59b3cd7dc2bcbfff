/*
 * Stores a terrain's height samples and decides whether a contact normal belongs to a given sample
 * or edge of its triangle grid. Samples lie row by row with x running fastest, so index = x + z *
 * size[0]; AllocateHeightmap sets that stride and must run before the block copies. The two region
 * checks turn samples into positions through Point and compare the neighbouring corners with the
 * normal.
 */
#include "engine/records/KvTerrain.h"

#include <cstring>

#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"

namespace Lattix {

void KvTerrain::AllocateHeightmap(uint32_t _sizeX, uint32_t _sizeZ) {
    size[0] = _sizeX;
    size[1] = _sizeZ;
    heightmap.Resize(int32_t(_sizeX * _sizeZ));
}

void KvTerrain::SetHeightmap(const float* _data, uint32_t _offsetX, uint32_t _offsetZ, uint32_t _blockX,
                             uint32_t _blockZ) {
    for (uint32_t r = 0; r < _blockZ; ++r) {
        // The caller's block is tightly packed while the map's rows are size[0] apart, hence one
        // copy per row. With size[0] = 10 and offset (2, 3), row 1 starts at sample 42.
        std::memcpy(&heightmap[_offsetX + (_offsetZ + r) * size[0]], _data + r * _blockX, _blockX * sizeof(float));
    }
}

void KvTerrain::GetHeightmap(float* _data, uint32_t _offsetX, uint32_t _offsetZ, uint32_t _blockX,
                             uint32_t _blockZ) const {
    for (uint32_t r = 0; r < _blockZ; ++r) {
        std::memcpy(_data + r * _blockX, &heightmap[_offsetX + (_offsetZ + r) * size[0]], _blockX * sizeof(float));
    }
}

Platform::Vec3 KvTerrain::Point(uint32_t _x, uint32_t _z) const {
    // Dividing by size - 1 puts the last sample exactly on the extent: of 5 samples, number 2 lies
    // halfway.
    return Platform::Vec3{extents.x * (float(_x) / float(size[0] - 1)), heightmap[_x + _z * size[0]] * extents.y,
                          extents.z * (float(_z) / float(size[1] - 1))};
}

bool KvTerrain::Above(const Platform::Vec3& _q, const Platform::Vec3& _p, const Platform::Vec3& _n) {
    // The tolerance keeps neighbours level with the sample, as on flat ground, from counting as
    // above.
    return ((_q.x - _p.x) * _n.x + (_q.y - _p.y) * _n.y) + (_q.z - _p.z) * _n.z > KvEpsilon;
}

// True when none of the sample's grid neighbours rises above the plane through it with normal _n.
// Cells are split from (x, z) to (x + 1, z + 1), so there are six neighbours: with sx = 5, sample
// 7 has 8, 13, 12, 6, 1 and 2.
bool KvTerrain::CheckPointRegion(uint32_t _index, const Platform::Vec3& _n) const {
    const uint32_t sx = size[0], sz = size[1];
    const uint32_t x = _index % sx, z = _index / sx;
    const Platform::Vec3 p = Point(_index);
    // A missing neighbour stands for the sample itself, which never rises above.
    auto rises = [&](bool _present, uint32_t _nx, uint32_t _nz) {
        // The presence test must come first: at a border the unsigned x - 1 or z - 1 wraps round
        // and must not reach Point.
        return _present && Above(Point(_nx, _nz), p, _n);
    };
    if (rises(x < sx - 1, x + 1, z)) return false;
    if (rises(x < sx - 1 && z < sz - 1, x + 1, z + 1)) return false;
    if (rises(z < sz - 1, x, z + 1)) return false;
    if (rises(x > 0, x - 1, z)) return false;
    if (rises(_index >= sx && x > 0, x - 1, z - 1)) return false;
    if (rises(_index >= sx, x, z - 1)) return false;
    return true;
}

bool KvTerrain::CheckEdgeRegion(uint32_t _index0, uint32_t _index1, const Platform::Vec3& _n) const {
    const uint32_t sx = size[0], sz = size[1];
    // Sorting the indices makes the answer independent of the order in which the edge is given.
    const uint32_t lo = _index0 < _index1 ? _index0 : _index1;
    const uint32_t hi = _index0 < _index1 ? _index1 : _index0;
    const Platform::Vec3 a = Point(lo);
    const Platform::Vec3 e = Point(hi) - a;
    Platform::Vec3 t = a, u = a; // a missing corner stands for a
    const uint32_t difference = hi - lo;
    // The index difference tells the edge's direction, and t and u become the far corners of its
    // two triangles. With sx = 5, edge 6-7 has 1 and 12, edge 6-11 has 12 and 5, and diagonal 6-12
    // has 7 and 11.
    if (difference == 1) {
        if (lo >= sx) t = Point(lo - sx);
        if (hi < sx * (sz - 1)) u = Point(hi + sx);
    } else if (difference == sx) {
        if (hi % sx < sx - 1) t = Point(hi + 1);
        if (lo % sx != 0) u = Point(lo - 1);
    } else if (difference == sx + 1) {
        t = Point(lo + 1);
        u = Point(hi - 1);
    } else {
        // The two samples are not joined by a grid edge.
        return false;
    }
    const Platform::Vec3 n1 = KvMath::cross(t - a, e);
    const Platform::Vec3 n2 = KvMath::cross(e, u - a);
    // cross(e, n1) points from the edge towards t within that triangle's plane, so a positive
    // product means the normal leans over the triangle and not the edge. The last test does the
    // same for u. A missing corner gives a zero vector and passes.
    if (KvMath::dot(_n, KvMath::cross(e, n1)) > KvEpsilon) return false;
    const Platform::Vec3 minusE{-e.x, -e.y, -e.z};
    return KvMath::dot(_n, KvMath::cross(minusE, n2)) <= KvEpsilon;
}

} // namespace Lattix
