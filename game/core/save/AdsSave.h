#pragma once

#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace Bentfold {

// The ad reward counters of one local day.
struct AdsSave {
    // The local date "yyyyMMdd" the counters belong to.
    std::string day;
    // Result-screen multipliers used that day.
    int32_t multiplied = 0;
    // Garage bonuses taken that day.
    int32_t bonuses = 0;
};

BENTFOLD_JSON_RECORD(AdsSave, day, multiplied, bonuses)

} // namespace Bentfold
