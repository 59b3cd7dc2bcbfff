#pragma once

#include "platform/base/Vec3.h"

namespace Platform {

// A 3x3 matrix stored as its columns; it multiplies column vectors.
struct Mat3 {
    Vec3 c0, c1, c2;
};

} // namespace Platform
