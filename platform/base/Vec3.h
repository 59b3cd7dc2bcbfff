#pragma once

namespace Platform {

// A 3-vector of single-precision floats (metres, world axes unless noted).
struct Vec3 {
    float x, y, z;
};

} // namespace Platform
