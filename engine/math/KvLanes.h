#pragma once

#include <cstdint>

#include "engine/math/KvMath.h"
#include "platform/base/Vec4.h"

// The lane loops also get an AVX2 build, picked when the program loads; every
// lane rounds alike in both builds, so the pick never changes a result. Put on
// a function's definition only.
#if defined(__x86_64__) && !defined(__AVX2__) && !defined(KV_BASELINE_LANES)
#define KV_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KV_LANE_CLONES
#endif

namespace Lattix {

// N 4-vectors seen as N lanes of x, y, z and w (a 4 x N transpose), so that
// four or eight links or nodes are worked on at once; a lane is the arithmetic
// of one of them, so the bits are those of one after another. Eight lanes are
// two four-lane transposes side by side, one per 128-bit half.
template <int N> struct KvLanesOf {
    using F = typename KvMath::Lanes<N>::F;
    using M = typename KvMath::Lanes<N>::M;
    F x, y, z, w;

    // The four-lane transpose of a, b, c, d; with eight lanes each operand
    // holds vector i in its low half and vector i + 4 in its high half.
    [[gnu::always_inline]] static KvLanesOf Transpose(F _a, F _b, F _c, F _d) {
        if constexpr (N == 4) {
            const F ab0 = __builtin_shuffle(_a, _b, M{0, 4, 1, 5}); // ax bx ay by
            const F cd0 = __builtin_shuffle(_c, _d, M{0, 4, 1, 5});
            const F ab1 = __builtin_shuffle(_a, _b, M{2, 6, 3, 7}); // az bz aw bw
            const F cd1 = __builtin_shuffle(_c, _d, M{2, 6, 3, 7});
            return {__builtin_shuffle(ab0, cd0, M{0, 1, 4, 5}), __builtin_shuffle(ab0, cd0, M{2, 3, 6, 7}),
                    __builtin_shuffle(ab1, cd1, M{0, 1, 4, 5}), __builtin_shuffle(ab1, cd1, M{2, 3, 6, 7})};
        } else {
            const F ab0 = __builtin_shuffle(_a, _b, M{0, 8, 1, 9, 4, 12, 5, 13});
            const F cd0 = __builtin_shuffle(_c, _d, M{0, 8, 1, 9, 4, 12, 5, 13});
            const F ab1 = __builtin_shuffle(_a, _b, M{2, 10, 3, 11, 6, 14, 7, 15});
            const F cd1 = __builtin_shuffle(_c, _d, M{2, 10, 3, 11, 6, 14, 7, 15});
            return {__builtin_shuffle(ab0, cd0, M{0, 1, 8, 9, 4, 5, 12, 13}),
                    __builtin_shuffle(ab0, cd0, M{2, 3, 10, 11, 6, 7, 14, 15}),
                    __builtin_shuffle(ab1, cd1, M{0, 1, 8, 9, 4, 5, 12, 13}),
                    __builtin_shuffle(ab1, cd1, M{2, 3, 10, 11, 6, 7, 14, 15})};
        }
    }

    [[gnu::always_inline]] static KvLanesOf Of(KvMath::Simd _a, KvMath::Simd _b, KvMath::Simd _c, KvMath::Simd _d)
        requires(N == 4)
    {
        return Transpose(_a, _b, _c, _d);
    }

    [[gnu::always_inline]] static KvLanesOf Of(const Platform::Vec4& _a, const Platform::Vec4& _b,
                                               const Platform::Vec4& _c, const Platform::Vec4& _d)
        requires(N == 4)
    {
        return Of(KvMath::V(_a), KvMath::V(_b), KvMath::V(_c), KvMath::V(_d));
    }

    // The vectors `_at(0)` to `_at(N - 1)`.
    template <typename At> [[gnu::always_inline]] static KvLanesOf LoadWith(At&& _at) {
        if constexpr (N == 4) {
            return Of(_at(0), _at(1), _at(2), _at(3));
        } else {
            auto join = [&](int _i) {
                return F(__builtin_shufflevector(KvMath::V(_at(_i)), KvMath::V(_at(_i + 4)), 0, 1, 2, 3, 4, 5, 6, 7));
            };
            return Transpose(join(0), join(1), join(2), join(3));
        }
    }

    // Elements `_n[0]`, `_n[_stride]`, ... `_n[(N - 1) _stride]` of `_v`.
    [[gnu::always_inline]] static KvLanesOf Gather(const Platform::Vec4* _v, const uint32_t* _n, int _stride) {
        return LoadWith([&](int _i) -> const Platform::Vec4& { return _v[_n[_i * _stride]]; });
    }

    // Lane i into `_at(i)`.
    template <typename At> [[gnu::always_inline]] void StoreWith(At&& _at) const {
        const KvLanesOf t = Transpose(x, y, z, w);
        if constexpr (N == 4) {
            _at(0) = KvMath::V(t.x);
            _at(1) = KvMath::V(t.y);
            _at(2) = KvMath::V(t.z);
            _at(3) = KvMath::V(t.w);
        } else {
            // Written out: a loop here is left rolled, through the stack.
            auto halves = [&](int _i, F _v) {
                _at(_i) = KvMath::V(KvMath::Simd(__builtin_shufflevector(_v, _v, 0, 1, 2, 3)));
                _at(_i + 4) = KvMath::V(KvMath::Simd(__builtin_shufflevector(_v, _v, 4, 5, 6, 7)));
            };
            halves(0, t.x);
            halves(1, t.y);
            halves(2, t.z);
            halves(3, t.w);
        }
    }

    [[gnu::always_inline]] void Store(Platform::Vec4* _a, Platform::Vec4* _b, Platform::Vec4* _c,
                                      Platform::Vec4* _d) const
        requires(N == 4)
    {
        Platform::Vec4* const p[4] = {_a, _b, _c, _d};
        StoreWith([&](int _i) -> Platform::Vec4& { return *p[_i]; });
    }
};

using KvLanes = KvLanesOf<4>;

} // namespace Lattix
