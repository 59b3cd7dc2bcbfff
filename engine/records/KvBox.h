#pragma once

#include <cmath>
#include <cstdint>

#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// The axis-aligned box of a run of points as centre and size; NaN components
// are skipped. No point gives centre 0 and size -infinity.
inline void KvBoxOfPoints(const Platform::Vec4* _points, int32_t _count, Platform::Vec3& _centre,
                          Platform::Vec3& _size) {
    constexpr float Max = 3.4028235e38f;
    float lo[3] = {Max, Max, Max};
    float hi[3] = {-Max, -Max, -Max};
    for (int32_t i = 0; i < _count; ++i) {
        const float p[3] = {_points[i].x, _points[i].y, _points[i].z};
        for (int a = 0; a < 3; ++a) {
            if (std::isnan(p[a])) continue;
            if (p[a] < lo[a]) lo[a] = p[a];
            if (p[a] > hi[a]) hi[a] = p[a];
        }
    }
    _centre = Platform::Vec3{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    _size = Platform::Vec3{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

} // namespace Lattix
