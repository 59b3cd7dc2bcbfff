#pragma once

#include "platform/base/Vec3.h"

namespace Platform {

// A rotation quaternion (x, y, z, w) with w the scalar part. Angles in the
// helpers are degrees; axes follow the platform's convention: x right, y up,
// z forward, a positive turn about y turning forward towards right.
struct alignas(16) Quat {
    float x, y, z, w;

    bool operator==(const Quat&) const = default;

    static Quat Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // A turn of _degrees about _axis (normalised here); identity for a zero axis.
    static Quat AngleAxis(float _degrees, Vec3 _axis);
    // Turns about z, then x, then y (roll, pitch, yaw), in degrees.
    static Quat Euler(float _x, float _y, float _z);
    static Quat Euler(Vec3 _degrees) { return Euler(_degrees.x, _degrees.y, _degrees.z); }
    // The rotation whose forward (z) is _forward and whose up is as close to _up as
    // possible; identity for a zero _forward.
    static Quat LookRotation(Vec3 _forward, Vec3 _up = {0.0f, 1.0f, 0.0f});
};

// Hamilton product: (_a * _b) turns by _b first, then by _a.
inline Quat operator*(Quat _a, Quat _b) {
    return {
        _a.w * _b.x + _a.x * _b.w + _a.y * _b.z - _a.z * _b.y, _a.w * _b.y - _a.x * _b.z + _a.y * _b.w + _a.z * _b.x,
        _a.w * _b.z + _a.x * _b.y - _a.y * _b.x + _a.z * _b.w, _a.w * _b.w - _a.x * _b.x - _a.y * _b.y - _a.z * _b.z};
}

// _v rotated by the unit quaternion _q.
inline Vec3 operator*(Quat _q, Vec3 _v) {
    Vec3 u{_q.x, _q.y, _q.z};
    Vec3 t = Cross(u, _v) * 2.0f;
    return _v + t * _q.w + Cross(u, t);
}

inline float Dot(Quat _a, Quat _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z + _a.w * _b.w; }
inline Quat Conjugate(Quat _q) { return {-_q.x, -_q.y, -_q.z, _q.w}; }

// The inverse rotation; for a unit quaternion the conjugate.
inline Quat Inverse(Quat _q) {
    float n = Dot(_q, _q);
    if (n <= 0.0f) return Quat::Identity();
    return {-_q.x / n, -_q.y / n, -_q.z / n, _q.w / n};
}

// _q scaled to unit length; identity when it is nearly zero.
Quat Normalized(Quat _q);

// Spherical interpolation along the shorter arc, _t clamped to 0..1.
Quat Slerp(Quat _a, Quat _b, float _t);

// The angle in degrees between two rotations (0..180).
float Angle(Quat _a, Quat _b);

// The turn of _q as an angle (degrees, 0..360) about a unit axis; axis x for no turn.
void ToAngleAxis(Quat _q, float& _degrees, Vec3& _axis);

struct Mat3;
// The quaternion of an orthonormal rotation matrix.
Quat FromRotationMatrix(const Mat3& _m);

// The Euler angles (degrees, each in 0..360) that Quat::Euler turns back into _q.
Vec3 EulerAngles(Quat _q);

} // namespace Platform
