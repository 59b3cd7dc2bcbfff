#pragma once

#include <cmath>

namespace Platform {

// A 3-vector of single-precision floats (metres, world axes unless noted).
struct Vec3 {
    float x, y, z;

    bool operator==(const Vec3&) const = default;
};

inline Vec3 operator+(Vec3 _a, Vec3 _b) { return {_a.x + _b.x, _a.y + _b.y, _a.z + _b.z}; }
inline Vec3 operator-(Vec3 _a, Vec3 _b) { return {_a.x - _b.x, _a.y - _b.y, _a.z - _b.z}; }
inline Vec3 operator-(Vec3 _a) { return {-_a.x, -_a.y, -_a.z}; }
inline Vec3 operator*(Vec3 _a, float _s) { return {_a.x * _s, _a.y * _s, _a.z * _s}; }
inline Vec3 operator*(float _s, Vec3 _a) { return {_a.x * _s, _a.y * _s, _a.z * _s}; }
inline Vec3 operator/(Vec3 _a, float _s) { return {_a.x / _s, _a.y / _s, _a.z / _s}; }
inline Vec3& operator+=(Vec3& _a, Vec3 _b) { return _a = _a + _b; }
inline Vec3& operator-=(Vec3& _a, Vec3 _b) { return _a = _a - _b; }
inline Vec3& operator*=(Vec3& _a, float _s) { return _a = _a * _s; }
inline Vec3& operator/=(Vec3& _a, float _s) { return _a = _a / _s; }

// Component-wise product and quotient.
inline Vec3 Scale(Vec3 _a, Vec3 _b) { return {_a.x * _b.x, _a.y * _b.y, _a.z * _b.z}; }
inline Vec3 Divide(Vec3 _a, Vec3 _b) { return {_a.x / _b.x, _a.y / _b.y, _a.z / _b.z}; }

inline float Dot(Vec3 _a, Vec3 _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z; }
inline Vec3 Cross(Vec3 _a, Vec3 _b) {
    return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x};
}
inline float LengthSquared(Vec3 _a) { return Dot(_a, _a); }
inline float Length(Vec3 _a) { return std::sqrt(LengthSquared(_a)); }
inline float Distance(Vec3 _a, Vec3 _b) { return Length(_a - _b); }

// The unit vector along _a; the zero vector when _a is shorter than 1e-5.
inline Vec3 Normalized(Vec3 _a) {
    float length = Length(_a);
    return length > 1e-5f ? _a / length : Vec3{0.0f, 0.0f, 0.0f};
}

// _a + (_b - _a) * _t with _t not clamped.
inline Vec3 Lerp(Vec3 _a, Vec3 _b, float _t) { return _a + (_b - _a) * _t; }

} // namespace Platform
