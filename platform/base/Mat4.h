#pragma once

#include "platform/base/Mat3.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Platform {

// A 4x4 matrix stored as its columns (translation in c3); it multiplies column
// vectors. As 16 floats it is column-major, translation in floats 12 to 14.
struct alignas(16) Mat4 {
    Vec4 c0, c1, c2, c3;

    bool operator==(const Mat4&) const = default;

    static Mat4 Identity() {
        return {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    }
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 TRS(Vec3 _position, Quat _rotation, Vec3 _scale);
    // The exact inverse of TRS(_position, _rotation, _scale); a zero scale
    // component gives a zero row instead of infinities.
    static Mat4 InverseTRS(Vec3 _position, Quat _rotation, Vec3 _scale);
};

static_assert(sizeof(Mat4) == 64);

inline Vec4 operator*(const Mat4& _m, Vec4 _v) { return _m.c0 * _v.x + _m.c1 * _v.y + _m.c2 * _v.z + _m.c3 * _v.w; }
inline Mat4 operator*(const Mat4& _a, const Mat4& _b) { return {_a * _b.c0, _a * _b.c1, _a * _b.c2, _a * _b.c3}; }

// _p as a point (w = 1) through an affine matrix.
inline Vec3 TransformPoint(const Mat4& _m, Vec3 _p) {
    Vec4 r = _m * Vec4{_p.x, _p.y, _p.z, 1.0f};
    return {r.x, r.y, r.z};
}

// _d as a direction (w = 0): the matrix without its translation.
inline Vec3 TransformDirection(const Mat4& _m, Vec3 _d) {
    Vec4 r = _m * Vec4{_d.x, _d.y, _d.z, 0.0f};
    return {r.x, r.y, r.z};
}

inline Mat4 Mat4::TRS(Vec3 _position, Quat _rotation, Vec3 _scale) {
    Mat3 r = Mat3::FromQuat(_rotation);
    Vec3 c0 = r.c0 * _scale.x, c1 = r.c1 * _scale.y, c2 = r.c2 * _scale.z;
    return {{c0.x, c0.y, c0.z, 0.0f},
            {c1.x, c1.y, c1.z, 0.0f},
            {c2.x, c2.y, c2.z, 0.0f},
            {_position.x, _position.y, _position.z, 1.0f}};
}

inline Mat4 Mat4::InverseTRS(Vec3 _position, Quat _rotation, Vec3 _scale) {
    // inverse = S^-1 * R^T * T^-1
    auto reciprocal = [](float _s) { return _s != 0.0f ? 1.0f / _s : 0.0f; };
    Vec3 inv{reciprocal(_scale.x), reciprocal(_scale.y), reciprocal(_scale.z)};
    Mat3 rt = Transpose(Mat3::FromQuat(_rotation));
    Vec3 c0 = Scale(rt.c0, inv), c1 = Scale(rt.c1, inv), c2 = Scale(rt.c2, inv);
    Vec3 t = -(c0 * _position.x + c1 * _position.y + c2 * _position.z);
    return {{c0.x, c0.y, c0.z, 0.0f}, {c1.x, c1.y, c1.z, 0.0f}, {c2.x, c2.y, c2.z, 0.0f}, {t.x, t.y, t.z, 1.0f}};
}

} // namespace Platform
