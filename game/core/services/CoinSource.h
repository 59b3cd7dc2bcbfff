#pragma once

#include <cstdint>
#include <string>

namespace Bentfold {

// Why coins are paid; each source has its own payout limit in Wallet.
enum class CoinSource : int32_t {
    Run = 0,
    RunAd = 1,
    Stage = 2,
    StageAd = 3,
    GarageBonus = 4,
    Daily = 5,
    Achievement = 6,
};

// The value's name ("Run", "RunAd", ...); the number for a value that has none.
inline std::string CoinSourceName(CoinSource _source) {
    switch (_source) {
    case CoinSource::Run:
        return "Run";
    case CoinSource::RunAd:
        return "RunAd";
    case CoinSource::Stage:
        return "Stage";
    case CoinSource::StageAd:
        return "StageAd";
    case CoinSource::GarageBonus:
        return "GarageBonus";
    case CoinSource::Daily:
        return "Daily";
    case CoinSource::Achievement:
        return "Achievement";
    }
    return std::to_string(int32_t(_source));
}

} // namespace Bentfold
