#pragma once

#include <string>

#include "platform/json/Json.h"

namespace Bentfold::Gameplay {

// One prop the player can spawn.
struct PropDefinition {
    std::string id;
    std::string displayName;
    // Asset key of the prop's template.
    std::string templateKey;
    // Content path of the icon.
    std::string icon;
    // Metres ahead of the car where a prop spawned in front of it goes.
    float spawnDistance = 8.0f;
    // Starting height, metres, of a prop being placed above the point aimed at.
    float placeLift = 0.1f;
};

// "template" is the stored name; it is a keyword in C++.
template <typename BasicJson>
    requires nlohmann::detail::is_basic_json<BasicJson>::value
inline void to_json(BasicJson& _json, const PropDefinition& _record) {
    _json = BasicJson{{"id", _record.id},       {"displayName", _record.displayName},
                      {"template", _record.templateKey}, {"icon", _record.icon},
                      {"spawnDistance", ::Platform::Json::ShortestDouble(_record.spawnDistance)},
                      {"placeLift", ::Platform::Json::ShortestDouble(_record.placeLift)}};
}
template <typename BasicJson>
    requires nlohmann::detail::is_basic_json<BasicJson>::value
inline void from_json(const BasicJson& _json, PropDefinition& _record) {
    if (!_json.is_object()) throw BasicJson::type_error::create(302, "expected an object for PropDefinition", &_json);
    auto field = [&](const char* _name, auto& _value) {
        if (auto it = _json.find(_name); it != _json.end()) ::Platform::Json::Field(*it, _name, _value);
    };
    field("id", _record.id);
    field("displayName", _record.displayName);
    field("template", _record.templateKey);
    field("icon", _record.icon);
    field("spawnDistance", _record.spawnDistance);
    field("placeLift", _record.placeLift);
}

} // namespace Bentfold::Gameplay
