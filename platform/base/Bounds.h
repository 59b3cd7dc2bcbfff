#pragma once

#include <cmath>

#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"

namespace Platform {

// An axis-aligned box as centre and half-extents (metres), like the bounds of a
// mesh or of a renderer in the world.
struct Bounds {
    Vec3 center{0.0f, 0.0f, 0.0f};
    Vec3 extents{0.0f, 0.0f, 0.0f};

    bool operator==(const Bounds&) const = default;

    static Bounds FromMinMax(Vec3 _min, Vec3 _max) { return {(_min + _max) * 0.5f, (_max - _min) * 0.5f}; }

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }

    // Grows the box to hold _point.
    void Encapsulate(Vec3 _point) {
        Vec3 lo = min(), hi = max();
        *this = FromMinMax({std::fmin(lo.x, _point.x), std::fmin(lo.y, _point.y), std::fmin(lo.z, _point.z)},
                           {std::fmax(hi.x, _point.x), std::fmax(hi.y, _point.y), std::fmax(hi.z, _point.z)});
    }
    void Encapsulate(const Bounds& _other) {
        Encapsulate(_other.min());
        Encapsulate(_other.max());
    }

    // The eight corners, bit 0 of the index choosing max x, bit 1 max y, bit 2 max z.
    Vec3 Corner(int _index) const {
        Vec3 lo = min(), hi = max();
        return {(_index & 1) ? hi.x : lo.x, (_index & 2) ? hi.y : lo.y, (_index & 4) ? hi.z : lo.z};
    }
};

// The axis-aligned box around _bounds carried through the affine matrix _m.
inline Bounds TransformBounds(const Mat4& _m, const Bounds& _bounds) {
    Vec3 center = TransformPoint(_m, _bounds.center);
    auto reach = [&](float _x, float _y, float _z) {
        return std::fabs(_x) * _bounds.extents.x + std::fabs(_y) * _bounds.extents.y +
               std::fabs(_z) * _bounds.extents.z;
    };
    Vec3 extents{reach(_m.c0.x, _m.c1.x, _m.c2.x), reach(_m.c0.y, _m.c1.y, _m.c2.y), reach(_m.c0.z, _m.c1.z, _m.c2.z)};
    return {center, extents};
}

} // namespace Platform
