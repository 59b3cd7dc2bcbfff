/*
 * Converts between 3-vectors and 4-vectors and tests vectors and matrices for NaN or infinity.
 */
#pragma once

#include <cmath>

#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// Conversions between the core's 4-vectors (w carried along) and 3-vectors.
inline Platform::Vec3 KvXyz(const Platform::Vec4& _v) { return Platform::Vec3{_v.x, _v.y, _v.z}; }
// w = 0 keeps a matrix's translation from acting on the vector.
inline Platform::Vec4 KvDirection(const Platform::Vec3& _v) { return Platform::Vec4{_v.x, _v.y, _v.z, 0.0f}; }
inline Platform::Vec3 KvTranslation(const Platform::Mat4& _m) { return KvXyz(_m.c3); }

inline bool KvFinite(const Platform::Vec3& _v) {
    return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z);
}

inline bool KvFinite(const Platform::Mat4& _m) {
    // Reads c0 to c3 as 16 consecutive floats, so Mat4 must stay four packed columns.
    const float* f = &_m.c0.x;
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(f[i])) return false;
    }
    return true;
}

} // namespace Lattix
