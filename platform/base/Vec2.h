#pragma once

#include <cmath>

namespace Platform {

// A 2-vector of single-precision floats.
struct Vec2 {
    float x, y;

    bool operator==(const Vec2&) const = default;
};

inline Vec2 operator+(Vec2 _a, Vec2 _b) { return {_a.x + _b.x, _a.y + _b.y}; }
inline Vec2 operator-(Vec2 _a, Vec2 _b) { return {_a.x - _b.x, _a.y - _b.y}; }
inline Vec2 operator-(Vec2 _a) { return {-_a.x, -_a.y}; }
inline Vec2 operator*(Vec2 _a, float _s) { return {_a.x * _s, _a.y * _s}; }
inline Vec2 operator*(float _s, Vec2 _a) { return {_a.x * _s, _a.y * _s}; }
inline Vec2 operator/(Vec2 _a, float _s) { return {_a.x / _s, _a.y / _s}; }
inline Vec2& operator+=(Vec2& _a, Vec2 _b) { return _a = _a + _b; }
inline Vec2& operator-=(Vec2& _a, Vec2 _b) { return _a = _a - _b; }
inline Vec2& operator*=(Vec2& _a, float _s) { return _a = _a * _s; }
inline Vec2& operator/=(Vec2& _a, float _s) { return _a = _a / _s; }

// Component-wise product.
inline Vec2 Scale(Vec2 _a, Vec2 _b) { return {_a.x * _b.x, _a.y * _b.y}; }
inline float Dot(Vec2 _a, Vec2 _b) { return _a.x * _b.x + _a.y * _b.y; }
inline float LengthSquared(Vec2 _a) { return Dot(_a, _a); }
inline float Length(Vec2 _a) { return std::sqrt(LengthSquared(_a)); }
inline float Distance(Vec2 _a, Vec2 _b) { return Length(_a - _b); }

// The unit vector along _a; the zero vector when _a is shorter than 1e-5.
inline Vec2 Normalized(Vec2 _a) {
    float length = Length(_a);
    return length > 1e-5f ? _a / length : Vec2{0.0f, 0.0f};
}

// _a + (_b - _a) * _t with _t not clamped.
inline Vec2 Lerp(Vec2 _a, Vec2 _b, float _t) { return _a + (_b - _a) * _t; }

} // namespace Platform
