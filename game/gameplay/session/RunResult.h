#pragma once

#include <cstdint>

#include "game/gameplay/content/EconomyConfig.h"

namespace Bentfold::Gameplay {

// The figures of one run and the coins they pay. All zeros means no payout.
struct RunResult {
    float distanceKm = 0.0f;
    float topSpeedKmh = 0.0f;
    float airSeconds = 0.0f;
    float longestAirSeconds = 0.0f;
    float damage = 0.0f;
    int32_t distanceCoins = 0;
    int32_t airCoins = 0;
    int32_t crashCoins = 0;
    int32_t speedCoins = 0;
    int32_t total = 0;

    // Each product truncated toward zero on its own, then summed and capped at
    // the economy's most per run. Non-finite or negative figures pay nothing.
    static RunResult Compute(float _distanceKm, float _topSpeed, float _air, float _longestAir, float _damage,
                             const EconomyConfig& _economy);

    bool operator==(const RunResult&) const = default;
};

} // namespace Bentfold::Gameplay
