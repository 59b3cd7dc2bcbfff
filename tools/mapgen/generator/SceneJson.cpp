/*
 * Builds scene objects as JSON values and turns the finished trees into text. Coordinates and
 * colours are rounded to a fixed grid on the way in. An object is started by name, components and
 * children are appended to it in call order, and the result is written either as a scene with one
 * root per line or as indented text.
 */
#include "tools/mapgen/generator/SceneJson.h"

#include <cmath>

#include "platform/json/Json.h"

namespace SceneJson {

namespace {

// True for scalars and for arrays at most two levels deep without objects, so a point list such as
// [[0,1,0],[1,0,0]] stays on one line.
bool Flat(const Json& _value) {
    if (!_value.is_array()) return !_value.is_object();
    for (const Json& item : _value) {
        if (item.is_object()) return false;
        if (item.is_array())
            for (const Json& inner : item)
                if (inner.is_object() || inner.is_array()) return false;
    }
    return true;
}

// _indent is the column of the closing bracket; the opening one gets no padding because it follows
// a key or padding already written.
void Write(const Json& _value, int _indent, std::string& _out) {
    // The empty test catches {}, which Flat rejects and which would otherwise spread over several
    // lines.
    if (Flat(_value) || _value.empty()) {
        _out += _value.dump();
        return;
    }
    const std::string pad(static_cast<std::size_t>(_indent + 2), ' ');
    const bool object = _value.is_object();
    _out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = _value.begin(); it != _value.end(); ++it) {
        if (!first) _out += ",\n";
        first = false;
        _out += pad;
        // Dumping the key as a JSON string adds its quotes and escapes.
        if (object) _out += Json(it.key()).dump() + ": ";
        Write(it.value(), _indent + 2, _out);
    }
    _out += "\n" + std::string(static_cast<std::size_t>(_indent), ' ') + (object ? "}" : "]");
}

} // namespace

Json Number(float _value, float _grid) {
    // On a 1e-4 grid 1.23456 becomes 1.2346; a _grid of zero or less skips the rounding.
    if (_grid > 0.0f) _value = std::round(_value / _grid) * _grid;
    if (_value == 0.0f) _value = 0.0f; // no "-0"
    return Platform::Json::ShortestDouble(_value);
}

Json Vector(Platform::Vec3 _value) {
    return Json::array({Number(_value.x, 1e-4f), Number(_value.y, 1e-4f), Number(_value.z, 1e-4f)});
}

Json Colour(Platform::Color _value) {
    return Json::array(
        {Number(_value.r, 1e-3f), Number(_value.g, 1e-3f), Number(_value.b, 1e-3f), Number(_value.a, 1e-3f)});
}

Json Points(const std::vector<Platform::Vec3>& _points) {
    Json points = Json::array();
    for (Platform::Vec3 p : _points) points.push_back(Vector(p));
    return points;
}

Json Object(const std::string& _name, Platform::Vec3 _position, Platform::Vec3 _rotation) {
    Json object = {{"name", _name}};
    // The test sees the unrounded value, so an offset of 0.00001 still writes a position, of
    // zeros.
    if (_position.x != 0.0f || _position.y != 0.0f || _position.z != 0.0f) object["position"] = Vector(_position);
    if (_rotation.x != 0.0f || _rotation.y != 0.0f || _rotation.z != 0.0f) object["rotation"] = Vector(_rotation);
    return object;
}

void AddComponent(Json& _object, Json _component) {
    // The array is created on first use, so an object without components has no such key.
    if (!_object.contains("components")) _object["components"] = Json::array();
    _object["components"].push_back(std::move(_component));
}

void AddChild(Json& _object, Json _child) {
    if (!_object.contains("children")) _object["children"] = Json::array();
    _object["children"].push_back(std::move(_child));
}

std::string SceneText(const std::vector<Json>& _roots) {
    std::string text = "{\n  \"roots\": [\n";
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        text += "    " + _roots[i].dump();
        // JSON allows no comma after the last root; an empty list still gives a valid empty array.
        text += i + 1 < _roots.size() ? ",\n" : "\n";
    }
    return text + "  ]\n}\n";
}

std::string Pretty(const Json& _value) {
    std::string text;
    Write(_value, 0, text);
    return text + "\n";
}

} // namespace SceneJson
