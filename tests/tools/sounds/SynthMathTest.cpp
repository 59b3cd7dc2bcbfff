#include <gtest/gtest.h>

#include <cmath>

#include "tools/sounds/generator/Random.h"
#include "tools/sounds/generator/SynthMath.h"

using namespace BentfoldSounds;

// The generator's own sine and exponential stand in for the C library's (whose bits may differ
// between versions), so they must agree with it closely over every range the sounds use.
TEST(SynthMath, SineAndExponentialAgreeWithTheCLibrary) {
    Random random(7);
    for (int i = 0; i < 20000; ++i) {
        const double x = random.Range(-5000.0, 5000.0);
        ASSERT_NEAR(SynthMath::Sin(x), std::sin(x), 1e-12) << x;
        ASSERT_NEAR(SynthMath::Cos(x), std::cos(x), 1e-12) << x;
        const double e = random.Range(-60.0, 40.0);
        ASSERT_NEAR(SynthMath::Exp(e) / std::exp(e), 1.0, 1e-14) << e;
        const double t = random.Range(-8.0, 8.0);
        ASSERT_NEAR(SynthMath::Tanh(t), std::tanh(t), 1e-14) << t;
    }
    EXPECT_EQ(SynthMath::Sin(0.0), 0.0);
    EXPECT_EQ(SynthMath::Exp(0.0), 1.0);
    EXPECT_EQ(SynthMath::Exp(-800.0), 0.0);
}

TEST(SynthMath, RandomIsTheSameSequenceFromTheSameSeed) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.Uniform();
        EXPECT_EQ(x, b.Uniform());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        differs |= x != c.Uniform();
    }
    EXPECT_TRUE(differs);
}
