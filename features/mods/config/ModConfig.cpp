#include "features/mods/config/ModConfig.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "features/mods/assets/ModFile.h"
#include "platform/base/HtmlColor.h"
#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/files/Files.h"

namespace Bentfold::Mods {

namespace {

using Node = pugi::xml_node;

bool AsciiEqualsIgnoringCase(std::string_view _a, std::string_view _b) {
    if (_a.size() != _b.size()) return false;
    for (size_t i = 0; i < _a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale and other bytes must
        // match exactly.
        const auto lower = [](char _c) { return _c >= 'A' && _c <= 'Z' ? char(_c - 'A' + 'a') : _c; };
        if (lower(_a[i]) != lower(_b[i])) return false;
    }
    return true;
}

// The number after `_prefix` in `_name` when `_name` is exactly `_prefix` + a
// number from 1 to `_count` in its plain decimal form ("part_3", never
// "part_03"): the names a counted list looks up.
std::optional<int> ItemNumber(std::string_view _name, std::string_view _prefix, int _count) {
    // A name no longer than the prefix is refused here, which is also what makes reading digits[0]
    // below valid.
    if (_name.size() <= _prefix.size() || _name.substr(0, _prefix.size()) != _prefix) return std::nullopt;
    const std::string_view digits = _name.substr(_prefix.size());
    // Refusing a leading zero keeps each number to one spelling and rules out item 0; a sign is
    // refused as well.
    if (digits[0] < '1' || digits[0] > '9') return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // With a count of 12, "part_12" passes, "part_13" is over the count, "part_3x" stops before
    // its end, and a number too big for int comes back as an error.
    if (error != std::errc() || end != digits.data() + digits.size() || number > _count) return std::nullopt;
    return number;
}

// Sorted by number, keeping the first item of each number: stable, so the
// first element of a repeated name wins, as a lookup by name finds it.
template <typename T> void InNumberOrder(std::vector<std::pair<int, T>>& _items) {
    std::stable_sort(_items.begin(), _items.end(), [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
    // std::unique only drops neighbours, so it relies on the sort above: numbers 3, 1, 3 become 1,
    // 3, 3 and then 1, 3.
    _items.erase(
        std::unique(_items.begin(), _items.end(), [](const auto& _a, const auto& _b) { return _a.first == _b.first; }),
        _items.end());
}

// The items of a counted list, in number order: the first child element named
// `_prefix` + n for each n in 1..`_count` that has one. Walks the children that
// exist, so a huge count costs nothing.
std::vector<std::pair<int, Node>> CountedChildren(const Node& _container, std::string_view _prefix, int _count) {
    std::vector<std::pair<int, Node>> items;
    // A count attribute that is missing or unreadable reaches this point as 0, so such a list is
    // empty even when numbered items exist.
    if (_count <= 0) return items;
    for (Node child = _container.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (const std::optional<int> number = ItemNumber(child.name(), _prefix, _count)) {
            items.emplace_back(*number, child);
        }
    }
    // Gaps are closed, not filled: with part_1 and part_3 present the result has two entries, and
    // part_3 sits at index 1. Callers that need the original number must take it from the pair.
    InNumberOrder(items);
    return items;
}

// The same over attributes: the value of the first attribute `_prefix` + n.
std::vector<std::pair<int, std::string>> CountedAttributes(const Node& _node, std::string_view _prefix, int _count) {
    std::vector<std::pair<int, std::string>> items;
    if (_count <= 0) return items;
    for (pugi::xml_attribute attribute = _node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (const std::optional<int> number = ItemNumber(attribute.name(), _prefix, _count)) {
            items.emplace_back(*number, attribute.value());
        }
    }
    InNumberOrder(items);
    return items;
}

// Every piece of text below the node, in document order, without recursion:
// a hostile file may nest elements as deep as it likes.
std::string InnerText(const Node& _node) {
    std::string text;
    Node current = _node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) text += current.value();
        // Goes down before going sideways, which keeps document order: <a>x<b>y</b>z</a> gives
        // "xyz".
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && current != _node && !current.next_sibling()) current = current.parent();
        // Climbing back up to `_node` means its subtree is used up. Going on to its next sibling
        // would add text from outside the node.
        if (!current || current == _node) break;
        current = current.next_sibling();
    }
    return text;
}

// Only these may reach the float parser (besides "Infinity"): it would take
// "nan", "inf" and hex forms, which the file's number rules do not.
bool IsNumberText(std::string_view _text) {
    // Checks characters, not their order: "1-2" passes here and is refused later, when the parser
    // stops before the end of the text.
    return std::all_of(_text.begin(), _text.end(), [](char _c) {
        return (_c >= '0' && _c <= '9') || _c == '.' || _c == '+' || _c == '-' || _c == 'e' || _c == 'E';
    });
}

// A leading "+" dropped, as the parser takes only "-"; "+-1" stays unparsable.
std::string_view WithoutPlus(std::string_view _text) {
    // The length test keeps index 1 in range and leaves a lone "+" as it is, which then fails to
    // parse.
    if (_text.size() > 1 && _text[0] == '+' && _text[1] != '+' && _text[1] != '-') return _text.substr(1);
    return _text;
}

} // namespace

// Settles the blank and infinite cases first, then parses as float, and looks at a double only
// when the value does not fit a float. An unusable text gives the default, while an out-of-range
// one gives infinity or zero.
float ModConfig::F(const std::optional<std::string>& _text, float _default) {
    if (!_text) return _default;
    const std::string_view trimmed = Platform::Utf8::Trim(*_text);
    if (trimmed.empty()) return _default;
    if (AsciiEqualsIgnoringCase(trimmed, "Infinity")) return std::numeric_limits<float>::infinity();
    if (AsciiEqualsIgnoringCase(trimmed, "-Infinity")) return -std::numeric_limits<float>::infinity();
    std::string text(trimmed);
    // "1,5" becomes "1.5". A comma is not a thousands separator: "1,000.5" becomes "1.000.5", the
    // parser stops at the second point, and the default is returned.
    std::replace(text.begin(), text.end(), ',', '.');
    if (!IsNumberText(text)) return _default;
    // This is a view into the local copy, so `text` must stay alive and unchanged until the
    // function returns.
    const std::string_view number = WithoutPlus(text);
    const char* end = number.data() + number.size();
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::general);
    // The whole text has to be consumed, so "12e3e" gives the default. An out-of-range number
    // still counts as consumed and goes on to the error checks.
    if (stop != end) return _default;
    if (error == std::errc()) return value;
    if (error != std::errc::result_out_of_range) return _default;
    // Beyond float's range: an overflow reads as infinity and an underflow as
    // zero, as the invariant parser does; a double tells which it was.
    double wide = 0.0;
    const auto [wideStop, wideError] = std::from_chars(number.data(), end, wide, std::chars_format::general);
    const bool negative = number[0] == '-';
    bool overflow = false;
    if (wideError == std::errc() && wideStop == end) {
        // "1e39" fits a double and is above 1, so it overflowed the float; "1e-50" also fits but
        // is tiny, so it underflowed.
        overflow = std::fabs(wide) > 1.0;
    } else {
        // Too extreme even for a double, so `wide` was not set and the exponent's sign decides:
        // "1e400" reads as infinity, "1e-400" as zero.
        const size_t exponent = number.find_first_of("eE");
        overflow = exponent == std::string_view::npos || exponent + 1 >= number.size() || number[exponent + 1] != '-';
    }
    if (overflow) return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    // The sign survives underflow: "-1e-50" gives negative zero, which still compares equal to
    // zero.
    return negative ? -0.0f : 0.0f;
}

// Stricter than F: the text must be a whole number that fits an int, so "+4" gives 4, while "3.0"
// and "3000000000" both give the default.
int ModConfig::I(const std::optional<std::string>& _text, int _default) {
    if (!_text) return _default;
    const std::string_view number = WithoutPlus(Platform::Utf8::Trim(*_text));
    if (number.empty()) return _default;
    int value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || stop != number.data() + number.size()) return _default;
    return value;
}

// Keeps a missing attribute (none) apart from an empty one (""), so a caller's value_or replaces
// only the missing one. A null node counts as missing, which lets callers pass the result of
// child() without checking it.
std::optional<std::string> ModConfig::A(const Node& _node, const char* _attribute) {
    if (!_node) return std::nullopt;
    const pugi::xml_attribute attribute = _node.attribute(_attribute);
    if (!attribute) return std::nullopt;
    return std::string(attribute.value());
}

float ModConfig::AF(const Node& _node, const char* _attribute, float _default) {
    return F(A(_node, _attribute), _default);
}

Platform::Vec3 ModConfig::Position(const Node& _node) {
    // Each axis falls back to zero by itself, so an element giving only position_y is still placed
    // at that height.
    return {AF(_node, "position_x", 0.0f), AF(_node, "position_y", 0.0f), AF(_node, "position_z", 0.0f)};
}

Platform::Vec3 ModConfig::Rotation(const Node& _node) {
    return {AF(_node, "rotation_x", 0.0f), AF(_node, "rotation_y", 0.0f), AF(_node, "rotation_z", 0.0f)};
}

// Follows `_path` one element name at a time, split at "/": "a/b" means the first child a, then
// its first child b. Text in nested elements is joined and the result trimmed. An element that
// exists but is blank gives "", not none.
std::optional<std::string> ModConfig::Text(const Node& _node, const char* _path) {
    Node current = _node;
    std::string_view path = _path;
    while (current && !path.empty()) {
        const size_t slash = path.find('/');
        // child() needs a null-terminated name, which a piece of a string_view is not, hence the
        // copy.
        const std::string step(path.substr(0, slash));
        current = current.child(step.c_str());
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    if (!current) return std::nullopt;
    return std::string(Platform::Utf8::Trim(InnerText(current)));
}

// Each child element becomes a key holding its numbered attributes. For an element `body` with
// materials_count="2", material_number_1="4" and material_number_2="7", the entry "body" is {4,
// 7}.
void ModConfig::ReadIndices(const Node& _node, IndexMap& _map) {
    if (!_node) return;
    for (Node child = _node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::vector<int> slots;
        for (const auto& [number, value] :
             CountedAttributes(child, "material_number_", I(A(child, "materials_count"), 0))) {
            // An unparsable slot is stored as 0 instead of being skipped, so the slots after it
            // keep their places.
            slots.push_back(I(value, 0));
        }
        // A repeated element name replaces the earlier entry, unlike the numbered lists, where the
        // first one wins. An element without a usable count still gets a key, with an empty list.
        _map[child.name()] = std::move(slots);
    }
}

std::vector<int> ModConfig::Indices(const IndexMap& _map, const std::string& _key) {
    const auto found = _map.find(_key);
    // Looks up with find because operator[] would insert the key and cannot be used on a const
    // map.
    return found == _map.end() ? std::vector<int>() : found->second;
}

std::string ModConfig::modelsFolder() const { return (std::filesystem::path(folder) / "Models").string(); }
std::string ModConfig::trussFolder() const { return (std::filesystem::path(folder) / "Lattix").string(); }
std::string ModConfig::soundsFolder() const { return (std::filesystem::path(folder) / "Sounds").string(); }

std::optional<ModConfig> ModConfig::Load(const std::string& _folder) {
    const std::string path = (std::filesystem::path(_folder) / "config.xml").string();
    std::error_code error;
    // The overload taking an error_code does not throw; a path that cannot be checked is treated
    // like a missing file.
    if (!std::filesystem::exists(path, error)) return std::nullopt;

    const ModFile::Result file = ModFile::Read(path, MaxFileBytes);
    if (!file.bytes) {
        Platform::Log::Warning("[Mods] " + path + ": " + file.problem);
        return std::nullopt;
    }
    const std::optional<std::string>& text = file.bytes;
    // Nodes are handles into this document, so `root` and everything found through it are valid
    // only while it lives, which is until Load returns.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
    if (!parsed) {
        Platform::Log::Warning("[Mods] " + path + ": " + parsed.description() + " at byte " +
                               std::to_string(parsed.offset));
        return std::nullopt;
    }
    const Node root = document.child("parameters");
    if (!root) return std::nullopt;

    ModConfig config;
    config.folder = _folder;
    config.name = Text(root, "modName").value_or("");
    // A mod without a usable name is called after its folder: "mods/Truck" gives "Truck".
    if (config.name.empty()) config.name = std::filesystem::path(_folder).lexically_normal().filename().string();
    // With a trailing separator, as in "mods/Truck/", the normalised path has an empty filename,
    // so the name is taken from the parent path, again "Truck".
    if (config.name.empty())
        config.name = std::filesystem::path(_folder).lexically_normal().parent_path().filename().string();
    config.author = Text(root, "author").value_or("");
    config.version = Text(root, "modVersion").value_or("");
    config.optimization = Text(root, "modOptimization").value_or("");
    config.bodyType = Text(root, "carBodyType").value_or("");
    // Only a missing element means "Car"; one that is present but blank leaves the type empty.
    config.modType = Text(root, "modType").value_or("Car");
    // A map returns with the car fields at their defaults. The type is compared exactly, so "map"
    // is still read as a car.
    if (config.isMap()) return config;
    config.ReadCar(root);
    return config;
}

void ModConfig::ReadCar(const Node& _root) {
    mass = F(Text(_root, "carMass"), DefaultMass);
    // Node masses come from this: anything else would make them infinite,
    // zero or negative.
    if (!std::isfinite(mass) || mass <= 0.0f) mass = DefaultMass;
    ReadParts(_root);
    ReadWheels(_root);
    ReadEngines(_root);
    ReadTransmission(_root);
    ReadColors(_root);
    ReadCollision(_root);
    ReadIndices(_root.child("paint1_materials"), paint1);
    ReadIndices(_root.child("paint2_materials"), paint2);
    ReadIndices(_root.child("windowMaterials"), windows);
    ReadIndices(_root.child("chromeMaterials"), chrome);
    ReadBrokenGlass(_root);
    ReadCameras(_root);
    ReadSteeringWheel(_root);
    ReadEngineSmoke(_root);
    ReadExhausts(_root);
    ReadLights(_root);
    ReadJoints(_root);
}

void ModConfig::ReadParts(const Node& _root) {
    const Node container = _root.child("parts");
    if (!container) return;
    for (const auto& [number, item] : CountedChildren(container, "part_", I(A(container, "parts_count"), 0))) {
        // Only the order of the numbers survives, not the numbers themselves. A missing name or
        // type stays none, so the reader of the record can tell it from an empty one.
        parts.push_back({A(item, "name"), A(item, "type")});
    }
}

void ModConfig::ReadWheels(const Node& _root) {
    const Node container = _root.child("wheels");
    if (!container) return;
    for (const auto& [number, item] : CountedChildren(container, "wheels_", I(A(container, "wheels_count"), 0))) {
        WheelSet set;
        set.name = A(item, "name").value_or("Wheels" + std::to_string(number));
        // Wheels inside a set are not numbered: each child element is one wheel, in document
        // order, and its tag name is the part it belongs to.
        for (Node child = item.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Wheel wheel;
            wheel.part = child.name();
            wheel.truss = A(child, "truss_name");
            wheel.model = A(child, "model_name");
            wheel.staticFriction = AF(child, "static_friction", 2.0f);
            wheel.slidingFriction = AF(child, "sliding_friction", 1.5f);
            wheel.position = Position(child);
            wheel.rotation = Rotation(child);
            set.wheels.push_back(std::move(wheel));
        }
        wheelSets.push_back(std::move(set));
    }
}

void ModConfig::ReadEngines(const Node& _root) {
    const Node container = _root.child("engines");
    if (!container) return;
    for (const auto& [number, item] : CountedChildren(container, "engine_", I(A(container, "engines_count"), 0))) {
        // The fallback name uses the number from the file, not the list position, so an unnamed
        // engine_3 is "Engine 3" even if engine_2 is absent.
        engines.push_back({A(item, "name").value_or("Engine " + std::to_string(number)), AF(item, "power", 100.0f)});
    }
}

void ModConfig::ReadTransmission(const Node& _root) {
    const Node container = _root.child("transmission");
    if (!container) return;
    // Passing the field as its own default leaves the header's value in place when the attribute
    // is missing or unusable.
    diffGear = AF(container, "gear_diff_multiplier", diffGear);
    minRpm = AF(container, "rpm_downshift", minRpm);
    maxRpm = AF(container, "rpm_upshift", maxRpm);
    targetRpm = AF(container, "rpm_target", targetRpm);
    for (const auto& [number, item] : CountedChildren(container, "gear_", I(A(container, "gears_count"), 0))) {
        // Both lists grow together, so one index refers to the same gear in each; adding to one
        // without the other would break that.
        gears.push_back(AF(item, "gear", 1.0f));
        // The default top speed rises by 30 with each gear number: 70 for gear_1, 130 for gear_3.
        gearMaxSpeed.push_back(AF(item, "gear_MaxSpeed", 40.0f + 30.0f * float(number)));
    }
}

void ModConfig::ReadColors(const Node& _root) {
    const Node container = _root.child("colors");
    if (!container) return;
    // The colour is assigned only after a successful parse, so a missing element, a missing "hex"
    // or a malformed value keeps the default.
    const auto read = [&](const char* _name, Platform::Color& _color) {
        const std::optional<std::string> hex = A(container.child(_name), "hex");
        if (!hex) return;
        if (const std::optional<Platform::Color> parsed = Platform::HtmlColor::Parse(*hex)) _color = *parsed;
    };
    read("color_1", color1);
    read("color_2", color2);
}

void ModConfig::ReadCollision(const Node& _root) {
    const Node container = _root.child("collision");
    if (!container) return;
    // These defaults repeat the header's initial values, which apply when the whole element is
    // absent. Change both together, or the two cases will differ.
    lightsForce = AF(container, "lights_collision_force", 100.0f);
    weakForce = AF(container, "weak_collision_force", 300.0f);
    mediumForce = AF(container, "medium_collision_force", 1000.0f);
    strongForce = AF(container, "strong_collision_force", 2200.0f);
}

void ModConfig::ReadBrokenGlass(const Node& _root) {
    const Node container = _root.child("brokenWindowMaterials");
    if (!container) return;
    for (Node part = container.first_child(); part; part = part.next_sibling()) {
        if (part.type() != pugi::node_element) continue;
        std::vector<BrokenGlass> list;
        for (const auto& [number, item] : CountedChildren(part, "material_", I(A(part, "materials_count"), 0))) {
            // The values fill BrokenGlass by position, so they must follow the order in which its
            // fields are declared: material, cracked, shattered.
            list.push_back({I(A(item, "material_number"), 0), A(item, "broken_glass_texture_name"),
                            A(item, "completely_broken_glass_texture_name")});
        }
        // The key is the child's tag name. A repeated name replaces the earlier list.
        brokenGlass[part.name()] = std::move(list);
    }
}

void ModConfig::ReadCameras(const Node& _root) {
    const Node container = _root.child("cameras");
    if (!container) return;
    // A missing thirdPersonCamera is a null node here, and AF then returns 5.
    cameraDistance = AF(container.child("thirdPersonCamera"), "distance", 5.0f);
    for (const auto& [number, item] :
         CountedChildren(container, "firstPersonCamera_", I(A(container, "firstPersonCameras_count"), 0))) {
        cockpitCameras.push_back(Position(item));
    }
}

void ModConfig::ReadSteeringWheel(const Node& _root) {
    const Node node = _root.child("steeringWheel");
    if (!node) return;
    // The flag is what tells a steering wheel placed at the origin from a mod that has none, since
    // both leave zero vectors.
    hasSteeringWheel = true;
    steeringWheelPosition = Position(node);
    steeringWheelRotation = Rotation(node);
}

void ModConfig::ReadEngineSmoke(const Node& _root) {
    const Node node = _root.child("engineSmoke");
    // Left as none without the element, because a zero position is a valid place for the smoke.
    if (node) engineSmoke = Position(node);
}

void ModConfig::ReadExhausts(const Node& _root) {
    const Node container = _root.child("exhausts");
    if (!container) return;
    for (const auto& [number, item] : CountedChildren(container, "exhaust_", I(A(container, "count"), 0))) {
        // The pair holds the position first and the rotation second; both have the same type, so
        // swapping them would still compile.
        exhausts.emplace_back(Position(item), Rotation(item));
    }
}

void ModConfig::ReadLights(const Node& _root) {
    const Node container = _root.child("lights");
    if (!container) return;
    // Only the exact text "true" turns this on. "True", "1" and a missing attribute all give
    // false.
    flashingLights = A(container, "allow_flashing_lights") == std::optional<std::string>("true");
    for (const auto& [number, item] : CountedChildren(container, "light_", I(A(container, "lights_count"), 0))) {
        Lamp lamp;
        lamp.type = A(item, "type");
        lamp.size = AF(item, "size", 1.0f);
        lamp.sizeX = AF(item, "size_x", 0.02f);
        lamp.sizeZ = AF(item, "size_z", 0.02f);
        // Channels are separate numbers, not a hex string as in ReadColors, and alpha is fixed at
        // 1.
        lamp.color = {AF(item, "color_r", 1.0f), AF(item, "color_g", 1.0f), AF(item, "color_b", 1.0f), 1.0f};
        lamp.position = Position(item);
        lamp.rotation = Rotation(item);
        lamps.push_back(std::move(lamp));
    }
}

void ModConfig::ReadJoints(const Node& _root) {
    const Node container = _root.child("contraints");
    if (!container) return;
    // Element names are matched exactly as spelled here. What follows the prefix is a free name,
    // not a number, so these elements need no count and CountedChildren does not apply.
    constexpr std::string_view prefix = "contraint_";
    for (Node child = container.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name.substr(0, prefix.size()) != prefix) continue;
        Joint joint;
        joint.baseBody = A(child, "baseBody");
        for (const auto& [number, item] : CountedChildren(child, "snap_", I(A(child, "snaps_count"), 0))) {
            Snap snap;
            snap.node = A(item, "node");
            snap.featureB = A(item, "featureB");
            snap.type = A(item, "snapType").value_or("Node");
            snap.minLimit = AF(item, "minLimit", 0.0f);
            snap.maxLimit = AF(item, "maxLimit", 0.0f);
            // A snap without a usable strength gets infinity, which replaces the zero the struct
            // starts with.
            snap.strength = AF(item, "strength", std::numeric_limits<float>::infinity());
            snap.master = A(item, "master_snap") == std::optional<std::string>("true");
            joint.snaps.push_back(std::move(snap));
        }
        // The key is the rest of the name, so "contraint_door" is stored as "door". A later
        // element of the same name replaces the earlier joint with all its snaps.
        joints[std::string(name.substr(prefix.size()))] = std::move(joint);
    }
}

} // namespace Bentfold::Mods
