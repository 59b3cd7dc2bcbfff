/*
 * Checks how a run's figures become coins, using the default economy settings. Each figure is
 * turned into whole coins by itself, and the cap applies only to their sum. A table covers
 * ordinary, zero, negative, non-finite and huge input, and a second test checks that the figures
 * themselves are kept unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/gameplay/session/RunResult.h"

namespace {

using Bentfold::Gameplay::EconomyConfig;
using Bentfold::Gameplay::RunResult;

TEST(RunResult, PaysEachFigureTruncatedThenCapped) {
    struct Case {
        std::string what;
        float km, topSpeed, air, longestAir, damage;
        int32_t distance, airCoins, crash, speed, total;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first row 875 + 195 + 370 + 112 = 1552, below the cap. At 30 km the distance alone
    // gives 10500 and keeps that figure, while the total stops at 7000. Infinity pays nothing, but
    // a huge finite distance is held at the largest int32, so the sum must not overflow before it
    // is capped.
    const std::vector<Case> cases = {
        {"the worked example", 2.5f, 97.6f, 3.9f, 2.0f, 1234.5f, 875, 195, 370, 112, 1552},
        {"30 km reaches the cap", 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10500, 0, 0, 0, 7000},
        {"below the bonus speed", 0.1f, 59.9f, 0.0f, 0.0f, 0.0f, 35, 0, 0, 0, 35},
        {"nothing", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0},
        {"negative figures pay nothing", -3.0f, -10.0f, -1.0f, 0.0f, -50.0f, 0, 0, 0, 0, 0},
        {"NaN and infinity", nan, inf, nan, nan, inf, 0, 0, 0, 0, 0},
        {"huge but finite", 1e30f, 0.0f, 0.0f, 0.0f, 0.0f, std::numeric_limits<int32_t>::max(), 0, 0, 0, 7000},
    };
    const EconomyConfig economy;
    for (const Case& c : cases) {
        const RunResult r = RunResult::Compute(c.km, c.topSpeed, c.air, c.longestAir, c.damage, economy);
        EXPECT_EQ(r.distanceCoins, c.distance) << c.what;
        EXPECT_EQ(r.airCoins, c.airCoins) << c.what;
        EXPECT_EQ(r.crashCoins, c.crash) << c.what;
        EXPECT_EQ(r.speedCoins, c.speed) << c.what;
        EXPECT_EQ(r.total, c.total) << c.what;
    }
}

TEST(RunResult, KeepsTheFiguresAsGiven) {
    const RunResult r = RunResult::Compute(1.25f, 88.0f, 4.5f, 2.25f, 321.0f, EconomyConfig{});
    EXPECT_EQ(r.distanceKm, 1.25f);
    EXPECT_EQ(r.topSpeedKmh, 88.0f);
    EXPECT_EQ(r.airSeconds, 4.5f);
    EXPECT_EQ(r.longestAirSeconds, 2.25f);
    EXPECT_EQ(r.damage, 321.0f);
    // A default result equals that of a run in which nothing happened.
    EXPECT_EQ(RunResult{}, RunResult::Compute(0, 0, 0, 0, 0, EconomyConfig{}));
}

} // namespace
