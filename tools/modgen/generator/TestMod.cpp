/*
 * Turns a generated car into the list of files that make up a mod, all held in memory. Files
 * gathers the configuration from ConfigXml, the truss texts, the models and the drawn pictures,
 * then adds sounds read from the content folder. The constant tables at the top feed both the
 * configuration and the file names, which have to agree with each other. Nothing is written here:
 * the caller stores the list as a folder and as an archive, both named by FolderName.
 */
#include "tools/modgen/generator/TestMod.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "runtime/assets/KvTrussText.h"
#include "tools/cargen/generator/CarLayout.h"

namespace {

using Platform::Vec3;

// The body's sub-meshes (BodyMesh) and the wheel's (WheelMesh), as material slots.
constexpr int PaintSlot = 0, TrimSlot = 1, GlassSlot = 2;
constexpr int RimSlot = 1;
const std::vector<Vec3> BodyColours{
    {1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.13f}, {0.2f, 0.25f, 0.3f}, {1.0f, 0.95f, 0.8f}, {0.8f, 0.05f, 0.05f}};
const std::vector<Vec3> WheelColours{{0.06f, 0.06f, 0.06f}, {0.7f, 0.72f, 0.75f}};

// Used for truss_name and model_name in the configuration and within the wheel file names in
// Files, so both sides change together. Both wheel sets share this one wheel and differ only in
// friction.
const char* const WheelName = "Main";
const char* const Sets[] = {"Road", "Rough"};
// Row for row with Sets, the static friction first and the sliding friction second.
const float SetFriction[][2] = {{2.0f, 1.5f}, {2.4f, 1.8f}};
struct Engine {
    const char* name;
    float power;
    const char* sounds; // the built-in engine sounds it takes, or none
};
// The name also forms the sound folder in Files, as in Sounds/Engine_Petrol. A null sounds entry
// means that no engine sounds are copied.
const Engine Engines[] = {{"Petrol", 80.0f, "Petrol4"}, {"V8", 140.0f, nullptr}};
// Paired by index with GearTopSpeeds. ConfigXml writes gears_count and its loop bound as a plain
// 5, so a sixth gear needs changes there too.
const float Gears[] = {6.6f, 4.0f, 2.8f, 2.1f, 1.6f};
const float GearTopSpeeds[] = {40.0f, 65.0f, 90.0f, 120.0f, 150.0f};

std::string N(float _value) { return KvTrussText::FloatText(_value); }

// Starts with a space so that calls can be chained straight after an element name. The value goes
// in unescaped and must hold no quotes, ampersands or angle brackets.
std::string Attribute(const char* _name, const std::string& _value) {
    return std::string(" ") + _name + "=\"" + _value + "\"";
}

std::string Pose(Vec3 _position, Vec3 _rotation = {0.0f, 0.0f, 0.0f}) {
    return Attribute("position_x", N(_position.x)) + Attribute("position_y", N(_position.y)) +
           Attribute("position_z", N(_position.z)) + Attribute("rotation_x", N(_rotation.x)) +
           Attribute("rotation_y", N(_rotation.y)) + Attribute("rotation_z", N(_rotation.z));
}

// The attribute names count from 1 while the values are slots counted from 0: a list holding only
// GlassSlot gives materials_count 1 and material_number_1 equal to 2.
std::string Slots(const char* _key, std::initializer_list<int> _slots) {
    std::string text = std::string("    <") + _key + Attribute("materials_count", std::to_string(_slots.size()));
    int n = 0;
    for (const int slot : _slots)
        text += Attribute(("material_number_" + std::to_string(++n)).c_str(), std::to_string(slot));
    return text + "/>\n";
}

// A small picture of the window's damage: lines of light on the glass tint.
std::string GlassTexture(int _cracks) {
    Platform::Image image(32, 32, {50, 62, 75, 140});
    for (int crack = 0; crack < _cracks; ++crack) {
        // The cracks spread evenly from the middle, turned by 0.3 radians: with 5 of them the
        // first lies at 0.3 and the second at about 1.56. With no cracks the loop body never runs,
        // so nothing is divided by zero.
        const float angle = 6.2831853f * float(crack) / float(_cracks) + 0.3f;
        for (int r = 0; r < 16; ++r) {
            const int x = 16 + int(std::lround(float(r) * std::cos(angle)));
            const int y = 16 + int(std::lround(float(r) * std::sin(angle)));
            if (x >= 0 && x < 32 && y >= 0 && y < 32) image.SetPixel(x, y, {230, 235, 240, 220});
        }
    }
    const std::vector<uint8_t> png = image.EncodePng();
    // The string carries raw PNG bytes. Building it from the iterator range keeps zero bytes,
    // which a C string would end at.
    return std::string(png.begin(), png.end());
}

// A red bar of 48 by 12 pixels on a dark ground, drawn without any look at the car.
std::string Preview() {
    Platform::Image image(64, 32, {40, 44, 52, 255});
    for (int y = 12; y < 24; ++y)
        for (int x = 8; x < 56; ++x) image.SetPixel(x, y, {200, 16, 46, 255});
    const std::vector<uint8_t> png = image.EncodePng();
    return std::string(png.begin(), png.end());
}

} // namespace

std::string TestMod::FolderName(const GeneratedCar& _car) {
    return _car.description.id + "_" + _car.description.configuration;
}

// Appends the sections in order to one string. The counts of wheel sets, engines and gears are
// literals that must match their loops, while those of lamps, snaps and material slots come from
// the lists themselves.
std::string TestMod::ConfigXml(const GeneratedCar& _car) {
    const CarDescription& car = _car.description;
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<parameters>\n";
    x += "  <modName>Direda Zizi Mod</modName>\n";
    x += "  <author>Bentfold</author>\n";
    x += "  <modVersion>1.0</modVersion>\n";
    x += "  <modType>Car</modType>\n";
    x += "  <carBodyType>Hatchback</carBodyType>\n";
    x += "  <carMass>" + N(car.BodyMass()) + "</carMass>\n";

    // The wheel sets; the wheels hang in a frame turned half round.
    x += "  <wheels wheels_count=\"2\">\n";
    for (int s = 0; s < 2; ++s) {
        x += "    <wheels_" + std::to_string(s + 1) + Attribute("name", Sets[s]) + ">\n";
        for (const CarLayout::Wheel& wheel : _car.wheels) {
            // Half a turn about y negates x and z and keeps the height: (0.7, 0.3, 1.2) becomes
            // (-0.7, 0.3, -1.2).
            const Vec3 turned{-wheel.position.x, wheel.position.y, -wheel.position.z};
            // The wheel's own yaw turns along with the frame, and the remainder brings a full turn
            // back to zero: 0 becomes 180 and 180 becomes 0.
            const float yaw = std::fmod(wheel.yaw + 180.0f, 360.0f);
            x += "      <Wheel_" + wheel.name + Attribute("truss_name", WheelName) +
                 Attribute("model_name", WheelName) + Attribute("static_friction", N(SetFriction[s][0])) +
                 Attribute("sliding_friction", N(SetFriction[s][1])) + Pose(turned, {0.0f, yaw, 0.0f}) + "/>\n";
        }
        x += "    </wheels_" + std::to_string(s + 1) + ">\n";
    }
    x += "  </wheels>\n";

    x += "  <engines engines_count=\"2\">\n";
    for (int e = 0; e < 2; ++e)
        x += "    <engine_" + std::to_string(e + 1) + Attribute("name", Engines[e].name) +
             Attribute("power", N(Engines[e].power)) + "/>\n";
    x += "  </engines>\n";

    x += "  <transmission gear_diff_multiplier=\"4.5\" rpm_downshift=\"5000\" rpm_upshift=\"8000\" "
         "rpm_target=\"15000\" gears_count=\"5\">\n";
    for (int g = 0; g < 5; ++g)
        x += "    <gear_" + std::to_string(g + 1) + Attribute("gear", N(Gears[g])) +
             Attribute("gear_MaxSpeed", N(GearTopSpeeds[g])) + "/>\n";
    x += "  </transmission>\n";

    x += "  <colors>\n    <color_1 hex=\"#C8102E\"/>\n    <color_2 hex=\"#202124\"/>\n  </colors>\n";
    // Four limits, written in the order lights, weak, medium, strong.
    const std::array<float, 4> thresholds = car.ImpactThresholds();
    x += "  <collision" + Attribute("lights_collision_force", N(thresholds[0])) +
         Attribute("weak_collision_force", N(thresholds[1])) + Attribute("medium_collision_force", N(thresholds[2])) +
         Attribute("strong_collision_force", N(thresholds[3])) + "/>\n";

    x += "  <paint1_materials>\n" + Slots("part_Body", {PaintSlot}) + "  </paint1_materials>\n";
    x += "  <paint2_materials>\n" + Slots("part_Body", {TrimSlot}) + "  </paint2_materials>\n";
    x += "  <windowMaterials>\n" + Slots("part_Body", {GlassSlot}) + "  </windowMaterials>\n";
    x += "  <chromeMaterials>\n";
    // The key begins with the name of the first wheel set, so only the Road wheels' rims are
    // listed here; renaming that set in Sets means changing this text as well.
    for (const CarLayout::Wheel& wheel : _car.wheels) x += Slots(("Road_Wheel_" + wheel.name).c_str(), {RimSlot});
    x += "  </chromeMaterials>\n";
    // The two texture names must match the pictures that Files puts into Models.
    x += "  <brokenWindowMaterials>\n    <part_Body materials_count=\"1\">\n      <material_1" +
         Attribute("material_number", std::to_string(GlassSlot)) +
         Attribute("broken_glass_texture_name", "GlassCracked.png") +
         Attribute("completely_broken_glass_texture_name", "GlassShattered.png") +
         "/>\n    </part_Body>\n  </brokenWindowMaterials>\n";

    // The camera height is derived from the roof: a car 1.5 high gives a seat value of 1.05 and a
    // position_y of 0.05.
    const float seat = car.height - 0.45f;
    x += "  <cameras firstPersonCameras_count=\"1\">\n    <thirdPersonCamera distance=\"5\"/>\n"
         "    <firstPersonCamera_1" +
         Pose({-0.35f * car.track, seat - 1.0f, 0.1f * car.wheelbase}) + "/>\n  </cameras>\n";
    x += "  <engineSmoke" + Pose({0.0f, car.rideHeight + 0.5f, car.FrontAxle() + 0.3f}) + "/>\n";

    // Lamps on the nose and the tail, turn signals at the corners, beacons on the roof.
    const float side = 0.5f * car.width - 0.15f, lampHeight = car.rideHeight + 0.4f;
    // Each end is drawn in by 0.02 towards the middle of the car.
    const float front = car.Front() - 0.02f, back = car.Back() + 0.02f;
    struct Lamp {
        const char* type;
        Vec3 position;
        Vec3 colour;
    };
    const Lamp lamps[] = {
        {"frontLightPoint", {-side, lampHeight, front}, {1.0f, 0.95f, 0.8f}},
        {"frontLightPoint", {side, lampHeight, front}, {1.0f, 0.95f, 0.8f}},
        {"frontLightBeam", {0.0f, lampHeight, front}, {1.0f, 0.95f, 0.8f}},
        {"backLight", {-side + 0.1f, lampHeight, back}, {1.0f, 1.0f, 1.0f}},
        {"brakeLight", {-side, lampHeight, back}, {1.0f, 0.0f, 0.0f}},
        {"brakeLight", {side, lampHeight, back}, {1.0f, 0.0f, 0.0f}},
        {"turnLeftLight", {-side - 0.05f, lampHeight, front}, {1.0f, 0.6f, 0.0f}},
        {"turnRightLight", {side + 0.05f, lampHeight, front}, {1.0f, 0.6f, 0.0f}},
        {"flashingLights_Left", {-0.3f, car.height + 0.05f, 0.0f}, {0.0f, 0.3f, 1.0f}},
        {"flashingLights_Right", {0.3f, car.height + 0.05f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    // The count follows the table, so a lamp can be added there without touching anything else.
    x += "  <lights allow_flashing_lights=\"true\"" + Attribute("lights_count", std::to_string(std::size(lamps))) +
         ">\n";
    int n = 0;
    for (const Lamp& lamp : lamps) {
        x += "    <light_" + std::to_string(++n) + Attribute("type", lamp.type) + Attribute("size", "1") +
             Attribute("size_x", "0.12") + Attribute("size_z", "0.03") + Attribute("color_r", N(lamp.colour.x)) +
             Attribute("color_g", N(lamp.colour.y)) + Attribute("color_b", N(lamp.colour.z)) + Pose(lamp.position) +
             "/>\n";
    }
    x += "  </lights>\n";

    // Each wheel's two hubs locked onto the body's mounts.
    x += "  <contraints>\n";
    // Each wheel gets an element of its own, and its snap numbers start again at 1. All snaps
    // share the one strength from the car's description.
    for (const CarLayout::Wheel& wheel : _car.wheels) {
        x += "    <contraint_Wheel_" + wheel.name + Attribute("baseBody", "Body") +
             Attribute("snaps_count", std::to_string(wheel.snaps.size())) + ">\n";
        int s = 0;
        for (const CarLayout::Snap& snap : wheel.snaps)
            x += "      <snap_" + std::to_string(++s) + Attribute("node", snap.node) +
                 Attribute("featureB", snap.featureB) + Attribute("snapType", "Node") +
                 Attribute("strength", N(car.wheel.snapStrength)) + Attribute("master_snap", "true") + "/>\n";
        x += "    </contraint_Wheel_" + wheel.name + ">\n";
    }
    x += "  </contraints>\n</parameters>\n";
    return x;
}

// The result is empty only on failure, since ten entries are always placed first; the caller
// relies on that to detect an error. Paths are relative to the mod's folder, and the order of the
// list becomes the order of the archive.
std::vector<GeneratedFile> TestMod::Files(const GeneratedCar& _car, const std::string& _content, std::string& _error) {
    const std::string wheel = WheelName;
    std::vector<GeneratedFile> files{
        {"config.xml", ConfigXml(_car)},
        {"preview.png", Preview()},
        {"Lattix/Mod_Body_Truss.txt", KvTrussText::Write(*_car.body)},
        {"Lattix/Mod_Wheel_" + wheel + "_Truss.txt", KvTrussText::Write(*_car.wheel)},
        {"Models/modBody.obj", _car.bodyMesh.Obj("modBody.mtl")},
        {"Models/modBody.mtl", _car.bodyMesh.Mtl(BodyColours)},
        {"Models/modWheel_" + wheel + ".obj", _car.wheelMesh.Obj("modWheel_" + wheel + ".mtl")},
        {"Models/modWheel_" + wheel + ".mtl", _car.wheelMesh.Mtl(WheelColours)},
        {"Models/GlassCracked.png", GlassTexture(5)},
        {"Models/GlassShattered.png", GlassTexture(14)},
    };
    // Copies one built-in sound unchanged under a new name. On failure it sets _error and adds
    // nothing, so the callers must stop at once.
    const auto sound = [&](const std::string& _from, const std::string& _to) {
        const std::string path = _content + "/resources/Audio/" + _from;
        const std::optional<std::string> bytes = Platform::Files::ReadText(path);
        if (!bytes) {
            _error = path + ": cannot be read";
            return false;
        }
        files.push_back({"Sounds/" + _to, *bytes});
        return true;
    };
    for (const Engine& engine : Engines) {
        if (!engine.sounds) continue;
        const std::string from = std::string("Engines/") + engine.sounds + "/";
        const std::string to = std::string("Engine_") + engine.name + "/";
        // The idle sound comes from the file named Loop. The chain ends at the first file that
        // cannot be read, so _error names that one.
        if (!sound(from + "Loop.wav", to + "Engine_Idle.wav") || !sound(from + "Start.wav", to + "Engine_Start.wav") ||
            !sound(from + "Stop.wav", to + "Engine_Stop.wav"))
            return {};
    }
    if (!sound("Siren.wav", "Siren/Siren.wav")) return {};
    return files;
}
