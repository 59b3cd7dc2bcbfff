#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// The physics core's maths. Every result is the same bits on every processor: the two
// estimates are the ARMv8-A FRECPE and FRSQRTE (FPCR.FZ = 0, DN = 0, round to nearest)
// computed in software, and all other arithmetic rounds each multiplication and addition
// on its own in the order written here. Callers choose per site between a bare estimate
// and the estimate refined by two Newton steps; that choice is part of the results.
class KvMath {
public:
    // A 128-bit vector value; the GCC vector extension maps it to SSE and NEON alike.
    using Simd = float __attribute__((vector_size(16)));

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
        const std::uint32_t u = std::bit_cast<std::uint32_t>(_x);
        const std::uint32_t sign = u & 0x80000000u;
        int e = static_cast<int>((u >> 23) & 0xFFu);
        std::uint32_t f = u & 0x7FFFFFu;
        if (e == 255) return std::bit_cast<float>(f != 0 ? (u | 0x400000u) : sign);
        if (e == 0 && f < (1u << 21)) return std::bit_cast<float>(sign | 0x7F800000u); // below 2^-128
        if (e == 0) {
            if (f & 0x400000u) {
                f = (f << 1) & 0x7FFFFFu;
            } else {
                f = (f << 2) & 0x7FFFFFu;
                e = -1;
            }
        }
        const std::uint32_t a = 512u + 2u * (f >> 15) + 1u;
        const std::uint32_t r = ((1u << 19) / a + 1u) / 2u;
        const std::uint32_t est = r - 256u;
        const int re = 253 - e;
        if (re >= 1) return std::bit_cast<float>(sign | (static_cast<std::uint32_t>(re) << 23) | (est << 15));
        if (re == 0) return std::bit_cast<float>(sign | 0x400000u | (est << 14));
        return std::bit_cast<float>(sign | 0x200000u | (est << 13));
    }

    // Reciprocal square-root estimate, 8 significant bits (FRSQRTE).
    static float rsqrt_est(float _x) {
        const std::uint32_t u = std::bit_cast<std::uint32_t>(_x);
        int e = static_cast<int>((u >> 23) & 0xFFu);
        std::uint32_t f = u & 0x7FFFFFu;
        if (e == 255 && f != 0) return std::bit_cast<float>(u | 0x400000u);
        if ((u & 0x7FFFFFFFu) == 0) return std::bit_cast<float>((u & 0x80000000u) | 0x7F800000u);
        if (u & 0x80000000u) return std::bit_cast<float>(0x7FC00000u);
        if (e == 255) return 0.0f;
        if (e == 0) {
            while (!(f & 0x400000u)) {
                f <<= 1;
                --e;
            }
            f = (f << 1) & 0x7FFFFFu;
        }
        const std::uint32_t a = (e & 1) == 0 ? 256u + (f >> 15) : 128u + (f >> 16);
        const std::uint32_t est = RecipSqrtEstimate(a);
        const std::uint32_t re = static_cast<std::uint32_t>((380 - e) / 2);
        return std::bit_cast<float>((re << 23) | ((est & 0xFFu) << 15));
    }

    // The 9-bit table step of FRSQRTE: `_a` in [128, 512) to a result in [256, 512).
    static std::uint32_t RecipSqrtEstimate(std::uint32_t _a) {
        const std::uint64_t a = _a < 256u ? 2u * _a + 1u : 2u * (_a & ~1u) + 2u;
        constexpr std::uint64_t limit = std::uint64_t{1} << 28;
        // b is the largest integer with a b^2 < 2^28; the double root seeds it, the exact
        // integer tests settle it.
        std::uint64_t b = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(limit) / static_cast<double>(a)));
        while (a * (b + 1) * (b + 1) < limit) ++b;
        while (a * b * b >= limit) --b;
        return static_cast<std::uint32_t>((b + 1) / 2);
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
};

} // namespace Lattix
