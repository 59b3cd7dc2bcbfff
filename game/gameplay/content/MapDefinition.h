#pragma once

#include <string>

#include "platform/base/Vec3.h"
#include "platform/json/Json.h"

namespace Platform {

// A position in a content file: [x, y, z].
template <typename BasicJson>
    requires nlohmann::detail::is_basic_json<BasicJson>::value
inline void to_json(BasicJson& _json, const Vec3& _value) {
    _json = BasicJson::array({Json::ShortestDouble(_value.x), Json::ShortestDouble(_value.y),
                              Json::ShortestDouble(_value.z)});
}
template <typename BasicJson>
    requires nlohmann::detail::is_basic_json<BasicJson>::value
inline void from_json(const BasicJson& _json, Vec3& _value) {
    if (!_json.is_array() || _json.size() != 3) {
        throw BasicJson::type_error::create(302, "expected [x, y, z]", &_json);
    }
    Vec3 read = _value;
    Json::Field(_json[0], "x", read.x);
    Json::Field(_json[1], "y", read.y);
    Json::Field(_json[2], "z", read.z);
    _value = read;
}

} // namespace Platform

namespace Bentfold::Gameplay {

// One map the player can drive on.
struct MapDefinition {
    std::string id;
    // Shown unchanged on the maps page.
    std::string displayName;
    std::string description;
    // The map's scene, "scenes/<name>".
    std::string scene;
    // Content path of the preview picture.
    std::string preview;
    // Metres.
    Platform::Vec3 spawnPosition{0.0f, 0.0f, 0.0f};
    // Degrees about the vertical axis.
    float spawnYaw = 0.0f;
};

BENTFOLD_JSON_RECORD(MapDefinition, id, displayName, description, scene, preview, spawnPosition, spawnYaw)

} // namespace Bentfold::Gameplay
