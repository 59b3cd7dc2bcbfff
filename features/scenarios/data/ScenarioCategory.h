#pragma once

#include <string>
#include <vector>

#include "features/scenarios/data/LocText.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "features/scenarios/data/ScenarioType.h"
#include "platform/base/Color.h"
#include "platform/json/JsonValueTypes.h"

namespace Bentfold::Scenarios {

// A group of stages played in order, with a reward car for starring them all.
struct ScenarioCategory {
    // Stable identifier, used in "scenarios.json" and analytics.
    std::string id;
    LocText title;
    LocText description;
    // The kind as authored; each stage carries its own type.
    ScenarioType type = ScenarioType::CheckpointRun;
    // Medal and card colour.
    Platform::Color color{1.0f, 0.55f, 0.1f, 1.0f};
    // One glyph of the icon font (U+E153 by default).
    std::string icon = "\xEE\x85\x93";
    // Key of a picture for the category, as authored; nothing reads it.
    std::string art;
    // In play order.
    std::vector<ScenarioStage> stages;
    // Id of the car given once every stage has a star; empty = none.
    std::string rewardVehicle;
};

BENTFOLD_JSON_RECORD(ScenarioCategory, id, title, description, type, color, icon, art, stages, rewardVehicle)

} // namespace Bentfold::Scenarios
