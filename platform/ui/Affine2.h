#pragma once

#include "platform/base/Vec2.h"

namespace Platform::Ui {

// A 2-D affine map in panel space (y down): x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 Translation(float _x, float _y) { return {1.0f, 0.0f, 0.0f, 1.0f, _x, _y}; }
    static Affine2 Scale(float _x, float _y) { return {_x, 0.0f, 0.0f, _y, 0.0f, 0.0f}; }
    // Clockwise on screen for positive degrees, since y grows downward.
    static Affine2 Rotation(float _degrees);

    // This map after `_inner`: (this * inner)(p) = this(inner(p)).
    Affine2 operator*(const Affine2& _inner) const;
    Vec2 Apply(Vec2 _point) const { return {a * _point.x + c * _point.y + tx, b * _point.x + d * _point.y + ty}; }
    // The inverse map; a degenerate map (zero scale) gives the identity.
    Affine2 Inverse() const;
};

} // namespace Platform::Ui
