/*
 * Reads the career from its asset and mends it before anyone gets it. FromSource parses the text,
 * runs Validate over every stage and only then shares the result, so a catalog it returns holds
 * checkpoint indexes inside their paths.
 */
#include "features/scenarios/data/ScenarioCatalog.h"

#include <optional>

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"

namespace Bentfold::Scenarios {

namespace {

void Warn(const ScenarioStage& _stage, const std::string& _fault) {
    Platform::Log::Warning("[Scenarios] " + _stage.id + ": " + _fault);
}

void ValidateStage(const ScenarioCategory& _category, ScenarioStage& _stage) {
    if (_stage.id.empty()) {
        Platform::Log::Warning("[Scenarios] a stage of category " + _category.id +
                               " has no id; its progress cannot be kept apart");
    }
    const size_t points = _stage.path.size();
    // Clearing here leaves the loop below nothing to check, so a short path gives one warning and
    // not one per checkpoint.
    if (!_stage.checkpoints.empty() && points < 2) {
        Warn(_stage, "checkpoints need a path of at least 2 points; they are left out");
        _stage.checkpoints.clear();
    }
    std::vector<int32_t> kept;
    kept.reserve(_stage.checkpoints.size());
    for (int32_t index : _stage.checkpoints) {
        // A path of 5 points takes 0 to 4; the kept ones stay in authored order, which is the
        // order the gates are driven in.
        if (index >= 0 && size_t(index) < points) {
            kept.push_back(index);
        } else {
            Warn(_stage, "checkpoint " + std::to_string(index) + " is outside the path of " + std::to_string(points) +
                             " points; it is left out");
        }
    }
    _stage.checkpoints = std::move(kept);
    if (_stage.bots < 0) {
        Warn(_stage, "a negative number of bots; none race");
        _stage.bots = 0;
    }
    // Tested after the clamp above, so a negative count is reported here too; the stage itself is
    // left as it is.
    if (_stage.type == ScenarioType::Race && (_stage.bots == 0 || _stage.botVehicle.empty())) {
        Warn(_stage, "a race without bots or a bot car");
    }
}

} // namespace

std::shared_ptr<ScenarioCatalog> ScenarioCatalog::Load() {
    return Platform::Resources::Load<ScenarioCatalog>(ResourcePath);
}

std::shared_ptr<ScenarioCatalog> ScenarioCatalog::FromSource(const Platform::AssetSource& _source) {
    std::optional<ScenarioCatalog> catalog = Platform::Json::Read<ScenarioCatalog>(_source.text, _source.file);
    if (!catalog) return nullptr;
    catalog->Validate();
    return std::make_shared<ScenarioCatalog>(std::move(*catalog));
}

std::pair<const ScenarioCategory*, const ScenarioStage*> ScenarioCatalog::FindStage(const std::string& _id) const {
    for (const ScenarioCategory& category : categories) {
        for (const ScenarioStage& stage : category.stages) {
            // The pointers lead into this catalog, so they last only while it lives and its lists
            // are unchanged.
            if (stage.id == _id) return {&category, &stage};
        }
    }
    return {nullptr, nullptr};
}

void ScenarioCatalog::Validate() {
    for (ScenarioCategory& category : categories) {
        for (ScenarioStage& stage : category.stages) ValidateStage(category, stage);
    }
}

} // namespace Bentfold::Scenarios
