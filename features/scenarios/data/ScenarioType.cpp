/*
 * Maps stage types to names and numbers through one table, indexed by the enum's value.
 */
#include "features/scenarios/data/ScenarioType.h"

#include <array>

namespace Bentfold::Scenarios {

namespace {

// Must keep the order of ScenarioType; a type without an entry here is refused by name and by
// number.
constexpr std::array<const char*, 7> Names = {"CheckpointRun", "Race",     "Drift",    "CrashTest",
                                              "Stunt",         "Delivery", "Bulldozer"};

} // namespace

const char* ScenarioTypeName(ScenarioType _type) {
    const auto number = static_cast<int64_t>(_type);
    return number >= 0 && number < int64_t(Names.size()) ? Names[size_t(number)] : "";
}

std::optional<ScenarioType> ParseScenarioType(std::string_view _name) {
    for (size_t i = 0; i < Names.size(); ++i) {
        // The match is exact, so "race" finds nothing.
        if (_name == Names[i]) return static_cast<ScenarioType>(i);
    }
    return std::nullopt;
}

std::optional<ScenarioType> ScenarioTypeOf(int64_t _number) {
    if (_number < 0 || _number >= int64_t(Names.size())) return std::nullopt;
    return static_cast<ScenarioType>(_number);
}

} // namespace Bentfold::Scenarios
