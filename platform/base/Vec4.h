#pragma once

namespace Platform {

// A 4-vector of single-precision floats; 16 bytes, 16-byte aligned so the
// physics core can load it as one vector register.
struct alignas(16) Vec4 {
    float x, y, z, w;
};

static_assert(sizeof(Vec4) == 16);

} // namespace Platform
