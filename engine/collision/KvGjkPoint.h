#pragma once

#include <cstdint>

#include "platform/base/Vec3.h"

namespace Lattix {

// One point of a closest-feature simplex or of the expanding polytope (KvGjk::Point).
struct KvGjkPoint {
    Platform::Vec3 p; // vertex of A minus vertex of B: a point of the Minkowski difference A - B
    float s;          // barycentric weight
    uint32_t a;       // vertex index in A
    uint32_t b;       // vertex index in B
};

} // namespace Lattix
