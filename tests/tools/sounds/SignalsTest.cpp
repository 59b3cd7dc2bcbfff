#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/sounds/generator/Random.h"
#include "tools/sounds/generator/Signal.h"
#include "tools/sounds/generator/SynthMath.h"

using namespace BentfoldSounds;

namespace {

Signal Noise(std::size_t _length, std::uint64_t _seed) {
    Random random(_seed);
    Signal noise(_length, 0.0);
    for (double& sample : noise) sample = random.Signed();
    return noise;
}

} // namespace

// A looped filter gives what the filter would give in the middle of the loop played over and
// over, so the seam is just another sample pair.
TEST(Signals, LoopedFiltersRunRoundTheCircle) {
    const Signal loop = Noise(3000, 11);
    const Biquad filters[] = {Biquad::BandPass(500, 8, 22050), Biquad::LowPass(40, 0.7071, 22050),
                              Biquad::HighPass(25, 0.7071, 22050)};
    for (const Biquad& filter : filters) {
        Signal thrice;
        for (int turn = 0; turn < 3; ++turn) thrice.insert(thrice.end(), loop.begin(), loop.end());
        const Signal played = Signals::Filtered(thrice, filter, false);
        const Signal looped = Signals::Filtered(loop, filter, true);
        for (std::size_t i = 0; i < loop.size(); ++i) ASSERT_NEAR(looped[i], played[2 * loop.size() + i], 1e-6) << i;
    }
}

TEST(Signals, AddSpillsOverTheEndOfALoopOnly) {
    Signal loop(10, 0.0), once(10, 0.0);
    const Signal burst(4, 1.0);
    Signals::Add(loop, burst, 0.5, 8, true);
    Signals::Add(once, burst, 0.5, 8, false);
    EXPECT_EQ(loop, (Signal{0.5, 0.5, 0, 0, 0, 0, 0, 0, 0.5, 0.5}));
    EXPECT_EQ(once, (Signal{0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5}));
}

// A tone whose frequency wanders still closes its phase round the loop.
TEST(Signals, WholeCyclesCloseAWanderingTonesPhase) {
    const int rate = 22050;
    Random random(5);
    const Signal wander = Signals::Wander(33075, 4.0, rate, true, random);
    Signal hertz(wander.size());
    for (std::size_t i = 0; i < hertz.size(); ++i) hertz[i] = 961.3 * (1.0 + 0.05 * wander[i]);
    Signals::WholeCycles(hertz, rate);
    double cycles = 0.0;
    for (double h : hertz) cycles += h / rate;
    EXPECT_NEAR(cycles, std::round(cycles), 1e-9);
    EXPECT_NEAR(std::round(cycles), 961.3 * 1.5, 1.0);
    const Signal phases = Signals::Phases(hertz, rate, 0.25);
    EXPECT_EQ(phases.front(), 0.25);
    double end = phases.back() + hertz.back() / rate;
    end -= std::floor(end);
    EXPECT_NEAR(end, 0.25, 1e-9);
}

// The seam moves to the stillest place; the circle itself stays as it was.
TEST(Signals, StartAtQuietestOnlyTurnsTheLoop) {
    const int rate = 22050;
    Signal loop(2205, 0.0);
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] = SynthMath::Sin(SynthMath::TwoPi * 10.0 * double(i) / double(loop.size()));
    // A click a quarter of the way in, where the loop would otherwise start.
    std::rotate(loop.begin(), loop.begin() + 500, loop.end());
    loop[0] += 0.5;
    const Signal before = loop;
    Signals::StartAtQuietest(loop, rate);
    const auto at = std::search(before.begin(), before.end(), loop.begin(), loop.begin() + 50);
    ASSERT_NE(at, before.end());
    const std::size_t turn = std::size_t(at - before.begin());
    for (std::size_t i = 0; i < loop.size(); ++i) ASSERT_EQ(loop[i], before[(i + turn) % loop.size()]);
    EXPECT_LT(std::fabs(loop.front() - loop.back()), 0.01);
}
