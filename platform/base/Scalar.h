#pragma once

#include <cmath>
#include <limits>

namespace Platform {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

// The shortest signed turn from _current to _target, both in degrees, wrapped
// into (-180, 180].
inline float DeltaAngle(float _current, float _target) {
    float delta = _target - _current;
    delta -= std::floor(delta / 360.0f) * 360.0f;
    if (delta < 0.0f) delta = 0.0f;
    if (delta > 360.0f) delta = 360.0f;
    return delta > 180.0f ? delta - 360.0f : delta;
}

// _value limited to 0..1.
inline float Clamp01(float _value) { return _value < 0.0f ? 0.0f : (_value > 1.0f ? 1.0f : _value); }

// _current moved towards _target by at most _maxDelta, landing on it when closer.
inline float MoveTowards(float _current, float _target, float _maxDelta) {
    if (std::fabs(_target - _current) <= _maxDelta) return _target;
    return _current + std::copysign(_maxDelta, _target - _current);
}

// Equal within a relative tolerance of 1e-6, with a floor of 8 times the smallest float.
inline bool Approximately(float _a, float _b) {
    float tolerance = 1e-6f * std::fmax(std::fabs(_a), std::fabs(_b));
    return std::fabs(_b - _a) < std::fmax(tolerance, std::numeric_limits<float>::denorm_min() * 8.0f);
}

// The share of the remaining way that exponential smoothing with rate _k covers in
// _dt seconds: 1 - exp(-k dt), independent of the frame rate.
inline float SmoothingFactor(float _k, float _dt) { return 1.0f - std::exp(-_k * _dt); }

} // namespace Platform
