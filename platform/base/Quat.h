#pragma once

namespace Platform {

// A rotation quaternion (x, y, z, w) with w the scalar part.
struct alignas(16) Quat {
    float x, y, z, w;
};

} // namespace Platform
