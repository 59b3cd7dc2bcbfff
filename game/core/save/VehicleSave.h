#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace Bentfold {

// One owned car as the player left it.
struct VehicleSave {
    std::string id;
    // The selected configuration id.
    std::string configuration;
    // Selected wheel set and engine indices; -1 = stock.
    int32_t wheelSet = -1;
    int32_t engine = -1;
    // The selected paint finish id.
    std::string finish;
    // Colours as six hexadecimal digits RRGGBB without "#".
    std::string primaryColor;
    std::string secondaryColor;
    std::vector<std::string> ownedFinishes;
    // Each as configuration id + ":" + index.
    std::vector<std::string> ownedEngines;
    std::vector<std::string> ownedWheelSets;
};

BENTFOLD_JSON_RECORD(VehicleSave, id, configuration, wheelSet, engine, finish, primaryColor, secondaryColor,
                     ownedFinishes, ownedEngines, ownedWheelSets)

} // namespace Bentfold
