#include "game/gameplay/session/RunResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Bentfold::Gameplay {

namespace {

// A float product truncated toward zero, held to what a payout can be: nothing
// for a non-finite or negative figure (a fault, not a feat), at most the largest int.
int32_t Coins(float _rate, float _amount) {
    const float product = _rate * _amount;
    if (!std::isfinite(product)) return 0;
    const double coins = std::trunc(double(product));
    if (!(coins > 0.0)) return 0;
    return coins >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : int32_t(coins);
}

} // namespace

RunResult RunResult::Compute(float _distanceKm, float _topSpeed, float _air, float _longestAir, float _damage,
                             const EconomyConfig& _economy) {
    RunResult result;
    result.distanceKm = _distanceKm;
    result.topSpeedKmh = _topSpeed;
    result.airSeconds = _air;
    result.longestAirSeconds = _longestAir;
    result.damage = _damage;
    result.distanceCoins = Coins(_economy.coinsPerKm, _distanceKm);
    result.airCoins = Coins(_economy.coinsPerAirSecond, _air);
    result.crashCoins = Coins(_economy.coinsPerDamage, _damage);
    const float overBonus = _topSpeed - _economy.topSpeedBonusFrom;
    result.speedCoins = Coins(_economy.topSpeedBonusPerKmh, overBonus > 0.0f ? overBonus : 0.0f);
    const int64_t sum = int64_t(result.distanceCoins) + result.airCoins + result.crashCoins + result.speedCoins;
    result.total = int32_t(std::clamp<int64_t>(sum, 0, std::max<int32_t>(_economy.maxPerRun, 0)));
    return result;
}

} // namespace Bentfold::Gameplay
