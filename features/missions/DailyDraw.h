#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/missions/MissionDef.h"

namespace Bentfold::Missions {

// The day's daily missions: a draw from the pool seeded by the day key, so one
// date always gives the same missions, on every run and every device.
struct DailyDraw {
    // The ids of up to _count missions of _pool, each of a metric no other drawn one has.
    static std::vector<std::string> Draw(std::string_view _day, const std::vector<MissionDef>& _pool, int _count);
    // FNV-1a over the text's bytes.
    static uint32_t Hash(std::string_view _text);
};

} // namespace Bentfold::Missions
