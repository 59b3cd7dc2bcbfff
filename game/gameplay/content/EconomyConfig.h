#pragma once

#include <cstdint>

#include "platform/assets/Asset.h"
#include "platform/json/Json.h"

namespace Bentfold::Gameplay {

// The game's prices and payouts (a content file).
struct EconomyConfig : Platform::Asset {
    // Granted once, at the first start.
    int64_t startingCoins = 5000;
    float coinsPerKm = 350.0f;
    float coinsPerAirSecond = 50.0f;
    float coinsPerDamage = 0.3f;
    float topSpeedBonusPerKmh = 3.0f;
    float topSpeedBonusFrom = 60.0f;
    int32_t maxPerRun = 7000;
    int32_t tuningEnginePrice = 8000;
    int32_t tuningWheelsPrice = 4000;
};

BENTFOLD_JSON_RECORD(EconomyConfig, startingCoins, coinsPerKm, coinsPerAirSecond, coinsPerDamage, topSpeedBonusPerKmh,
                     topSpeedBonusFrom, maxPerRun, tuningEnginePrice, tuningWheelsPrice)

} // namespace Bentfold::Gameplay
