#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/save/AdsSave.h"
#include "game/core/save/CoinLedger.h"
#include "game/core/save/OnlineSave.h"
#include "game/core/save/SettingsSave.h"
#include "game/core/save/StatsSave.h"
#include "game/core/save/VehicleSave.h"
#include "platform/json/Json.h"

namespace Bentfold {

// The player's whole persistent state but missions and career, as "save.json" holds it.
struct SaveData {
    static constexpr int32_t CurrentVersion = 2;

    int32_t version = CurrentVersion;
    // The balance as of the last write; 0 in memory once the wallet has taken it.
    int64_t coins = 0;
    std::string selectedVehicle;
    std::string selectedMap;
    // One entry per owned car.
    std::vector<VehicleSave> vehicles;
    SettingsSave settings;
    StatsSave stats;
    OnlineSave online;
    AdsSave ads;
    CoinLedger ledger;

    // The first car whose id equals _id exactly; null when none.
    VehicleSave* GetVehicle(std::string_view _id);
    const VehicleSave* GetVehicle(std::string_view _id) const;
    bool Owns(std::string_view _id) const { return GetVehicle(_id) != nullptr; }
};

BENTFOLD_JSON_RECORD(SaveData, version, coins, selectedVehicle, selectedMap, vehicles, settings, stats, online, ads,
                     ledger)

} // namespace Bentfold
