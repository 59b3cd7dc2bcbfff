#pragma once

namespace Platform {

// A 2-vector of single-precision floats.
struct Vec2 {
    float x, y;
};

} // namespace Platform
