#pragma once

#include "platform/base/Mat3.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// Mass properties of small node groups (an edge's two nodes, a face's three)
// treated as rigid bodies. Sums run in node order from zero.
struct KvMass {
    // Total mass, its inverse, centre and inertia tensor about the centre.
    static void Mass2(const Platform::Vec3& _p0, const Platform::Vec3& _p1, float _m0, float _m1, float& _m,
                      float& _im, Platform::Vec3& _c, Platform::Mat3& _inertia);
    // For a pair: the moment about an axis through the centre, across the pair.
    static void Mass2(const Platform::Vec3& _p0, const Platform::Vec3& _p1, float _m0, float _m1, float& _m,
                      float& _im, Platform::Vec3& _c, float& _i, float& _ii);
    static void Mass3(const Platform::Vec3& _p0, const Platform::Vec3& _p1, const Platform::Vec3& _p2, float _m0,
                      float _m1, float _m2, float& _m, float& _im, Platform::Vec3& _c, Platform::Mat3& _inertia,
                      Platform::Mat3& _iinertia);
    // Adds one point's terms to the six tensor sums.
    static void Accumulate(const Platform::Vec3& _p, const Platform::Vec3& _c, float _m, float& _xx, float& _yy,
                           float& _zz, float& _xy, float& _yz, float& _xz);
};

} // namespace Lattix
