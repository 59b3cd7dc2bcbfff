#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

// On ARM64 the two estimates are the processor's own FRECPE and FRSQRTE: they
// are the defined bits under the FPCR that Linux and Android start every thread
// with (FZ = 0, DN = 0, AH = 0, round to nearest), which nothing here changes.
// KV_SOFTWARE_ESTIMATES keeps the software estimates there too.
#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif
#if defined(__aarch64__) && !defined(KV_SOFTWARE_ESTIMATES)
#define KV_ESTIMATE_INSTRUCTIONS 1
#else
#define KV_ESTIMATE_INSTRUCTIONS 0
#endif

namespace Lattix {

// The physics core's maths. Every result is the same bits on every processor: the two
// estimates are the ARMv8-A FRECPE and FRSQRTE (FPCR.FZ = 0, DN = 0, round to nearest)
// computed in software (on ARM64 the instructions themselves), and all other arithmetic rounds each multiplication and addition
// on its own in the order written here. Callers choose per site between a bare estimate
// and the estimate refined by two Newton steps; that choice is part of the results.
class KvMath {
public:
    // Vectors of N lanes; the GCC vector extension maps them to SSE, AVX and
    // NEON alike (eight lanes are two 128-bit halves without AVX). Aligned to
    // 16 bytes at most, like the native memory they are kept in.
    template <int N> struct Lanes {
        typedef float F __attribute__((vector_size(4 * N), aligned(16)));
        typedef std::int32_t M __attribute__((vector_size(4 * N), aligned(16))); // all ones or zero
        typedef std::uint32_t U __attribute__((vector_size(4 * N), aligned(16)));
        typedef double D __attribute__((vector_size(8 * N), aligned(16)));
    };
    using Simd = Lanes<4>::F; // 128 bits
    using Mask = Lanes<4>::M;
    using Simd8 = Lanes<8>::F;
    using Mask8 = Lanes<8>::M;

    template <typename V>
    static constexpr bool IsLanes = std::is_same_v<V, Lanes<4>::F> || std::is_same_v<V, Lanes<8>::F>;
    template <typename V> using LanesOf = Lanes<int(sizeof(V) / sizeof(float))>;

    static constexpr Platform::Vec4 simd_0{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Platform::Vec4 simd_1{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Platform::Vec4 simd_2{2.0f, 2.0f, 2.0f, 2.0f};
    static constexpr Platform::Vec4 simd_05{0.5f, 0.5f, 0.5f, 0.5f};
    static constexpr Platform::Vec4 simd_x{1.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Platform::Vec4 simd_y{0.0f, 1.0f, 0.0f, 0.0f};
    static constexpr Platform::Vec4 simd_z{0.0f, 0.0f, 1.0f, 0.0f};
    static constexpr Platform::Vec4 simd_w{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Platform::Vec4 simd_xyz{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr Platform::Vec4 simd_nnnp{-1.0f, -1.0f, -1.0f, 1.0f};
    static constexpr Platform::Vec4 SIMD_EPSILON{0x1p-23f, 0x1p-23f, 0x1p-23f, 0x1p-23f};
    static constexpr Platform::Vec4 SIMD_MAX{0x1.fffffep127f, 0x1.fffffep127f, 0x1.fffffep127f, 0x1.fffffep127f};

    // Reciprocal estimate, 8 significant bits (FRECPE).
    static float rcp_est(float _x) {
#if KV_ESTIMATE_INSTRUCTIONS
        return vrecpes_f32(_x);
#endif
        const std::uint32_t u = std::bit_cast<std::uint32_t>(_x);
        const std::uint32_t e = (u >> 23) & 0xFFu;
        // Normal inputs with a normal result (the result exponent 253 - e is at
        // least 1) take the table; the rest goes the long way.
        if (e - 1u < 252u) {
            return std::bit_cast<float>((u & 0x80000000u) | ((253u - e) << 23) |
                                        (std::uint32_t(s_rcpTable[(u >> 15) & 0xFFu]) << 15));
        }
        return RcpEstimateSpecial(u);
    }

    // Reciprocal square-root estimate, 8 significant bits (FRSQRTE).
    static float rsqrt_est(float _x) {
#if KV_ESTIMATE_INSTRUCTIONS
        return vrsqrtes_f32(_x);
#endif
        const std::uint32_t u = std::bit_cast<std::uint32_t>(_x);
        const std::uint32_t e = u >> 23; // the sign bit makes a negative input large
        if (e - 1u < 254u) {             // positive and normal: the table
            const std::uint32_t f = u & 0x7FFFFFu;
            const std::uint32_t a = (e & 1u) == 0 ? 256u + (f >> 15) : 128u + (f >> 16);
            return std::bit_cast<float>((((380u - e) / 2u) << 23) | (std::uint32_t(s_rsqrtTable[a]) << 15));
        }
        return RsqrtEstimateSpecial(u);
    }

    // The 9-bit table step of FRSQRTE: `_a` in [128, 512) to a result in [256, 512).
    // b is the largest integer with a b^2 < 2^28, found by bisection.
    static constexpr std::uint32_t RecipSqrtEstimate(std::uint32_t _a) {
        const std::uint64_t a = _a < 256u ? 2u * _a + 1u : 2u * (_a & ~1u) + 2u;
        constexpr std::uint64_t limit = std::uint64_t{1} << 28;
        std::uint64_t lo = 0, hi = std::uint64_t{1} << 14; // a lo^2 < limit <= a hi^2
        while (hi - lo > 1) {
            const std::uint64_t mid = (lo + hi) / 2;
            if (a * mid * mid < limit) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return static_cast<std::uint32_t>((lo + 1) / 2);
    }

    // Newton factor for a reciprocal: 2 - a b, formed in double and rounded once.
    static float rcp_step(float _a, float _b) {
        if (InfinityTimesZero(_a, _b)) return 2.0f;
        return static_cast<float>(2.0 - static_cast<double>(_a) * static_cast<double>(_b));
    }

    // Newton factor for a reciprocal square root: (3 - a b) / 2, formed in double and rounded once.
    static float rsqrt_step(float _a, float _b) {
        if (InfinityTimesZero(_a, _b)) return 1.5f;
        return static_cast<float>((3.0 - static_cast<double>(_a) * static_cast<double>(_b)) * 0.5);
    }

    // 1 / x: the estimate refined by two Newton steps.
    static float rcp(float _x) {
        const float e = rcp_est(_x);
        const float e1 = e * rcp_step(_x, e);
        return e1 * rcp_step(_x, e1);
    }

    static Platform::Vec4 rcp(const Platform::Vec4& _v) { return {rcp(_v.x), rcp(_v.y), rcp(_v.z), rcp(_v.w)}; }

    // 1 / sqrt(x): the estimate refined by two Newton steps; an infinite estimate (x = +0)
    // starts from 0, so rsqrt(+0) is 0.
    static float rsqrt(float _x) {
        float e = rsqrt_est(_x);
        if (std::bit_cast<std::uint32_t>(e) == 0x7F800000u) e = 0.0f;
        const float e1 = e * rsqrt_step(e * e, _x);
        return e1 * rsqrt_step(e1 * e1, _x);
    }

    static float sqrt(float _x) { return rsqrt(_x) * _x; }

    // Lanes of rcp and rsqrt, each lane the bits of the scalar function: the
    // estimates lane by lane, the Newton factors in double, all lanes at once.
    // Inlined always: they sit in the solver's inner loops.
    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rcp(V _x) {
        const V e = rcp_est(_x);
        const V e1 = e * rcp_step(_x, e);
        return e1 * rcp_step(_x, e1);
    }

    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rsqrt(V _x) {
        using M = typename LanesOf<V>::M;
        V e = rsqrt_est(_x);
        e = std::bit_cast<M>(e) == M{} + 0x7F800000 ? V{} : e;
        const V e1 = e * rsqrt_step(e * e, _x);
        return e1 * rsqrt_step(e1 * e1, _x);
    }

    // The estimates lane by lane: the table path on every lane, the long way
    // only for a lane that needs it.
    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rcp_est(V _x) {
#if KV_ESTIMATE_INSTRUCTIONS
        return EachHalf(_x, [](float32x4_t _h) { return vrecpeq_f32(_h); });
#endif
        using U = typename LanesOf<V>::U;
        const U u = std::bit_cast<U>(_x);
        const U e = (u >> 23) & 0xFFu;
        const U f = (u >> 15) & 0xFFu;
        U t;
#pragma GCC unroll 8
        for (int k = 0; k < Count<V>; ++k) t[k] = s_rcpTable[f[k]];
        U r = (u & 0x80000000u) | ((253u - e) << 23) | (t << 15);
        const auto special = (e - 1u) >= 252u;
        if (AnyLane(special)) {
            for (int k = 0; k < Count<V>; ++k) {
                if (special[k]) r[k] = std::bit_cast<std::uint32_t>(RcpEstimateSpecial(u[k]));
            }
        }
        return std::bit_cast<V>(r);
    }

    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rsqrt_est(V _x) {
#if KV_ESTIMATE_INSTRUCTIONS
        return EachHalf(_x, [](float32x4_t _h) { return vrsqrteq_f32(_h); });
#endif
        using U = typename LanesOf<V>::U;
        const U u = std::bit_cast<U>(_x);
        const U e = u >> 23;
        const U f = u & 0x7FFFFFu;
        const U a = (e & 1u) == 0u ? 256u + (f >> 15) : 128u + (f >> 16);
        U t;
#pragma GCC unroll 8
        for (int k = 0; k < Count<V>; ++k) t[k] = s_rsqrtTable[a[k] & 511u];
        U r = (((380u - e) >> 1) << 23) | (t << 15);
        const auto special = (e - 1u) >= 254u;
        if (AnyLane(special)) {
            for (int k = 0; k < Count<V>; ++k) {
                if (special[k]) r[k] = std::bit_cast<std::uint32_t>(RsqrtEstimateSpecial(u[k]));
            }
        }
        return std::bit_cast<V>(r);
    }

    // Whether any lane, or every lane, of a lane test is all ones.
    template <typename M> [[gnu::always_inline]] static bool AnyLane(M _m) { return LaneSigns(_m) != 0; }
    template <typename M> [[gnu::always_inline]] static bool AllLanes(M _m) {
        return LaneSigns(_m) == (1 << Count<M>) - 1;
    }

    // Lane square roots, correctly rounded like the scalar std::sqrt.
    [[gnu::always_inline]] static Simd SquareRoot(Simd _x) {
#if defined(__SSE__)
        return __builtin_ia32_sqrtps(_x);
#elif defined(__ARM_NEON)
        return vsqrtq_f32(_x);
#else
        return Simd{std::sqrt(_x[0]), std::sqrt(_x[1]), std::sqrt(_x[2]), std::sqrt(_x[3])};
#endif
    }

    // A template, so that only code that uses eight lanes meets their type.
    template <typename V>
        requires(IsLanes<V> && sizeof(V) == 32)
    [[gnu::always_inline]] static V SquareRoot(V _x) {
        const Simd lo = SquareRoot(Simd(__builtin_shufflevector(_x, _x, 0, 1, 2, 3)));
        const Simd hi = SquareRoot(Simd(__builtin_shufflevector(_x, _x, 4, 5, 6, 7)));
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    }

    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rcp_step(V _a, V _b) {
        using D = typename LanesOf<V>::D;
        const D p = __builtin_convertvector(_a, D) * __builtin_convertvector(_b, D);
        return Unless0TimesInfinity(__builtin_convertvector(2.0 - p, V), _a, _b, 2.0f);
    }

    template <typename V>
        requires IsLanes<V>
    [[gnu::always_inline]] static V rsqrt_step(V _a, V _b) {
        using D = typename LanesOf<V>::D;
        const D p = __builtin_convertvector(_a, D) * __builtin_convertvector(_b, D);
        return Unless0TimesInfinity(__builtin_convertvector((3.0 - p) * 0.5, V), _a, _b, 1.5f);
    }

    // fmin and fmax without the library call: a NaN operand gives the other one
    // (of two zeros either may come back, which no caller tells apart).
    static float Min(float _a, float _b) { return (_b < _a || _a != _a) ? _b : _a; }
    static float Max(float _a, float _b) { return (_b > _a || _a != _a) ? _b : _a; }

    static float dot(const Platform::Vec3& _a, const Platform::Vec3& _b) {
        return (_a.x * _b.x + _a.y * _b.y) + _a.z * _b.z;
    }

    static float dot3(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        return (_a.x * _b.x + _a.y * _b.y) + _a.z * _b.z;
    }

    static Platform::Vec3 cross(const Platform::Vec3& _a, const Platform::Vec3& _b) {
        return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x};
    }

    // w is a.w b.w - a.w b.w: 0 for finite w, NaN when either w is infinite or NaN.
    static Platform::Vec4 cross(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x,
                _a.w * _b.w - _a.w * _b.w};
    }

    static Platform::Vec4 mul(const Platform::Mat4& _m, const Platform::Vec4& _v) {
        return {((_m.c0.x * _v.x + _m.c1.x * _v.y) + _m.c2.x * _v.z) + _m.c3.x * _v.w,
                ((_m.c0.y * _v.x + _m.c1.y * _v.y) + _m.c2.y * _v.z) + _m.c3.y * _v.w,
                ((_m.c0.z * _v.x + _m.c1.z * _v.y) + _m.c2.z * _v.z) + _m.c3.z * _v.w,
                ((_m.c0.w * _v.x + _m.c1.w * _v.y) + _m.c2.w * _v.z) + _m.c3.w * _v.w};
    }

    static Platform::Mat4 mul(const Platform::Mat4& _a, const Platform::Mat4& _b);

    // Adjugate times the reciprocal of the determinant (one true division). No test for a
    // singular matrix: it gives infinities or NaNs.
    static Platform::Mat3 inverse(const Platform::Mat3& _m);
    static Platform::Mat4 inverse(const Platform::Mat4& _m);

    // The quaternion (x, y, z, w) of a rotation matrix, not normalised.
    static Platform::Quat quaternion(const Platform::Mat3& _m);

    static Simd V(const Platform::Vec4& _v) { return std::bit_cast<Simd>(_v); }
    static Platform::Vec4 V(Simd _v) { return std::bit_cast<Platform::Vec4>(_v); }

private:
    // An infinity times a zero, either way round and of either sign.
    static bool InfinityTimesZero(float _a, float _b) {
        return (std::isinf(_a) && _b == 0.0f) || (_a == 0.0f && std::isinf(_b));
    }

    // A Newton factor turns NaN only from a NaN operand or from an infinity
    // times a zero; the scalar steps answer `_value` for the latter.
    template <typename V> [[gnu::always_inline]] static V Unless0TimesInfinity(V _factor, V _a, V _b, float _value) {
        if (!AnyLane(_factor != _factor)) return _factor;
        const auto fix = (_factor != _factor) & (_a == _a) & (_b == _b);
        return fix ? V{} + _value : _factor;
    }

    template <typename V> static constexpr int Count = int(sizeof(V) / 4);

    // The sign bits of the lanes, lane 0 lowest.
    [[gnu::always_inline]] static int LaneSigns(Mask _m) {
#if defined(__SSE__)
        return __builtin_ia32_movmskps(std::bit_cast<Simd>(_m));
#elif defined(__ARM_NEON)
        const uint32x4_t signs = vshrq_n_u32(vreinterpretq_u32_s32(_m), 31);
        return int(vaddvq_u32(vshlq_u32(signs, int32x4_t{0, 1, 2, 3})));
#else
        return (_m[0] < 0 ? 1 : 0) | (_m[1] < 0 ? 2 : 0) | (_m[2] < 0 ? 4 : 0) | (_m[3] < 0 ? 8 : 0);
#endif
    }

    [[gnu::always_inline]] static int LaneSigns(Mask8 _m) {
        return LaneSigns(Mask(__builtin_shufflevector(_m, _m, 0, 1, 2, 3))) |
               (LaneSigns(Mask(__builtin_shufflevector(_m, _m, 4, 5, 6, 7))) << 4);
    }

#if KV_ESTIMATE_INSTRUCTIONS
    // `_f` on each 128-bit half of four or eight lanes.
    template <typename V, typename F> [[gnu::always_inline]] static V EachHalf(V _x, F&& _f) {
        if constexpr (sizeof(V) == 16) {
            return _f(_x);
        } else {
            const Simd lo = _f(Simd(__builtin_shufflevector(_x, _x, 0, 1, 2, 3)));
            const Simd hi = _f(Simd(__builtin_shufflevector(_x, _x, 4, 5, 6, 7)));
            return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        }
    }
#endif

    static float RcpEstimateSpecial(std::uint32_t _u);
    static float RsqrtEstimateSpecial(std::uint32_t _u);

    // FRECPE's fraction by the top 8 fraction bits of a normal input, and
    // FRSQRTE's by the table step's input (128 to 511; the rest unused).
    static const std::array<std::uint8_t, 256> s_rcpTable;
    static const std::array<std::uint8_t, 512> s_rsqrtTable;
};

} // namespace Lattix
