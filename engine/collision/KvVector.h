#pragma once

#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// Component-wise 3-vector arithmetic for the narrow phase, each operation rounded on its
// own; a vector times two scalars is written as two Scale calls so the order stays visible.
struct KvVector {
    static Platform::Vec3 Add(const Platform::Vec3& _a, const Platform::Vec3& _b) {
        return {_a.x + _b.x, _a.y + _b.y, _a.z + _b.z};
    }

    static Platform::Vec3 Sub(const Platform::Vec3& _a, const Platform::Vec3& _b) {
        return {_a.x - _b.x, _a.y - _b.y, _a.z - _b.z};
    }

    static Platform::Vec3 Scale(const Platform::Vec3& _a, float _s) { return {_a.x * _s, _a.y * _s, _a.z * _s}; }

    static Platform::Vec3 Negate(const Platform::Vec3& _a) { return {-_a.x, -_a.y, -_a.z}; }

    // The x, y, z of a 4-vector.
    static Platform::Vec3 Xyz(const Platform::Vec4& _a) { return {_a.x, _a.y, _a.z}; }
};

} // namespace Lattix
