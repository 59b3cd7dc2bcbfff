/*
 * Builds, chains and inverts 2-D affine maps as plain values.
 */
#include "platform/ui/Affine2.h"

#include <cmath>
#include <numbers>

namespace Platform::Ui {

Affine2 Affine2::Rotation(float _degrees) {
    const float radians = _degrees * (std::numbers::pi_v<float> / 180.0f);
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // At 90 degrees this is about {0, 1, -1, 0}, which takes (1, 0) to (0, 1), from right to down.
    return {cosine, sine, -sine, cosine, 0.0f, 0.0f};
}

Affine2 Affine2::operator*(const Affine2& _inner) const {
    return {a * _inner.a + c * _inner.b, b * _inner.a + d * _inner.b,        a * _inner.c + c * _inner.d,
            b * _inner.c + d * _inner.d, a * _inner.tx + c * _inner.ty + tx, b * _inner.tx + d * _inner.ty + ty};
}

Affine2 Affine2::Inverse() const {
    const float determinant = a * d - b * c;
    if (determinant == 0.0f || !std::isfinite(determinant)) return {};
    const float inverse = 1.0f / determinant;
    const float ia = d * inverse;
    const float ib = -b * inverse;
    const float ic = -c * inverse;
    const float id = a * inverse;
    // The offset is undone after the linear part: x' = 2x + 10 inverts to x = 0.5x' - 5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

} // namespace Platform::Ui
