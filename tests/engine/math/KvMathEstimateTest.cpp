#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "FloatBits.h"
#include "engine/math/KvMath.h"

using Lattix::KvMath;

namespace {

// Independent references, in the older Arm formulation of the two estimates: the operand
// is scaled into [0.5, 1) (reciprocal) or [0.25, 1) with an even exponent (reciprocal
// square root), the table value is formed in double precision and rounded to 8 fraction
// bits, and the result is that value scaled back. Special values follow the ARMv8 rules
// with FZ = 0 and DN = 0.
float Quieted(float _nan) { return FromBits(Bits(_nan) | 0x400000u); }

float ReferenceRecipEstimate(float _x) {
    if (std::isnan(_x)) return Quieted(_x);
    if (std::isinf(_x)) return std::copysign(0.0f, _x);
    if (std::fabs(_x) < 0x1p-128f) return std::copysign(INFINITY, _x); // the result overflows
    int k = 0;
    const double m = std::frexp(std::fabs(static_cast<double>(_x)), &k); // |x| = m 2^k
    const double q = std::floor(m * 512.0);
    const double r = 1.0 / ((q + 0.5) / 512.0);
    const double s = std::floor(256.0 * r + 0.5);
    return static_cast<float>(std::copysign(std::ldexp(s / 256.0, -k), static_cast<double>(_x)));
}

float ReferenceRSqrtEstimate(float _x) {
    if (std::isnan(_x)) return Quieted(_x);
    if (_x == 0.0f) return std::copysign(INFINITY, _x);
    if (_x < 0.0f) return FromBits(0x7FC00000u);
    if (std::isinf(_x)) return 0.0f;
    int k = 0;
    double a = std::frexp(static_cast<double>(_x), &k); // x = a 2^k
    int half = k / 2;
    if (k % 2 != 0) { // make the exponent even: x = a 2^(2 half)
        a /= 2.0;
        half = (k + 1) / 2;
    }
    double r = 0.0;
    if (a < 0.5) {
        r = 1.0 / std::sqrt((std::floor(a * 512.0) + 0.5) / 512.0);
    } else {
        r = 1.0 / std::sqrt((std::floor(a * 256.0) + 0.5) / 256.0);
    }
    const double s = std::floor(256.0 * r + 0.5);
    return static_cast<float>(std::ldexp(s / 256.0, -half));
}

// The table step by the Arm search: count b up from 512 while a (b + 1)^2 < 2^28.
std::uint32_t ReferenceRecipSqrtTable(std::uint32_t _a) {
    std::uint64_t a = _a < 256 ? _a * 2 + 1 : ((_a >> 1) << 1) * 2 + 2;
    std::uint64_t b = 512;
    while (a * (b + 1) * (b + 1) < (std::uint64_t{1} << 28)) ++b;
    return static_cast<std::uint32_t>((b + 1) / 2);
}

struct EstimateCase {
    std::uint32_t in;
    std::uint32_t out;
};

} // namespace

class RcpEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(RcpEstimate, GivesTheArmBits) {
    EXPECT_EQ(Bits(KvMath::rcp_est(FromBits(GetParam().in))), GetParam().out) << std::hex << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RcpEstimate,
    ::testing::Values(EstimateCase{0x3F800000u, 0x3F7F8000u},   // 1 -> 0.998046875
                      EstimateCase{0x40000000u, 0x3EFF8000u},   // 2 -> 0.4990234375
                      EstimateCase{0x40400000u, 0x3EAA8000u},   // 3 -> 0.3330078125
                      EstimateCase{0x3F000000u, 0x3FFF8000u},   // 0.5 -> 1.99609375
                      EstimateCase{0xC0400000u, 0xBEAA8000u},   // -3 keeps its sign
                      EstimateCase{0x7F800000u, 0x00000000u},   // +inf -> +0
                      EstimateCase{0xFF800000u, 0x80000000u},   // -inf -> -0
                      EstimateCase{0x00000000u, 0x7F800000u},   // +0 -> +inf
                      EstimateCase{0x80000000u, 0xFF800000u},   // -0 -> -inf
                      EstimateCase{0x00100000u, 0x7F800000u},   // 2^-129 -> +inf
                      EstimateCase{0x001FFFFFu, 0x7F800000u},   // just below 2^-128 -> +inf
                      EstimateCase{0x80000001u, 0xFF800000u},   // -2^-149 -> -inf
                      EstimateCase{0x00200000u, 0x7F7F8000u},   // 2^-128, shifted by 2: largest exponent
                      EstimateCase{0x00400000u, 0x7EFF8000u},   // 2^-127, shifted by 1
                      EstimateCase{0x007FFFFFu, 0x7E800000u},   // largest subnormal
                      EstimateCase{0x7E800000u, 0x007FC000u},   // 2^126: subnormal result, exponent field 0
                      EstimateCase{0x7F000000u, 0x003FE000u},   // 2^127: subnormal result, one more shift
                      EstimateCase{0x7F7FFFFFu, 0x00200000u},   // largest finite
                      EstimateCase{0x7F800001u, 0x7FC00001u},   // signalling NaN comes back quiet, payload kept
                      EstimateCase{0xFFA12345u, 0xFFE12345u},   // negative signalling NaN
                      EstimateCase{0x7FC00007u, 0x7FC00007u})); // quiet NaN unchanged

class RsqrtEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(RsqrtEstimate, GivesTheArmBits) {
    EXPECT_EQ(Bits(KvMath::rsqrt_est(FromBits(GetParam().in))), GetParam().out) << std::hex << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(Table, RsqrtEstimate,
                         ::testing::Values(EstimateCase{0x3F800000u, 0x3F7F8000u}, // 1 -> 0.998046875
                                           EstimateCase{0x40000000u, 0x3F348000u}, // 2 -> 0.705078125
                                           EstimateCase{0x40800000u, 0x3EFF8000u}, // 4 -> 0.4990234375
                                           EstimateCase{0x3F000000u, 0x3FB48000u}, // 0.5 -> 1.41015625
                                           EstimateCase{0x00000000u, 0x7F800000u}, // +0 -> +inf
                                           EstimateCase{0x80000000u, 0xFF800000u}, // -0 -> -inf
                                           EstimateCase{0xFF800000u, 0x7FC00000u}, // -inf -> default NaN
                                           EstimateCase{0xBF800000u, 0x7FC00000u}, // -1 -> default NaN
                                           EstimateCase{0x80000001u, 0x7FC00000u}, // negative subnormal -> default NaN
                                           EstimateCase{0x7F800000u, 0x00000000u}, // +inf -> +0
                                           EstimateCase{0x7F800001u, 0x7FC00001u}, // signalling NaN comes back quiet
                                           EstimateCase{0xFF800123u,
                                                        0xFFC00123u}, // a negative NaN stays a NaN, not the default
                                           EstimateCase{0x00000001u, 0x64B48000u},   // 2^-149: 22 normalising shifts
                                           EstimateCase{0x00400000u, 0x5F348000u},   // 2^-127: bit 22 already set
                                           EstimateCase{0x00200000u, 0x5F7F8000u},   // 2^-128
                                           EstimateCase{0x007FFFFFu, 0x5F000000u},   // largest subnormal
                                           EstimateCase{0x7F7FFFFFu, 0x1F800000u})); // largest finite

TEST(RecipSqrtEstimate, MatchesTheArmSearchOnEveryInput) {
    for (std::uint32_t a = 128; a < 512; ++a) {
        const std::uint32_t r = KvMath::RecipSqrtEstimate(a);
        ASSERT_EQ(r, ReferenceRecipSqrtTable(a)) << a;
        ASSERT_GE(r, 256u);
        ASSERT_LT(r, 512u);
    }
}

// Every fraction of one biased exponent, both signs, against the references.
class EstimateExhaustive : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EstimateExhaustive, EveryFractionMatchesTheReference) {
    const std::uint32_t exponent = GetParam();
    for (std::uint32_t sign = 0; sign < 2; ++sign) {
        for (std::uint32_t f = 0; f < (1u << 23); ++f) {
            const std::uint32_t u = (sign << 31) | (exponent << 23) | f;
            const float x = FromBits(u);
            ASSERT_EQ(Bits(KvMath::rcp_est(x)), Bits(ReferenceRecipEstimate(x))) << "rcp_est " << std::hex << u;
            ASSERT_EQ(Bits(KvMath::rsqrt_est(x)), Bits(ReferenceRSqrtEstimate(x))) << "rsqrt_est " << std::hex << u;
        }
    }
}

// 0: subnormals (both normalising paths of each estimate); 1, 2: the smallest normals
// (largest results); 126 to 128: around 1 (both parities); 253, 254: subnormal reciprocals;
// 255: infinities and every NaN payload.
INSTANTIATE_TEST_SUITE_P(Exponents, EstimateExhaustive,
                         ::testing::Values(0u, 1u, 2u, 126u, 127u, 128u, 253u, 254u, 255u));

TEST(EstimateSampled, AllBitPatternsInStepsMatchTheReference) {
    // An odd stride walks every exponent with ever-changing low fraction bits.
    for (std::uint64_t u = 0; u < (std::uint64_t{1} << 32); u += 1021) {
        const float x = FromBits(static_cast<std::uint32_t>(u));
        ASSERT_EQ(Bits(KvMath::rcp_est(x)), Bits(ReferenceRecipEstimate(x))) << "rcp_est " << std::hex << u;
        ASSERT_EQ(Bits(KvMath::rsqrt_est(x)), Bits(ReferenceRSqrtEstimate(x))) << "rsqrt_est " << std::hex << u;
    }
}
