#pragma once

#include <cmath>
#include <cstdint>

#include "engine/collision/KvGeom.h"
#include "engine/math/KvMath.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// The support mapping of one triangle; indices 0, 1, 2 name p0, p1, p2.
struct KvFaceSupport {
    Platform::Vec3 p0;
    Platform::Vec3 p1;
    Platform::Vec3 p2;

    KvFaceSupport(const Platform::Vec3& _a, const Platform::Vec3& _b, const Platform::Vec3& _c)
        : p0(_a), p1(_b), p2(_c) {}

    // The lowest index within Epsilon of the greatest dot product; a NaN dot product also
    // selects, so NaN input gives 0.
    uint32_t Support(const Platform::Vec3& _dir) const {
        const float da = KvMath::dot(_dir, p0);
        const float db = KvMath::dot(_dir, p1);
        const float dc = KvMath::dot(_dir, p2);
        const float threshold = KvMath::Max(da, KvMath::Max(db, dc)) - KvGeom::Epsilon; // Max skips a NaN operand
        if (!(da < threshold)) return 0;
        if (!(db < threshold)) return 1;
        return 2;
    }

    // Any index other than 0 and 1 reads p2.
    Platform::Vec3 Vertex(uint32_t _i) const { return _i == 0 ? p0 : (_i == 1 ? p1 : p2); }
};

} // namespace Lattix
