#pragma once

#include <cstdint>

#include "engine/math/KvMath.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// Four 4-vectors seen as four lanes of x, y, z and w (a 4 x 4 transpose), so
// that four links or nodes are worked on at once; a lane is the arithmetic of
// one of them, so the bits are those of one after another.
struct KvLanes {
    KvMath::Simd x, y, z, w;

    [[gnu::always_inline]] static KvLanes Of(KvMath::Simd _a, KvMath::Simd _b, KvMath::Simd _c, KvMath::Simd _d) {
        using M = KvMath::Mask;
        const KvMath::Simd ab0 = __builtin_shuffle(_a, _b, M{0, 4, 1, 5}); // ax bx ay by
        const KvMath::Simd cd0 = __builtin_shuffle(_c, _d, M{0, 4, 1, 5});
        const KvMath::Simd ab1 = __builtin_shuffle(_a, _b, M{2, 6, 3, 7}); // az bz aw bw
        const KvMath::Simd cd1 = __builtin_shuffle(_c, _d, M{2, 6, 3, 7});
        return KvLanes{__builtin_shuffle(ab0, cd0, M{0, 1, 4, 5}), __builtin_shuffle(ab0, cd0, M{2, 3, 6, 7}),
                       __builtin_shuffle(ab1, cd1, M{0, 1, 4, 5}), __builtin_shuffle(ab1, cd1, M{2, 3, 6, 7})};
    }

    [[gnu::always_inline]] static KvLanes Of(const Platform::Vec4& _a, const Platform::Vec4& _b,
                                             const Platform::Vec4& _c, const Platform::Vec4& _d) {
        return Of(KvMath::V(_a), KvMath::V(_b), KvMath::V(_c), KvMath::V(_d));
    }

    // Elements `_n[0]`, `_n[_stride]`, `_n[2 _stride]` and `_n[3 _stride]` of `_v`.
    [[gnu::always_inline]] static KvLanes Gather(const Platform::Vec4* _v, const uint32_t* _n, int _stride) {
        return Of(_v[_n[0]], _v[_n[_stride]], _v[_n[2 * _stride]], _v[_n[3 * _stride]]);
    }

    [[gnu::always_inline]] void Store(Platform::Vec4* _a, Platform::Vec4* _b, Platform::Vec4* _c,
                                      Platform::Vec4* _d) const {
        const KvLanes t = Of(x, y, z, w);
        *_a = KvMath::V(t.x);
        *_b = KvMath::V(t.y);
        *_c = KvMath::V(t.z);
        *_d = KvMath::V(t.w);
    }
};

} // namespace Lattix
