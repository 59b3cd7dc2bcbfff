#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/json/Json.h"

namespace Bentfold::Scenarios {

// The career: its categories of stages, as the built-in resource
// "ScenarioCatalog" holds them. The course markers' materials are colour texts
// ("#RRGGBB", "#RRGGBBAA" or a colour name; CourseView makes the materials).
class ScenarioCatalog : public Platform::Asset {
public:
    static constexpr const char* ResourcePath = "ScenarioCatalog";

    // The career is switched on.
    bool enabled = true;
    // In display order.
    std::vector<ScenarioCategory> categories;
    // Render materials of the course markers: a checkpoint gate, the next gate
    // to pass, the finish gate, the guiding beam, the target zone ring.
    std::string gateMaterial;
    std::string gateNextMaterial;
    std::string finishMaterial;
    std::string beamMaterial;
    std::string zoneMaterial;

    // The built-in resource, loaded once and kept while held; none when it is
    // missing or does not read as a catalog.
    static std::shared_ptr<ScenarioCatalog> Load();
    // Reads the file and checks every stage (see Validate).
    static std::shared_ptr<ScenarioCatalog> FromSource(const Platform::AssetSource& _source);

    // The first stage with the id, walking categories and stages in order, with
    // its category; none and none when there is none.
    std::pair<const ScenarioCategory*, const ScenarioStage*> FindStage(const std::string& _id) const;

    // Warns once per fault and mends it, so no later reader goes out of range:
    // checkpoints outside the path, or on a path of fewer than 2 points, are
    // left out; a negative bot count becomes 0; a stage without an id, and a race
    // without bots or a bot car, are named.
    void Validate();
};

BENTFOLD_JSON_RECORD(ScenarioCatalog, enabled, categories, gateMaterial, gateNextMaterial, finishMaterial, beamMaterial,
                     zoneMaterial)

} // namespace Bentfold::Scenarios
