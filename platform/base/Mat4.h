#pragma once

#include "platform/base/Vec4.h"

namespace Platform {

// A 4x4 matrix stored as its columns (translation in c3); it multiplies column
// vectors. As 16 floats it is column-major, translation in floats 12 to 14.
struct alignas(16) Mat4 {
    Vec4 c0, c1, c2, c3;
};

static_assert(sizeof(Mat4) == 64);

} // namespace Platform
