#pragma once

#include <cstdint>

#include "platform/json/Json.h"

namespace Bentfold {

// Lifetime statistics.
struct StatsSave {
    float totalDistanceKm = 0.0f;
    float bestSpeedKmh = 0.0f;
    float longestAirSeconds = 0.0f;
    // Drives started; ad pacing reads it.
    int32_t sessions = 0;
    // Every coin paid for play.
    int64_t coinsEarned = 0;
};

BENTFOLD_JSON_RECORD(StatsSave, totalDistanceKm, bestSpeedKmh, longestAirSeconds, sessions, coinsEarned)

} // namespace Bentfold
