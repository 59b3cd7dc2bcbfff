/*
 * Builds rotation matrices and multiplies and transposes them column by column, so a product a * b
 * applies b first.
 */
#pragma once

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

namespace Platform {

// A 3x3 matrix stored as its columns; it multiplies column vectors.
struct Mat3 {
    Vec3 c0, c1, c2;

    bool operator==(const Mat3&) const = default;

    static Mat3 Identity() { return {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}; }
    // The rotation matrix of the unit quaternion _q.
    static Mat3 FromQuat(Quat _q) {
        float xx = _q.x * _q.x, yy = _q.y * _q.y, zz = _q.z * _q.z;
        float xy = _q.x * _q.y, xz = _q.x * _q.z, yz = _q.y * _q.z;
        float wx = _q.w * _q.x, wy = _q.w * _q.y, wz = _q.w * _q.z;
        // A quarter turn about z has z and w near 0.707, so zz and wz are 0.5 and the first column
        // becomes (0, 1, 0): x turns into y.
        return {{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)},
                {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)},
                {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)}};
    }
};

inline Vec3 operator*(const Mat3& _m, Vec3 _v) { return _m.c0 * _v.x + _m.c1 * _v.y + _m.c2 * _v.z; }
inline Mat3 operator*(const Mat3& _a, const Mat3& _b) { return {_a * _b.c0, _a * _b.c1, _a * _b.c2}; }
// For a rotation this is also the inverse, without a division.
inline Mat3 Transpose(const Mat3& _m) {
    return {{_m.c0.x, _m.c1.x, _m.c2.x}, {_m.c0.y, _m.c1.y, _m.c2.y}, {_m.c0.z, _m.c1.z, _m.c2.z}};
}

} // namespace Platform
