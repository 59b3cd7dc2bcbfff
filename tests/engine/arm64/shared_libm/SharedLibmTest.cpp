// The shared functions must be usable stand-ins for the C library's: within
// one unit in the last place of it over the ranges the core uses, and with
// the C standard's special values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "../SharedLibm.h"

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// Units in the last place between two finite floats of the same sign.
int64_t Ulps(float _a, float _b) {
    // Turns the bits into a count that rises with the float's value, so subtracting two keys
    // counts the floats between them. Negative floats are mirrored below zero: -0.0f (0x80000000)
    // gives 0, the same as 0.0f, and 0x80000001 gives -1.
    const auto key = [](float _x) {
        const int32_t i = std::bit_cast<int32_t>(_x);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    // The gap between two floats of opposite sign can exceed 32 bits, hence the 64-bit keys.
    const int64_t d = key(_a) - key(_b);
    return d < 0 ? -d : d;
}

template <typename F, typename G> int64_t WorstUlps(F&& _shared, G&& _library, float _lo, float _hi) {
    constexpr int n = 1 << 16;
    int64_t worst = 0;
    for (int i = 0; i <= n; ++i) {
        // n is a power of two, so the fraction is exact and runs from 0 to 1 inclusive: acosf is
        // sampled at exactly -1 and 1 and never outside them.
        const float x = _lo + (_hi - _lo) * (float(i) / float(n));
        const int64_t u = Ulps(_shared(x), _library(x));
        if (u > worst) worst = u;
    }
    return worst;
}

// The lambdas pick the float overloads of the overloaded std functions, which could not be passed
// by name alone.
TEST(SharedLibm, StaysWithinOneUlpOfTheCLibrary) {
    EXPECT_LE(WorstUlps(
                  SharedLibm::sinf, [](float _x) { return std::sin(_x); }, -100.0f, 100.0f),
              1);
    EXPECT_LE(WorstUlps(
                  SharedLibm::cosf, [](float _x) { return std::cos(_x); }, -100.0f, 100.0f),
              1);
    // The sweep above steps by about 0.003 and passes over this range except at zero.
    EXPECT_LE(WorstUlps(
                  SharedLibm::sinf, [](float _x) { return std::sin(_x); }, -1e-3f, 1e-3f),
              1);
    EXPECT_LE(WorstUlps(
                  SharedLibm::acosf, [](float _x) { return std::acos(_x); }, -1.0f, 1.0f),
              1);
    // Results approach zero here, where a unit in the last place is smallest; the step is finer
    // than the float spacing.
    EXPECT_LE(WorstUlps(
                  SharedLibm::acosf, [](float _x) { return std::acos(_x); }, 0.999f, 1.0f),
              1);
    // Results stay finite and normal, from about 1e-21 to 8e11, as Ulps needs.
    for (float y : {1.4f, 1.0f / 1.4f, -2.5f, 7.0f}) {
        EXPECT_LE(WorstUlps([y](float _x) { return SharedLibm::powf(_x, y); },
                            [y](float _x) { return std::pow(_x, y); }, 1e-3f, 50.0f),
                  1)
            << y;
    }
}

TEST(SharedLibm, GivesTheSpecialValuesOfTheCStandard) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
    };
    // Each early return of powf is reached, then the range limits: 3e7 is past 2^24 and so even,
    // giving +infinity for -2; 10^40 overflows, 10^-50 vanishes, and 0.5^149 is the smallest
    // subnormal.
    const Case cases[] = {{nan, 0.0f},   {1.0f, nan},    {-1.0f, Inf},    {-1.0f, -Inf},  {0.5f, Inf},    {0.5f, -Inf},
                          {2.0f, Inf},   {2.0f, -Inf},   {0.0f, -3.0f},   {-0.0f, -3.0f}, {-0.0f, -2.0f}, {0.0f, 3.0f},
                          {-0.0f, 3.0f}, {-0.0f, 0.5f},  {Inf, -1.0f},    {Inf, 2.0f},    {-Inf, -3.0f},  {-Inf, -2.0f},
                          {-Inf, 3.0f},  {-Inf, 2.5f},   {-2.0f, 3.0f},   {-2.0f, 2.0f},  {-2.0f, 0.5f},  {2.0f, 1e30f},
                          {-2.0f, 3e7f}, {10.0f, 40.0f}, {10.0f, -50.0f}, {0.5f, 149.0f}, {nan, 2.0f}};
    for (const Case& c : cases) {
        const float shared = SharedLibm::powf(c.x, c.y), library = std::pow(c.x, c.y);
        if (std::isnan(library)) {
            EXPECT_TRUE(std::isnan(shared)) << c.x << " ^ " << c.y;
        } else {
            // Bits, because == would take -0.0f for 0.0f and miss a lost sign in (-0)^3.
            EXPECT_EQ(std::bit_cast<uint32_t>(shared), std::bit_cast<uint32_t>(library)) << c.x << " ^ " << c.y;
        }
    }
    EXPECT_TRUE(std::isnan(SharedLibm::sinf(Inf)));
    EXPECT_TRUE(std::isnan(SharedLibm::cosf(-Inf)));
    EXPECT_TRUE(std::isnan(SharedLibm::acosf(1.5f)));
    EXPECT_EQ(SharedLibm::acosf(1.0f), 0.0f);
    EXPECT_EQ(SharedLibm::acosf(-1.0f), std::acos(-1.0f));
    EXPECT_EQ(std::bit_cast<uint32_t>(SharedLibm::sinf(-0.0f)), 0x80000000u);
}

TEST(SharedLibm, ResolvesOnlyTheFourFunctions) {
    EXPECT_EQ(SharedLibm::Resolve("powf"), std::bit_cast<void*>(&SharedLibm::powf));
    EXPECT_EQ(SharedLibm::Resolve("acosf"), std::bit_cast<void*>(&SharedLibm::acosf));
    EXPECT_NE(SharedLibm::Resolve("sinf"), nullptr);
    EXPECT_NE(SharedLibm::Resolve("cosf"), nullptr);
    // Names that merely contain a known one must not match.
    EXPECT_EQ(SharedLibm::Resolve("__sincosf"), nullptr);
    EXPECT_EQ(SharedLibm::Resolve("sincosf"), nullptr);
}

} // namespace
