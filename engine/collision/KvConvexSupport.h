#pragma once

#include <cstdint>

#include "engine/math/KvVec.h"
#include "engine/containers/KvHandle.h"
#include "engine/math/KvMath.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// The support mapping of a point cloud: 4-vectors with a 16-byte stride, only x, y, z read.
struct KvConvexSupport {
    const Platform::Vec4* points; // a shape instance's transformed vertices
    uint32_t count;

    // The lowest index among exact ties of the greatest dot product. KvNone for an empty
    // cloud, or when no dot product rises above -FLT_MAX (all NaN, say).
    uint32_t Support(const Platform::Vec3& _dir) const {
        float best = -KvMath::SIMD_MAX.x;
        uint32_t result = KvNone;
        for (uint32_t i = 0; i < count; ++i) {
            const float d = KvMath::dot(_dir, KvXyz(points[i]));
            if (best < d) {
                best = d;
                result = i;
            }
        }
        return result;
    }

    Platform::Vec3 Vertex(uint32_t _i) const { return KvXyz(points[_i]); }
};

} // namespace Lattix
