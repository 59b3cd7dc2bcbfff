#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/json/Json.h"

namespace Bentfold::Scenarios {

// A stage's rules.
enum class ScenarioType : int32_t {
    CheckpointRun = 0,
    Race = 1,
    Drift = 2,
    CrashTest = 3,
    Stunt = 4,
    Delivery = 5,
    Bulldozer = 6,
};

// "CheckpointRun", ...; "" for a number that names no type.
const char* ScenarioTypeName(ScenarioType _type);
// The type of a name or of its number; none for anything else.
std::optional<ScenarioType> ParseScenarioType(std::string_view _name);
std::optional<ScenarioType> ScenarioTypeOf(int64_t _number);

// Content files name the type ("Race"); its number is taken too. Anything else
// keeps the field's value, with a warning.
template <typename BasicJson>
requires nlohmann::detail::is_basic_json<BasicJson>::value void to_json(BasicJson& _json, const ScenarioType& _type) {
    _json = ScenarioTypeName(_type);
}

template <typename BasicJson>
requires nlohmann::detail::is_basic_json<BasicJson>::value void from_json(const BasicJson& _json, ScenarioType& _type) {
    std::optional<ScenarioType> type;
    if (_json.is_string()) {
        type = ParseScenarioType(_json.template get<std::string>());
    } else if (std::optional<int64_t> number = Platform::Json::Integer<int64_t>(_json)) {
        type = ScenarioTypeOf(*number);
    }
    if (type) {
        _type = *type;
    } else {
        Platform::Log::Warning("[Scenarios] unknown stage type " + _json.dump() + "; " + ScenarioTypeName(_type) +
                               " is used");
    }
}

} // namespace Bentfold::Scenarios
