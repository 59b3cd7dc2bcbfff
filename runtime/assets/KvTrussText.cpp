/*
 * Converts trusses to and from their JSON text. Read parses the text, then fills one array per key
 * through the Read helpers, which throw WrongKind on a value of the wrong type; Read turns that
 * into a warning and null. It checks kinds only, and compares neither array lengths nor index
 * ranges. Write emits the same keys by hand, passing floats through FloatText so that finite
 * values come back unchanged.
 */
#include "runtime/assets/KvTrussText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "platform/base/Log.h"

namespace {

using Json = nlohmann::json;

// A key's value of the wrong kind; the message names the key.
struct WrongKind : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Json& ArrayOf(const Json& _value, const std::string& _key) {
    // Needed because the JSON library lets a loop run over a lone value as if it were a list of
    // one, so a bare 5 would otherwise pass for [5].
    if (!_value.is_array()) throw WrongKind("'" + _key + "' is not an array");
    return _value;
}

float ReadFloat(const Json& _value, const std::string& _key) {
    // Integers count as numbers too, so 1 and 1.0 both read as 1.
    if (!_value.is_number()) throw WrongKind("'" + _key + "' holds a value that is not a number");
    return static_cast<float>(_value.get<double>());
}

int32_t ReadInt(const Json& _value, const std::string& _key) {
    if (_value.is_number_integer()) {
        // The library keeps non-negative integers unsigned and negative ones signed. Each is
        // fetched at 64 bits and compared before narrowing: 2147483647 is accepted, while
        // 4294967297 is refused instead of wrapping to 1.
        if (_value.is_number_unsigned()) {
            const auto v = _value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(v);
        } else {
            const auto v = _value.get<std::int64_t>();
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return static_cast<int32_t>(v);
        }
    }
    // Fractions end here, and so does 1.0, which the parser stores as a float.
    throw WrongKind("'" + _key + "' holds a value that is not a 32-bit integer");
}

void ReadFloats(const Json& _json, const char* _key, std::vector<float>& _out) {
    auto it = _json.find(_key);
    // An absent key is no error here: the array just stays empty, the same as for a key holding
    // [].
    if (it == _json.end()) return;
    for (const Json& v : ArrayOf(*it, _key)) _out.push_back(ReadFloat(v, _key));
}

void ReadInts(const Json& _json, const char* _key, std::vector<int32_t>& _out) {
    auto it = _json.find(_key);
    if (it == _json.end()) return;
    for (const Json& v : ArrayOf(*it, _key)) _out.push_back(ReadInt(v, _key));
}

void ReadPositions(const Json& _json, const char* _key, std::vector<Platform::Vec3>& _out) {
    auto it = _json.find(_key);
    if (it == _json.end()) return;
    for (const Json& v : ArrayOf(*it, _key)) {
        if (!v.is_object())
            throw WrongKind(std::string("'") + _key + "' holds an entry that is not an {x, y, z} object");
        // Components left out stay 0, so {"x": 2} reads as (2, 0, 0).
        Platform::Vec3 p{0.0f, 0.0f, 0.0f};
        if (auto c = v.find("x"); c != v.end()) p.x = ReadFloat(*c, _key);
        if (auto c = v.find("y"); c != v.end()) p.y = ReadFloat(*c, _key);
        if (auto c = v.find("z"); c != v.end()) p.z = ReadFloat(*c, _key);
        _out.push_back(p);
    }
}

void ReadSets(const Json& _json, const char* _key, std::vector<KvTruss::NamedSet>& _out) {
    auto it = _json.find(_key);
    if (it == _json.end()) return;
    for (const Json& v : ArrayOf(*it, _key)) {
        if (!v.is_object()) throw WrongKind(std::string("'") + _key + "' holds an entry that is not a named set");
        // A set without a name or without indices is still added, with that part empty, so the
        // number of sets matches the file.
        KvTruss::NamedSet set;
        if (auto name = v.find("name"); name != v.end()) {
            if (!name->is_string())
                throw WrongKind(std::string("'") + _key + "' holds a set name that is not a string");
            set.name = name->get<std::string>();
        }
        // An error inside this list names 'indices' in the warning, not the key of the list of
        // sets.
        ReadInts(v, "indices", set.indices);
        _out.push_back(std::move(set));
    }
}

// Appends `"key": [a, b, ...]` with each entry written by `_write`.
template <class T, class W>
void WriteArray(std::string& _out, const char* _key, const std::vector<T>& _values, W _write, bool _last = false) {
    _out += "  \"";
    _out += _key;
    _out += "\": [";
    for (std::size_t i = 0; i < _values.size(); ++i) {
        if (i > 0) _out += ", ";
        _write(_out, _values[i]);
    }
    // JSON allows no comma after the last member, so exactly the final array of the object must
    // pass `_last`.
    _out += _last ? "]\n" : "],\n";
}

void WriteFloat(std::string& _out, float _value) { _out += KvTrussText::FloatText(_value); }
void WriteInt(std::string& _out, int32_t _value) { _out += std::to_string(_value); }

void WritePosition(std::string& _out, const Platform::Vec3& _p) {
    _out += "{\"x\": " + KvTrussText::FloatText(_p.x) + ", \"y\": " + KvTrussText::FloatText(_p.y) +
            ", \"z\": " + KvTrussText::FloatText(_p.z) + "}";
}

void WriteSet(std::string& _out, const KvTruss::NamedSet& _set) {
    // dump adds the quotes and escapes. The replace handler swaps invalid UTF-8 bytes for a
    // replacement character where the default would throw, so such a name does not read back the
    // same.
    _out += "{\"name\": " + Json(_set.name).dump(-1, ' ', false, Json::error_handler_t::replace) + ", \"indices\": [";
    for (std::size_t i = 0; i < _set.indices.size(); ++i) {
        if (i > 0) _out += ", ";
        _out += std::to_string(_set.indices[i]);
    }
    _out += "]}";
}

bool ReadsBack(const char* _text, float _value) {
    // Takes the same route as ReadFloat, text to double to float; parsing straight to a float
    // could round differently and hide a mismatch.
    const float back = static_cast<float>(std::strtod(_text, nullptr));
    // 0 and -0 compare equal, so the sign is compared separately.
    return back == _value && std::signbit(back) == std::signbit(_value);
}

} // namespace

std::string KvTrussText::FloatText(float _value) {
    // JSON has no words for these; the check refuses them before any upload.
    if (std::isnan(_value)) return "null";
    if (std::isinf(_value)) return _value > 0 ? "1e999" : "-1e999";
    // "-0" would read as the integer 0 and lose its sign.
    if (_value == 0.0f) return std::signbit(_value) ? "-0.0" : "0";
    char buffer[40];
    // Gives the shortest text that identifies the float: 0.7f becomes "0.7", not the 0.699999988
    // of its stored value. to_chars writes no terminator, so one byte is held back for the zero
    // that strtod needs.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, _value);
    *r.ptr = '\0';
    // A few shortest texts lie so close to a midpoint between two floats that
    // rounding first to a double and then to a float lands on the neighbour.
    for (int digits = 9; !ReadsBack(buffer, _value) && digits <= 17; ++digits)
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(_value));
    return buffer;
}

std::shared_ptr<KvTruss> KvTrussText::Read(std::string_view _text, std::string_view _source) {
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    const Json json = Json::parse(_text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Platform::Log::Warning("[Truss] " + std::string(_source) + " is not a JSON object");
        return nullptr;
    }
    auto truss = std::make_shared<KvTruss>();
    // The truss is still held only here, so when a helper throws, the half-filled one is freed and
    // the caller gets null, never a partial result.
    try {
        ReadPositions(json, "nodePosition", truss->nodePosition);
        ReadFloats(json, "nodeMass", truss->nodeMass);
        ReadSets(json, "nodesSet", truss->nodesSet);
        ReadInts(json, "linkNodes", truss->linkNodes);
        ReadFloats(json, "linkLength", truss->linkLength);
        ReadFloats(json, "linkStiffness", truss->linkStiffness);
        ReadFloats(json, "linkDamping", truss->linkDamping);
        ReadFloats(json, "linkElastic", truss->linkElastic);
        ReadFloats(json, "linkBreaking", truss->linkBreaking);
        ReadFloats(json, "linkStretching", truss->linkStretching);
        ReadInts(json, "linkFlags", truss->linkFlags);
        ReadSets(json, "linksSet", truss->linksSet);
        ReadInts(json, "faceNodes", truss->faceNodes);
        ReadInts(json, "faceFlags", truss->faceFlags);
        ReadInts(json, "faceMatter", truss->faceMatter);
        ReadFloats(json, "faceEnvelope", truss->faceEnvelope);
        ReadSets(json, "facesSet", truss->facesSet);
    } catch (const WrongKind& _error) {
        Platform::Log::Warning("[Truss] " + std::string(_source) + ": " + _error.what());
        return nullptr;
    }
    return truss;
}

// The keys must match those in Read, which skips unknown ones silently: a key renamed on one side
// would lose its array without a warning. Empty arrays are written as [], so optional ones stay
// empty after a round trip.
std::string KvTrussText::Write(const KvTruss& _truss) {
    std::string out = "{\n";
    WriteArray(out, "nodePosition", _truss.nodePosition, WritePosition);
    WriteArray(out, "nodeMass", _truss.nodeMass, WriteFloat);
    WriteArray(out, "nodesSet", _truss.nodesSet, WriteSet);
    WriteArray(out, "linkNodes", _truss.linkNodes, WriteInt);
    WriteArray(out, "linkLength", _truss.linkLength, WriteFloat);
    WriteArray(out, "linkStiffness", _truss.linkStiffness, WriteFloat);
    WriteArray(out, "linkDamping", _truss.linkDamping, WriteFloat);
    WriteArray(out, "linkElastic", _truss.linkElastic, WriteFloat);
    WriteArray(out, "linkBreaking", _truss.linkBreaking, WriteFloat);
    WriteArray(out, "linkStretching", _truss.linkStretching, WriteFloat);
    WriteArray(out, "linkFlags", _truss.linkFlags, WriteInt);
    WriteArray(out, "linksSet", _truss.linksSet, WriteSet);
    WriteArray(out, "faceNodes", _truss.faceNodes, WriteInt);
    WriteArray(out, "faceFlags", _truss.faceFlags, WriteInt);
    WriteArray(out, "faceMatter", _truss.faceMatter, WriteInt);
    WriteArray(out, "faceEnvelope", _truss.faceEnvelope, WriteFloat);
    // Passes true to drop the comma; an array added after this one must take that flag over.
    WriteArray(out, "facesSet", _truss.facesSet, WriteSet, true);
    out += "}\n";
    return out;
}
