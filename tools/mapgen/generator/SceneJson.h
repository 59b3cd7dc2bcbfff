#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"

// The pieces of scene and template files as the generator writes them.
namespace SceneJson {

using Json = nlohmann::ordered_json;

// A float written in its shortest form; _grid > 0 rounds it to that step first.
Json Number(float _value, float _grid = 0.0f);
Json Vector(Platform::Vec3 _value);
Json Colour(Platform::Color _value);
Json Points(const std::vector<Platform::Vec3>& _points);

// One object: its name, pose (Euler degrees) and components; children are added to "children".
Json Object(const std::string& _name, Platform::Vec3 _position = {0.0f, 0.0f, 0.0f},
            Platform::Vec3 _rotation = {0.0f, 0.0f, 0.0f});
void AddComponent(Json& _object, Json _component);
void AddChild(Json& _object, Json _child);

// A scene file: {"roots": [...]}, one root a line.
std::string SceneText(const std::vector<Json>& _roots);
// A template or catalog file: objects and arrays of objects on lines of their
// own, lists of numbers kept on one line.
std::string Pretty(const Json& _value);

} // namespace SceneJson
