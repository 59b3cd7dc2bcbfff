#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "FloatBits.h"
#include "engine/math/KvMath.h"

using Lattix::KvMath;
using Platform::Mat3;
using Platform::Mat4;
using Platform::Quat;
using Platform::Vec3;
using Platform::Vec4;

namespace {

const float Inf = INFINITY;

struct UnaryCase {
    std::uint32_t in;
    std::uint32_t out;
};

Mat3 Rows(Vec3 _r0, Vec3 _r1, Vec3 _r2) {
    return {{_r0.x, _r1.x, _r2.x}, {_r0.y, _r1.y, _r2.y}, {_r0.z, _r1.z, _r2.z}};
}

void ExpectFloats(const float* _actual, const float* _expected, int _count) {
    for (int i = 0; i < _count; ++i) EXPECT_EQ(_actual[i], _expected[i]) << "element " << i;
}

void ExpectBits(const float* _actual, const std::uint32_t* _expected, int _count) {
    for (int i = 0; i < _count; ++i) EXPECT_EQ(Bits(_actual[i]), _expected[i]) << "element " << i;
}

void ExpectNearIdentity(const Mat4& _m, float _tolerance) {
    const float* e = &_m.c0.x;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(e[i], (i % 5 == 0) ? 1.0f : 0.0f, _tolerance) << "element " << i;
}

} // namespace

// The composites: estimate and two Newton steps. Bits of the reference values: 1/3
// 0x3EAAAAAB, 0.1 0x3DCCCCCD, 1/sqrt(2) 0x3F3504F3, sqrt(2) 0x3FB504F3, sqrt(3) 0x3FDDB3D7.
class Rcp : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(Rcp, GivesTheBits) {
    EXPECT_EQ(Bits(KvMath::rcp(FromBits(GetParam().in))), GetParam().out) << std::hex << GetParam().in;
}
INSTANTIATE_TEST_SUITE_P(Table, Rcp,
                         ::testing::Values(UnaryCase{0x3F800000u, 0x3F800000u},   // 1 -> exactly 1
                                           UnaryCase{0x40000000u, 0x3F000000u},   // 2 -> exactly 0.5
                                           UnaryCase{0x40800000u, 0x3E800000u},   // 4 -> exactly 0.25
                                           UnaryCase{0x40400000u, 0x3EAAAAABu},   // 3 -> correctly rounded 1/3
                                           UnaryCase{0x41200000u, 0x3DCCCCCDu},   // 10 -> correctly rounded 0.1
                                           UnaryCase{0x00000000u, 0x7F800000u},   // +0 -> +inf
                                           UnaryCase{0x80000000u, 0xFF800000u},   // -0 -> -inf
                                           UnaryCase{0x7F800000u, 0x00000000u},   // +inf -> +0
                                           UnaryCase{0x00000001u, 0xFF800000u},   // 0 < x < 2^-128: -inf
                                           UnaryCase{0x00100000u, 0xFF800000u},   // 2^-129
                                           UnaryCase{0x001FFFFFu, 0xFF800000u},   // just below 2^-128
                                           UnaryCase{0x00200000u, 0x7F800000u},   // 2^-128: the second step overflows
                                           UnaryCase{0x7F800001u, 0x7FC00001u})); // a NaN flows through quiet

class Rsqrt : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(Rsqrt, GivesTheBits) {
    EXPECT_EQ(Bits(KvMath::rsqrt(FromBits(GetParam().in))), GetParam().out) << std::hex << GetParam().in;
}
INSTANTIATE_TEST_SUITE_P(
    Table, Rsqrt,
    ::testing::Values(UnaryCase{0x40800000u, 0x3F000000u}, // 4 -> exactly 0.5
                      UnaryCase{0x40000000u, 0x3F3504F4u}, // 2 -> one ulp above 1/sqrt(2)
                      UnaryCase{0x00000000u, 0x00000000u}, // +0 -> 0: the infinite estimate is replaced
                      UnaryCase{0x7F800000u, 0x00000000u}, // +inf -> 0
                      UnaryCase{0x00000001u, 0x7F800000u}, // 0 < x < 2^-128: +inf
                      UnaryCase{0x001FFFFFu, 0x7F800000u}, UnaryCase{0x00200000u, 0x5F800000u})); // 2^-128 -> 2^64

class Sqrt : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(Sqrt, GivesTheBits) {
    EXPECT_EQ(Bits(KvMath::sqrt(FromBits(GetParam().in))), GetParam().out) << std::hex << GetParam().in;
}
INSTANTIATE_TEST_SUITE_P(Table, Sqrt,
                         ::testing::Values(UnaryCase{0x40800000u, 0x40000000u}, // 4 -> exactly 2
                                           UnaryCase{0x40000000u, 0x3FB504F4u}, // 2 -> one ulp above sqrt(2)
                                           UnaryCase{0x40400000u, 0x3FDDB3D7u}, // 3 -> correctly rounded sqrt(3)
                                           UnaryCase{0x00000000u, 0x00000000u}, // +0 -> 0
                                           UnaryCase{0x00000001u, 0x7F800000u}, // 0 < x < 2^-128: +inf
                                           UnaryCase{0x00100000u, 0x7F800000u},
                                           UnaryCase{0x00200000u, 0x1F800000u})); // 2^-128 -> 2^-64, finite

TEST(Rsqrt, OfANegativeNumberIsNaN) {
    EXPECT_TRUE(std::isnan(KvMath::rsqrt(-1.0f)));
    EXPECT_TRUE(std::isnan(KvMath::sqrt(-1.0f)));
}

TEST(Rcp, OfAVectorWorksPerComponent) {
    const Vec4 v{3.0f, 0.0f, Inf, 0x1p-149f};
    const Vec4 r = KvMath::rcp(v);
    EXPECT_EQ(Bits(r.x), Bits(KvMath::rcp(v.x)));
    EXPECT_EQ(Bits(r.y), 0x7F800000u);
    EXPECT_EQ(Bits(r.z), 0x00000000u);
    EXPECT_EQ(Bits(r.w), 0xFF800000u);
}

struct StepCase {
    float a, b;
    std::uint32_t rcpStep, rsqrtStep;
};

class NewtonStep : public ::testing::TestWithParam<StepCase> {};
TEST_P(NewtonStep, GivesTheBits) {
    const StepCase& c = GetParam();
    EXPECT_EQ(Bits(KvMath::rcp_step(c.a, c.b)), c.rcpStep);
    EXPECT_EQ(Bits(KvMath::rsqrt_step(c.a, c.b)), c.rsqrtStep);
}
INSTANTIATE_TEST_SUITE_P(
    Table, NewtonStep,
    ::testing::Values(StepCase{Inf, 0.0f, 0x40000000u, 0x3FC00000u},  // infinity times zero: 2 and 1.5
                      StepCase{0.0f, -Inf, 0x40000000u, 0x3FC00000u}, // signs are not looked at
                      StepCase{-Inf, -0.0f, 0x40000000u, 0x3FC00000u}, StepCase{-0.0f, Inf, 0x40000000u, 0x3FC00000u},
                      StepCase{Inf, 1.0f, 0xFF800000u, 0xFF800000u}, // an ordinary infinite product
                      StepCase{3.0f, 0.3330078125f, 0x3F802000u, 0x3F801000u},
                      // The product is exact in double and the result rounded once: in single
                      // precision 2 - a b would end at 0x3F800010 for the first pair and
                      // (3 - a b) / 2 at 0x3F803E0A for the second.
                      StepCase{0x1.00262ap+0f, 0x1.ffb37ap-1f, 0x3F80000Fu, 0x3F800008u},
                      StepCase{0x1.fe008p-1f, 0x1.0007a2p+0f, 0x3F807C13u, 0x3F803E09u}));

TEST(Dot, SumsXYFirstThenZ) {
    // (1 + 1e8) - 1e8 is 0 in single precision; 1 + (1e8 - 1e8) would be 1.
    EXPECT_EQ(KvMath::dot(Vec3{1.0f, 1e8f, -1e8f}, Vec3{1.0f, 1.0f, 1.0f}), 0.0f);
    EXPECT_EQ(KvMath::dot3(Vec4{1.0f, 1e8f, -1e8f, NAN}, Vec4{1.0f, 1.0f, 1.0f, NAN}), 0.0f);
    EXPECT_EQ(KvMath::dot(Vec3{2.0f, 3.0f, 4.0f}, Vec3{5.0f, 6.0f, 7.0f}), 56.0f);
}

TEST(Dot, RoundsEachProductOnItsOwn) {
    // (1 + 2^-12)^2 rounds to 1 + 2^-11 before the sum, so the difference is 0; a fused
    // multiply-add would keep the 2^-24.
    const float x = 1.0f + 0x1p-12f;
    EXPECT_EQ(KvMath::dot(Vec3{x, 1.0f + 0x1p-11f, 0.0f}, Vec3{x, -1.0f, 0.0f}), 0.0f);
}

TEST(Cross, OfThreeAndFourVectors) {
    const Vec3 c = KvMath::cross(Vec3{1.0f, 2.0f, 3.0f}, Vec3{4.0f, 5.0f, 6.0f});
    EXPECT_EQ(c.x, -3.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -3.0f);
    const Vec4 d = KvMath::cross(Vec4{1.0f, 2.0f, 3.0f, 3.0f}, Vec4{4.0f, 5.0f, 6.0f, 5.0f});
    EXPECT_EQ(d.x, -3.0f);
    EXPECT_EQ(d.y, 6.0f);
    EXPECT_EQ(d.z, -3.0f);
    EXPECT_EQ(Bits(d.w), 0u); // finite w: +0
}

TEST(Cross, NonFiniteWGivesNaNW) {
    EXPECT_TRUE(std::isnan(KvMath::cross(Vec4{1, 0, 0, Inf}, Vec4{0, 1, 0, 5}).w));
    EXPECT_TRUE(std::isnan(KvMath::cross(Vec4{1, 0, 0, 3}, Vec4{0, 1, 0, -Inf}).w));
    EXPECT_TRUE(std::isnan(KvMath::cross(Vec4{1, 0, 0, NAN}, Vec4{0, 1, 0, 5}).w));
}

TEST(Mul, MatrixTimesVectorSumsColumnsInOrder) {
    // Row x: ((1 + 1e8) - 1e8) + 0 = 0 only when summed c0, c1, c2, c3 in that order.
    const Mat4 m{{1, 1, 0, 0}, {1e8f, 2, 0, 0}, {-1e8f, 3, 1, 0}, {0, 4, 5, 1}};
    const Vec4 r = KvMath::mul(m, Vec4{1, 1, 1, 1});
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 10.0f);
    EXPECT_EQ(r.z, 6.0f);
    EXPECT_EQ(r.w, 1.0f);
}

TEST(Mul, MatrixTimesMatrixMapsEachColumn) {
    const Mat4 scale{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    const Mat4 move{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    const Mat4 sm = KvMath::mul(scale, move); // translate, then scale
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1};
    ExpectFloats(&sm.c0.x, expected, 16);
    const Mat4 ms = KvMath::mul(move, scale);
    const float expected2[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    ExpectFloats(&ms.c0.x, expected2, 16);
}

TEST(Inverse3, ExactCases) {
    const Mat3 d = KvMath::inverse(Mat3{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}});
    const float dExpected[9] = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f};
    ExpectFloats(&d.c0.x, dExpected, 3);
    ExpectFloats(&d.c1.x, dExpected + 3, 3);
    ExpectFloats(&d.c2.x, dExpected + 6, 3);

    // Not symmetric, determinant 1: a transposed adjugate would show.
    const Mat3 u = KvMath::inverse(Rows({1, 2, 0}, {0, 1, 3}, {0, 0, 1}));
    const Mat3 uExpected = Rows({1, -2, 6}, {0, 1, -3}, {0, 0, 1});
    ExpectFloats(&u.c0.x, &uExpected.c0.x, 3);
    ExpectFloats(&u.c1.x, &uExpected.c1.x, 3);
    ExpectFloats(&u.c2.x, &uExpected.c2.x, 3);
}

TEST(Inverse3, PinsTheBitsOfAGeneralMatrix) {
    // The evaluation order decides these bits; a change of order shows here.
    const Mat3 i = KvMath::inverse(Mat3{{0.8f, 0.3f, -0.2f}, {0.1f, 1.2f, 0.5f}, {-0.4f, 0.25f, 0.9f}});
    const std::uint32_t expected[9] = {0x3FD438E5u, 0xBF0E38E4u, 0x3F2D5556u, 0xBF00E38Eu, 0x3F8E38E4u,
                                       0xBF3AAAACu, 0x3F6071C7u, 0xBF0E38E4u, 0x3FCEAAACu};
    const float got[9] = {i.c0.x, i.c0.y, i.c0.z, i.c1.x, i.c1.y, i.c1.z, i.c2.x, i.c2.y, i.c2.z};
    ExpectBits(got, expected, 9);
}

TEST(Inverse3, SingularGivesNonFiniteElements) {
    const Mat3 i = KvMath::inverse(Mat3{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}});
    const float got[9] = {i.c0.x, i.c0.y, i.c0.z, i.c1.x, i.c1.y, i.c1.z, i.c2.x, i.c2.y, i.c2.z};
    for (float e : got) EXPECT_FALSE(std::isfinite(e));
}

TEST(Inverse4, OfARigidScaledTransformIsExact) {
    // A quarter turn about y, uniform scale 2, translation (1, 2, 3).
    const Mat4 m{{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}, {1, 2, 3, 1}};
    const Mat4 i = KvMath::inverse(m);
    const float expected[16] = {0, 0, 0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 0, 0, 0, 1.5f, -1.0f, -0.5f, 1};
    ExpectFloats(&i.c0.x, expected, 16);
    ExpectNearIdentity(KvMath::mul(i, m), 0.0f);
}

TEST(Inverse4, OfAGeneralMatrixPinsItsBits) {
    const Mat4 m{{1.1f, 0.2f, -0.3f, 0.1f}, {0.4f, 0.9f, 0.1f, -0.2f}, {-0.2f, 0.3f, 1.3f, 0.05f}, {5, -2, 0.5f, 1}};
    const Mat4 i = KvMath::inverse(m);
    ExpectNearIdentity(KvMath::mul(m, i), 1e-6f);
    ExpectNearIdentity(KvMath::mul(i, m), 1e-6f);
    const std::uint32_t expected[16] = {0xBF4EC403u, 0x3F711273u, 0xBEBD261Du, 0x3E933D4Au, 0x402DD99Du, 0xBF614F46u,
                                        0x3F623CA4u, 0xBEFBD3E0u, 0xBF919209u, 0x3F1BC509u, 0x3EC0DB94u, 0x3E5DC94Du,
                                        0x4120A330u, 0xC0D8BBAAu, 0x405B486Cu, 0xBFC3D320u};
    ExpectBits(&i.c0.x, expected, 16);
}

TEST(Inverse4, SingularGivesNonFiniteElements) {
    const Mat4 i = KvMath::inverse(Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}});
    const float* e = &i.c0.x;
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(std::isfinite(e[k])) << k;
}

struct QuaternionCase {
    const char* name;
    Mat3 m;
    std::uint32_t x, y, z, w;
};

class QuaternionOf : public ::testing::TestWithParam<QuaternionCase> {};
TEST_P(QuaternionOf, GivesTheBits) {
    const QuaternionCase& c = GetParam();
    const Quat q = KvMath::quaternion(c.m);
    EXPECT_EQ(Bits(q.x), c.x) << c.name;
    EXPECT_EQ(Bits(q.y), c.y) << c.name;
    EXPECT_EQ(Bits(q.z), c.z) << c.name;
    EXPECT_EQ(Bits(q.w), c.w) << c.name;
}

// 0x3F3504F3 is 0.5 sqrt(2) and also 2 (0.5 / sqrt(2)): about 0.70710677.
INSTANTIATE_TEST_SUITE_P(
    Table, QuaternionOf,
    ::testing::Values(
        QuaternionCase{"identity", Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0, 0, 0, 0x3F800000u},
        QuaternionCase{"half turn about x", Rows({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), 0x3F800000u, 0, 0, 0},
        QuaternionCase{"half turn about y", Rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), 0, 0x3F800000u, 0, 0},
        QuaternionCase{"half turn about z", Rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), 0, 0, 0x3F800000u, 0},
        // m00 = m11: the tie keeps axis x.
        QuaternionCase{"tie of x and y", Rows({0, 1, 0}, {1, 0, 0}, {0, 0, -1}), 0x3F3504F3u, 0x3F3504F3u, 0, 0},
        // m11 = m22 ahead of m00: the tie keeps axis y.
        QuaternionCase{"tie of y and z", Rows({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}), 0, 0x3F3504F3u, 0x3F3504F3u, 0},
        // Trace 0 goes down the axis path; a third of a turn about (1, 1, 1).
        QuaternionCase{"third turn", Rows({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 0x3F000000u, 0x3F000000u, 0x3F000000u,
                       0x3F000000u},
        QuaternionCase{"quarter turn about z", Rows({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), 0, 0, 0x3F3504F3u, 0x3F3504F3u},
        // Not normalised: twice the identity gives w = 0.5 sqrt(7).
        QuaternionCase{"scaled identity", Rows({2, 0, 0}, {0, 2, 0}, {0, 0, 2}), 0, 0, 0, 0x3FA953FDu}));

class QuaternionOfAxisTurn : public ::testing::TestWithParam<int> {};

TEST_P(QuaternionOfAxisTurn, MatchesTheHalfAngleOnEveryBranch) {
    // 30 degrees takes the trace path, 150 degrees the path of the axis's own diagonal
    // element; each checks the signs of the off-diagonal differences.
    const int axis = GetParam();
    for (float degrees : {30.0f, 150.0f, -150.0f}) {
        const float a = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        Mat3 m;
        if (axis == 0) m = Rows({1, 0, 0}, {0, c, -s}, {0, s, c});
        if (axis == 1) m = Rows({c, 0, s}, {0, 1, 0}, {-s, 0, c});
        if (axis == 2) m = Rows({c, -s, 0}, {s, c, 0}, {0, 0, 1});
        const Quat q = KvMath::quaternion(m);
        // The axis path makes its own component positive: -q is the same rotation.
        const float sign = (degrees < 0.0f && std::fabs(degrees) > 90.0f) ? -1.0f : 1.0f;
        const float sn = sign * std::sin(a / 2), cs = sign * std::cos(a / 2);
        EXPECT_NEAR(q.x, axis == 0 ? sn : 0.0f, 1e-6f) << degrees;
        EXPECT_NEAR(q.y, axis == 1 ? sn : 0.0f, 1e-6f) << degrees;
        EXPECT_NEAR(q.z, axis == 2 ? sn : 0.0f, 1e-6f) << degrees;
        EXPECT_NEAR(q.w, cs, 1e-6f) << degrees;
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, QuaternionOfAxisTurn, ::testing::Values(0, 1, 2));

TEST(V, CopiesTheSixteenBytesBothWays) {
    const Vec4 v{1.0f, -2.0f, FromBits(0x7FA12345u), -0.0f};
    const KvMath::Simd s = KvMath::V(v);
    EXPECT_EQ(s[0], 1.0f);
    EXPECT_EQ(s[1], -2.0f);
    const Vec4 back = KvMath::V(s);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0); // signalling NaN and -0 kept
}

TEST(Constants, HoldTheirValues) {
    EXPECT_EQ(KvMath::SIMD_EPSILON.x, FLT_EPSILON);
    EXPECT_EQ(KvMath::SIMD_MAX.w, FLT_MAX);
    const Vec4 nnnp = KvMath::simd_nnnp;
    EXPECT_EQ(nnnp.x, -1.0f);
    EXPECT_EQ(nnnp.w, 1.0f);
    EXPECT_EQ(KvMath::simd_xyz.w, 0.0f);
    EXPECT_EQ(KvMath::simd_05.y, 0.5f);
}

// The four-lane forms against the scalar functions, lane by lane: bit patterns
// across every exponent with the special values spread over the lanes.
TEST(FourLanes, RcpRsqrtAndNewtonFactorsGiveTheScalarBitsInEveryLane) {
    const std::uint32_t specials[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00001u,
                                      0x00000001u, 0x807FFFFFu, 0x7F7FFFFFu, 0x3F800000u, 0xBF800000u};
    auto lane = [&](std::uint64_t _u, int _k) {
        return FromBits(_k == 3 ? specials[(_u / 7) % 10] : static_cast<std::uint32_t>(_u * (2 * _k + 1)));
    };
    for (std::uint64_t u = 0; u < (std::uint64_t{1} << 32); u += 65521) {
        const KvMath::Simd x{lane(u, 0), lane(u, 1), lane(u, 2), lane(u, 3)};
        const KvMath::Simd y{lane(u, 3), lane(u, 2), lane(u, 0), lane(u, 1)};
        const KvMath::Simd r = KvMath::rcp(x), s = KvMath::rsqrt(x);
        const KvMath::Simd f = KvMath::rcp_step(x, y), g = KvMath::rsqrt_step(x, y);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(Bits(r[k]), Bits(KvMath::rcp(x[k]))) << std::hex << Bits(x[k]);
            ASSERT_EQ(Bits(s[k]), Bits(KvMath::rsqrt(x[k]))) << std::hex << Bits(x[k]);
            // Of two NaN operands, which one a product passes on is the compiler's
            // choice in the scalar form as well: only NaN itself is asked for.
            if (std::isnan(x[k]) && std::isnan(y[k])) {
                ASSERT_TRUE(std::isnan(f[k]) && std::isnan(g[k]));
                continue;
            }
            ASSERT_EQ(Bits(f[k]), Bits(KvMath::rcp_step(x[k], y[k]))) << std::hex << Bits(x[k]) << " " << Bits(y[k]);
            ASSERT_EQ(Bits(g[k]), Bits(KvMath::rsqrt_step(x[k], y[k]))) << std::hex << Bits(x[k]) << " " << Bits(y[k]);
        }
    }
}
