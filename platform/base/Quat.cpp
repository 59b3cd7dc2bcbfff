/*
 * Builds, blends and takes apart rotation quaternions, with no state kept between calls. Euler
 * turns are products of axis-angle turns, while a look direction becomes three perpendicular axes,
 * then a matrix, then a quaternion. The way back to Euler angles also runs through a matrix.
 * Lengths close to zero are caught before they divide.
 */
#include "platform/base/Quat.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Mat3.h"
#include "platform/base/Scalar.h"

namespace Platform {

namespace {

float WrapDegrees(float _degrees) {
    float wrapped = std::fmod(_degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which has to read 0 to
    // stay below the upper end.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

} // namespace

// The quaternion of an orthonormal rotation matrix (Shepperd's method: divide by
// the largest of the four candidates to stay accurate).
Quat FromRotationMatrix(const Mat3& _m) {
    float m00 = _m.c0.x, m11 = _m.c1.y, m22 = _m.c2.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        // In each branch s is four times the component taken as 0.25 * s. The identity has trace
        // 3, so s = 4 and w = 1.
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(_m.c1.z - _m.c2.y) / s, (_m.c2.x - _m.c0.z) / s, (_m.c0.y - _m.c1.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (_m.c1.x + _m.c0.y) / s, (_m.c2.x + _m.c0.z) / s, (_m.c1.z - _m.c2.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(_m.c1.x + _m.c0.y) / s, 0.25f * s, (_m.c2.y + _m.c1.z) / s, (_m.c2.x - _m.c0.z) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(_m.c2.x + _m.c0.z) / s, (_m.c2.y + _m.c1.z) / s, 0.25f * s, (_m.c0.y - _m.c1.x) / s};
    }
    return Normalized(q);
}

Quat Quat::AngleAxis(float _degrees, Vec3 _axis) {
    float length = Length(_axis);
    if (length <= 0.0f) return Identity();
    float half = _degrees * Deg2Rad * 0.5f;
    // Dividing by the length here normalises the axis and scales it by the half-angle sine in one
    // step: 90 degrees about (0, 2, 0) gives y = w = 0.7071.
    Vec3 axis = _axis * (std::sin(half) / length);
    return {axis.x, axis.y, axis.z, std::cos(half)};
}

Quat Quat::Euler(float _x, float _y, float _z) {
    return AngleAxis(_y, {0.0f, 1.0f, 0.0f}) * AngleAxis(_x, {1.0f, 0.0f, 0.0f}) * AngleAxis(_z, {0.0f, 0.0f, 1.0f});
}

Quat Quat::LookRotation(Vec3 _forward, Vec3 _up) {
    Vec3 forward = Normalized(_forward);
    if (LengthSquared(forward) == 0.0f) return Identity();
    Vec3 right = Cross(_up, forward);
    if (LengthSquared(right) < 1e-12f) {
        // _up along _forward: any right-angle partner will do.
        Vec3 other = std::fabs(forward.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        right = Cross(other, forward);
    }
    right = Normalized(right);
    // Already unit length, since forward and right are perpendicular unit vectors.
    Vec3 up = Cross(forward, right);
    return FromRotationMatrix({right, up, forward});
}

Quat Normalized(Quat _q) {
    float length = std::sqrt(Dot(_q, _q));
    if (length < 1e-12f) return Quat::Identity();
    return {_q.x / length, _q.y / length, _q.z / length, _q.w / length};
}

Quat Slerp(Quat _a, Quat _b, float _t) {
    float t = std::clamp(_t, 0.0f, 1.0f);
    float cosine = Dot(_a, _b);
    // q and -q are the same rotation; flipping one operand makes the blend take the shorter arc.
    if (cosine < 0.0f) {
        _b = {-_b.x, -_b.y, -_b.z, -_b.w};
        cosine = -cosine;
    }
    float wa, wb;
    if (cosine > 0.9995f) {
        // Nearly the same rotation: a normalised straight blend is accurate and stable.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(cosine);
        float sine = std::sin(theta);
        // Halfway between quaternions 60 degrees apart, both weights are sin 30 / sin 60 = 0.577.
        wa = std::sin((1.0f - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    return Normalized({_a.x * wa + _b.x * wb, _a.y * wa + _b.y * wb, _a.z * wa + _b.z * wb, _a.w * wa + _b.w * wb});
}

float Angle(Quat _a, Quat _b) {
    // The absolute value treats q and -q as equal, and the cap keeps rounding above 1 from making
    // acos return NaN.
    float cosine = std::min(std::fabs(Dot(_a, _b)), 1.0f);
    // Turns below about 0.16 degrees read as 0.
    return cosine > 1.0f - 1e-6f ? 0.0f : std::acos(cosine) * 2.0f * Rad2Deg;
}

void ToAngleAxis(Quat _q, float& _degrees, Vec3& _axis) {
    Quat q = Normalized(_q);
    float w = std::clamp(q.w, -1.0f, 1.0f);
    _degrees = 2.0f * std::acos(w) * Rad2Deg;
    // With w the cosine of the half angle, this is its sine, the length of (x, y, z). It vanishes
    // when there is no turn, leaving no axis to recover.
    float s = std::sqrt(1.0f - w * w);
    _axis = s < 1e-6f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{q.x / s, q.y / s, q.z / s};
}

Vec3 EulerAngles(Quat _q) {
    // The rotation matrix is Ry(y) Rx(x) Rz(z); its (1,2) entry is -sin(x).
    Mat3 m = Mat3::FromQuat(Normalized(_q));
    float m12 = m.c2.y;
    float x, y, z;
    if (std::fabs(m12) < 0.9999999f) {
        x = std::asin(-m12);
        // Both arguments carry the same factor cos(x), which is not negative here and so leaves
        // the angle unchanged. Pitch stays within 90 degrees of level, so Euler(100, 0, 0) comes
        // back as (80, 180, 180).
        y = std::atan2(m.c2.x, m.c2.z);
        z = std::atan2(m.c0.y, m.c1.y);
    } else {
        // Looking straight up or down: roll and yaw share one axis, so roll is 0.
        x = m12 < 0.0f ? Pi * 0.5f : -Pi * 0.5f;
        y = std::atan2(-m.c0.z, m.c0.x);
        z = 0.0f;
    }
    return {WrapDegrees(x * Rad2Deg), WrapDegrees(y * Rad2Deg), WrapDegrees(z * Rad2Deg)};
}

} // namespace Platform
