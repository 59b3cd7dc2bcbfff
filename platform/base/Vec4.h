#pragma once

#include <cmath>

namespace Platform {

// A 4-vector of single-precision floats; 16 bytes, 16-byte aligned so the
// physics core can load it as one vector register.
struct alignas(16) Vec4 {
    float x, y, z, w;

    bool operator==(const Vec4&) const = default;
};

static_assert(sizeof(Vec4) == 16);

inline Vec4 operator+(Vec4 _a, Vec4 _b) { return {_a.x + _b.x, _a.y + _b.y, _a.z + _b.z, _a.w + _b.w}; }
inline Vec4 operator-(Vec4 _a, Vec4 _b) { return {_a.x - _b.x, _a.y - _b.y, _a.z - _b.z, _a.w - _b.w}; }
inline Vec4 operator-(Vec4 _a) { return {-_a.x, -_a.y, -_a.z, -_a.w}; }
inline Vec4 operator*(Vec4 _a, float _s) { return {_a.x * _s, _a.y * _s, _a.z * _s, _a.w * _s}; }
inline Vec4 operator*(float _s, Vec4 _a) { return {_a.x * _s, _a.y * _s, _a.z * _s, _a.w * _s}; }
inline Vec4 operator/(Vec4 _a, float _s) { return {_a.x / _s, _a.y / _s, _a.z / _s, _a.w / _s}; }
inline Vec4& operator+=(Vec4& _a, Vec4 _b) { return _a = _a + _b; }
inline Vec4& operator-=(Vec4& _a, Vec4 _b) { return _a = _a - _b; }
inline Vec4& operator*=(Vec4& _a, float _s) { return _a = _a * _s; }
inline Vec4& operator/=(Vec4& _a, float _s) { return _a = _a / _s; }

// Component-wise product.
inline Vec4 Scale(Vec4 _a, Vec4 _b) { return {_a.x * _b.x, _a.y * _b.y, _a.z * _b.z, _a.w * _b.w}; }
inline float Dot(Vec4 _a, Vec4 _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z + _a.w * _b.w; }
inline float LengthSquared(Vec4 _a) { return Dot(_a, _a); }
inline float Length(Vec4 _a) { return std::sqrt(LengthSquared(_a)); }

// The unit vector along _a; the zero vector when _a is shorter than 1e-5.
inline Vec4 Normalized(Vec4 _a) {
    float length = Length(_a);
    return length > 1e-5f ? _a / length : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

// _a + (_b - _a) * _t with _t not clamped.
inline Vec4 Lerp(Vec4 _a, Vec4 _b, float _t) { return _a + (_b - _a) * _t; }

} // namespace Platform
