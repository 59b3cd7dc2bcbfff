#pragma once

#include <cstdint>
#include <string>

#include "features/missions/Metric.h"

namespace Bentfold::Missions {

// One daily mission or achievement: reach `goal` of `metric` for `reward` coins.
struct MissionDef {
    std::string id;
    Metric metric = Metric::DriveKm;
    // In the metric's unit: km, km/h, seconds, counts or coins.
    float goal = 0;
    int32_t reward = 0;
    bool daily = false;
    // One icon-font glyph, UTF-8.
    std::string icon;

    // "Drive 5 km": the metric's text with the goal, grouped by threes with a
    // space from 1000 on ("30 000"), else with at most one decimal.
    std::string Title() const;
};

} // namespace Bentfold::Missions
