#pragma once

#include <string_view>

namespace Platform {

// An RGBA colour of floats, not premultiplied. Channels are 0..1 for ordinary
// colours; lighting and emission colours may go above 1 (bright enough to bloom).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // The hex digits of an HTML colour less its "#": RGB, RGBA, RRGGBB or RRGGBBAA (alpha 1
    // when left out). False, and _out untouched, for anything else.
    static bool TryParseHex(std::string_view _hex, Color& _out);
};

inline Color operator*(Color _a, Color _b) { return {_a.r * _b.r, _a.g * _b.g, _a.b * _b.b, _a.a * _b.a}; }
inline Color operator*(Color _c, float _s) { return {_c.r * _s, _c.g * _s, _c.b * _s, _c.a * _s}; }
inline Color operator+(Color _a, Color _b) { return {_a.r + _b.r, _a.g + _b.g, _a.b + _b.b, _a.a + _b.a}; }

// _a + (_b - _a) * _t per channel, _t not clamped.
inline Color Lerp(Color _a, Color _b, float _t) {
    return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}

} // namespace Platform
