/*
 * Turns a generated car into one JSON object template, returned as text with its path. Files
 * assembles the tree: the root carries the body's soft body, its mesh and the vehicle components,
 * and the wheel sets, lamps, cockpit, camera pivot and optional bucket hang below it as children.
 * The helpers before it return pieces of JSON and share no changing state. Components refer to
 * objects by name or relative path, so renaming or moving an object means changing its references
 * too. The ordered JSON type keeps keys as inserted, which fixes the layout of the text.
 */
#include "tools/cargen/generator/CarTemplate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/cargen/generator/CarGenerator.h"
#include "tools/cargen/generator/CarLooks.h"
#include "tools/cargen/generator/CarSoftBody.h"

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as it, so the file says 0.01, not 0.0099999998.
Json Number(float _value) {
    // The shortest form of a float, sign and exponent included, fits well within 32 characters.
    // to_chars writes no terminating zero, so the string is cut at the returned end. Going through
    // text matters: converting 0.01f straight to double would keep the float's rounding error,
    // while "0.01" reads back as the double nearest to 0.01.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, _value).ptr;
    return std::stod(std::string(text, end));
}

Json Vector(Platform::Vec3 _v) { return Json::array({Number(_v.x), Number(_v.y), Number(_v.z)}); }

Json SoftBody(const std::string& _truss, const CarSoftBody& _settings) {
    Json body{{"type", "KvSoftBody"},
              {"m_truss", _truss},
              {"m_collision", _settings.collision},
              {"m_margin", Number(_settings.margin)},
              {"m_skinning", _settings.skinning},
              {"m_filling", _settings.filling},
              {"m_internalPressure", Number(_settings.internalPressure)},
              {"m_adiabaticIndex", Number(_settings.adiabaticIndex)},
              {"m_fastRotation", _settings.fastRotation},
              {"m_massScale", Number(_settings.massScale)},
              {"m_deactivation", _settings.deactivation},
              {"m_deactivationSpeed", Number(_settings.deactivationSpeed)},
              {"m_deactivationTime", Number(_settings.deactivationTime)}};
    // The key is written only when a matter is named, so the body, whose settings leave it empty,
    // has no "m_matters" at all.
    if (!_settings.matter.empty()) body["m_matters"] = Json::array({_settings.matter});
    return body;
}

using Look = CarLook;

// The fourth number is the alpha: looks are written as opaque.
Json Color(const Look& _look) { return Json::array({Number(_look.red), Number(_look.green), Number(_look.blue), 1}); }

Json Properties(const Look& _look) {
    return Json{{"_Metallic", Number(_look.metallic)}, {"_Smoothness", Number(_look.smoothness)}};
}

// The mesh resource and one material per sub-mesh, in the mesh's slot order;
// `_own` replaces the table's look of its slot.
Json MeshComponents(const std::string& _resource, const CarMesh& _mesh, const Look* _own = nullptr) {
    Json materials = Json::array();
    for (const CarMesh::SubMesh& subMesh : _mesh.subMeshes) {
        // `_own` may be null, which leaves each slot to the table; the null test must come before
        // its slot is read.
        const Look look = _own && subMesh.name == _own->slot ? *_own : Look::Of(subMesh.name);
        materials.push_back({{"name", subMesh.name}, {"color", Color(look)}, {"properties", Properties(look)}});
    }
    return Json::array(
        {{{"type", "MeshFilter"}, {"m_mesh", _resource}}, {{"type", "MeshRenderer"}, {"m_materials", materials}}});
}

// The body's "Paint" slot takes the car's paint.
Json Paint(const CarMesh& _body, const Look& _paint) {
    // Collects the indices of the slots named "Paint". With sub-meshes Paint, Glass, Paint the
    // list is [0, 2], and "m_slotPrimary" becomes [[0, 2]]: one inner list for the one renderer
    // ".", which is the object that holds this component.
    Json primary = Json::array();
    for (std::size_t i = 0; i < _body.subMeshes.size(); ++i) {
        if (_body.subMeshes[i].name == "Paint") primary.push_back(i);
    }
    const Look& paint = _paint;
    return Json{{"type", "VehiclePaint"},
                {"m_slotRenderers", Json::array({"."})},
                {"m_slotPrimary", Json::array({primary})},
                {"m_default",
                 {{"shader", "Bentfold/Lit"},
                  {"properties", Properties(paint)},
                  {"primary", Color(paint)},
                  {"secondary", Color(Look::Of("Trim"))}}}};
}

// Only the name and position; callers add further keys, as Lamp does with its components.
Json Object(const std::string& _name, Platform::Vec3 _position) {
    return Json{{"name", _name}, {"position", Vector(_position)}};
}

// A sound named "V8" with the clip "Loop" gives "Audio/Engines/V8/Loop".
std::string EngineSound(const CarDescription::Engine& _engine, const char* _clip) {
    return "Audio/Engines/" + _engine.sound + "/" + _clip;
}

// The engine sound of the stock engine, with the game's shared shift, crash and lamp sounds.
Json Audio(const CarDescription& _car) {
    // The first engine of the list counts as the stock one, here and for the controller's power in
    // Files, so the list must not be empty.
    const CarDescription::Engine stock = _car.EngineList().front();
    Json pitch = Json::array();
    // One pitch per gear, in steps of 20: three gears give 20, 40 and 60.
    for (std::size_t g = 0; g < _car.gears.size(); ++g) pitch.push_back(20 * (g + 1));
    return Json{{"type", "VehicleAudio"},
                {"m_engineLoop", EngineSound(stock, "Loop")},
                {"m_startClip", EngineSound(stock, "Start")},
                {"m_stopClip", EngineSound(stock, "Stop")},
                {"m_shiftClip", "Audio/Shift"},
                {"m_reverseClip", "Audio/Reverse"},
                {"m_gearPitch", pitch},
                {"m_crashWeak", "Audio/CrashWeak"},
                {"m_crashMedium", "Audio/CrashMedium"},
                {"m_crashStrong", "Audio/CrashStrong"},
                {"m_lightsBreak", "Audio/LightsBreak"}};
}

// The two wheel set lists run in parallel, index by index, in the order of WheelSetList. Files
// walks the same list to build the children of "Wheels", so a path such as "Wheels/" plus the
// set's name finds the object made there.
Json Tuning(const CarDescription& _car) {
    Json sets = Json::array(), names = Json::array(), engines = Json::array();
    for (const CarDescription::WheelSet& set : _car.WheelSetList()) {
        sets.push_back("Wheels/" + set.name);
        names.push_back(set.name);
    }
    for (const CarDescription::Engine& engine : _car.EngineList())
        engines.push_back({{"displayName", engine.displayName},
                           {"power", Number(engine.power)},
                           {"loop", EngineSound(engine, "Loop")},
                           {"start", EngineSound(engine, "Start")},
                           {"stop", EngineSound(engine, "Stop")}});
    return Json{{"type", "VehicleTuning"}, {"m_wheelSets", sets}, {"m_wheelSetNames", names}, {"m_engines", engines}};
}

// Where the lamps sit: a head lamp and a blinker at each front corner, a blinker
// at each rear corner, the brake and reverse lamps across the back.
struct Lamps {
    // The objects become children of the root, while the component goes on the root and finds them
    // by name.
    Json objects = Json::array();
    Json component;
};

// The lit colour of each kind of lamp, drawn unlit so that it glows at night and by day.
struct LampGlow {
    // Matched against the start of a lamp's name, so "TurnFL" and "TurnRR" share one entry.
    const char* prefix;
    float red, green, blue;
};

// "Head" must stay first: Lamp falls back to the first entry and compares against its address to
// decide which lamps get a beam.
constexpr LampGlow Glows[] = {{"Head", 1.0f, 0.96f, 0.82f},
                              {"Turn", 1.0f, 0.58f, 0.05f},
                              {"Brake", 1.0f, 0.06f, 0.04f},
                              {"Reverse", 0.95f, 0.97f, 1.0f}};

// A lamp object, dark until the car's lights show it: its glow, and for a head
// lamp the beam that lights the road ahead.
Json Lamp(const std::string& _name, Platform::Vec3 _position, const std::string& _mesh) {
    Json lamp = Object(_name, _position);
    lamp["active"] = false;
    const LampGlow* glow = &Glows[0];
    // rfind with position 0 tests the start of the name only. A name that matches no prefix keeps
    // the first entry, and with it the head lamp's colour and beam.
    for (const LampGlow& candidate : Glows) {
        if (_name.rfind(candidate.prefix, 0) == 0) glow = &candidate;
    }
    const Json colour = Json::array({Number(glow->red), Number(glow->green), Number(glow->blue), 1});
    lamp["components"] = Json::array(
        {{{"type", "MeshFilter"}, {"m_mesh", _mesh}},
         {{"type", "MeshRenderer"},
          {"m_materials", Json::array({{{"name", "Glow"}, {"shader", "Bentfold/Unlit"}, {"color", colour}}})}}});
    if (glow == &Glows[0]) {
        lamp["children"] = Json::array({{{"name", "Beam"},
                                         {"components",
                                          Json::array({{{"type", "Light"},
                                                        {"lightType", 2},
                                                        {"color", colour},
                                                        {"intensity", 1.6},
                                                        {"range", 22},
                                                        {"spotAngle", 55}}})}}});
    }
    return lamp;
}

Lamps LampsOf(const CarDescription& _car, const std::string& _mesh) {
    // Lamps are placed from the car's own size. At a width of 1.8 the head lamps sit 0.72 from the
    // middle and the blinkers 0.1 further out at 0.82, still inside the half width of 0.9. On a
    // car narrower than 0.36 the left and right lamps would change sides.
    const float side = 0.5f * _car.width - 0.18f;
    // ProfileAt measures from the nose backwards, so 0.05 and length - 0.05 read the belt line
    // just inside either end; the lamps hang 0.12 below it.
    const float frontY = _car.ProfileAt(0.05f).belt - 0.12f;
    const float backY = _car.ProfileAt(_car.length - 0.05f).belt - 0.12f;
    // Forward is +z, so subtracting at the front and adding at the back both move the lamps 0.03
    // towards the middle of the car.
    const float front = _car.Front() - 0.03f, back = _car.Back() + 0.03f;
    Lamps lamps;
    for (const auto& [name, position] :
         std::initializer_list<std::pair<const char*, Platform::Vec3>>{{"HeadL", {-side, frontY, front}},
                                                                       {"HeadR", {side, frontY, front}},
                                                                       {"TurnFL", {-side - 0.1f, frontY, front}},
                                                                       {"TurnFR", {side + 0.1f, frontY, front}},
                                                                       {"TurnRL", {-side - 0.1f, backY, back}},
                                                                       {"TurnRR", {side + 0.1f, backY, back}},
                                                                       {"Brake", {0.0f, backY, back}},
                                                                       {"Reverse", {0.0f, backY - 0.1f, back}}})
        lamps.objects.push_back(Lamp(name, position, _mesh));
    // These names must match the ones in the list above. A blinker side pairs its front lamp with
    // its rear one.
    lamps.component = Json{{"type", "VehicleLights"},
                           {"m_head", Json::array({"HeadL", "HeadR"})},
                           {"m_turnLeft", Json::array({"TurnFL", "TurnRL"})},
                           {"m_turnRight", Json::array({"TurnFR", "TurnRR"})},
                           {"m_reverse", "Reverse"},
                           {"m_brake", "Brake"}};
    return lamps;
}

// The driver's seat on the left, behind the front axle, below the roof: the
// cockpit camera's place and the steering wheel's.
Json Cockpit(const CarDescription& _car) {
    // With a wheelbase of 2.6 the seat lies 0.91 behind the front axle.
    const float z = _car.FrontAxle() - 0.35f * _car.wheelbase;
    // Turns the z coordinate into the distance from the nose that ProfileAt takes.
    const CarDescription::Station station = _car.ProfileAt(_car.Front() - z);
    // The eye is 0.25 above the belt line unless that leaves less than 0.12 below the roof. With
    // the belt at 0.9, a roof at 1.4 gives 1.15, and a roof at 1.1 brings it down to 0.98.
    const float eye = std::min(station.roof - 0.12f, station.belt + 0.25f);
    // The steering wheel's position is relative to the cockpit, 0.25 below the eye and 0.45 ahead
    // of it, so it follows the seat. The component's paths start at the cockpit as well.
    return Json{{"name", "Cockpit"},
                {"position", Vector({-0.22f * _car.width, eye, z})},
                {"components", Json::array({{{"type", "SteeringWheelVisual"},
                                             {"m_wheel", "SteeringWheel"},
                                             {"m_airbag", "SteeringWheel/Airbag"}}})},
                {"children", Json::array({{{"name", "SteeringWheel"},
                                           {"position", Vector({0.0f, -0.25f, 0.45f})},
                                           {"children", Json::array({{{"name", "Airbag"}}})}}})}};
}

// The match is exact, and any string other than these two, an unknown one included, gives 0.
int WheelDrive(const std::string& _drivetrain) {
    if (_drivetrain == "FWD") return 1;
    if (_drivetrain == "RWD") return 2;
    return 0;
}

} // namespace

std::vector<GeneratedFile> CarTemplate::Files(const GeneratedCar& _car) {
    const CarDescription& car = _car.description;
    // Ends in a slash, so that a truss or mesh name can be appended directly.
    const std::string resources = _car.ResourcePath() + "/";

    Json gears = Json::array();
    for (const float gear : car.gears) gears.push_back(Number(gear));
    // The power is that of the first engine, the same entry that opens the engine list in Tuning,
    // so the car starts out with the figures of its stock engine.
    Json controller{{"type", "VehicleController"},
                    {"m_drivetrain",
                     {{"gears", gears},
                      {"diffGear", Number(car.diffGear)},
                      {"minRpm", 5000},
                      {"maxRpm", 8000},
                      {"targetRpm", 15000},
                      {"enginePower", Number(car.EngineList().front().power)},
                      {"wheelDrive", WheelDrive(car.drivetrain)},
                      {"throttleSpeed", 1}}},
                    // The Ackermann formula takes the car's own wheelbase and track.
                    {"m_steering",
                     {{"baseLength", Number(car.wheelbase)},
                      {"baseWidth", Number(car.track)},
                      {"speed", 1.5},
                      {"angle", Number(car.steerAngle)}}}};
    // The four values are taken by position, in the order light, weak, medium, strong.
    const std::array<float, 4> thresholds = car.ImpactThresholds();
    Json damage{{"type", "VehicleDamage"},
                {"m_light", Number(thresholds[0])},
                {"m_weak", Number(thresholds[1])},
                {"m_medium", Number(thresholds[2])},
                {"m_strong", Number(thresholds[3])}};

    // Every wheel set on the same trusses, below "Wheels"; all but the stock set start inactive.
    Json sets = Json::array();
    const std::vector<CarDescription::WheelSet> wheelSets = car.WheelSetList();
    for (std::size_t s = 0; s < wheelSets.size(); ++s) {
        CarSoftBody tyre = CarSoftBody::Wheel();
        // The set's own matter replaces the default tyre's, even when it is empty; SoftBody then
        // leaves the key out.
        tyre.matter = wheelSets[s].matter;
        Json wheels = Json::array();
        for (const CarLayout::Wheel& wheel : _car.wheels) {
            // A joint has one snap per entry in the wheel's layout, all with the same strength.
            Json snaps = Json::array();
            for (const CarLayout::Snap& snap : wheel.snaps)
                snaps.push_back({{"type", 1},
                                 {"node", snap.node},
                                 {"featureB", snap.featureB},
                                 {"strength", Number(car.wheel.snapStrength)},
                                 {"master", true}});
            // "../../.." climbs from the wheel to its set, to "Wheels" and to the root, which
            // carries the body's soft body. Another level of nesting would need another step here.
            // The motor is enabled but starts with no rate and no torque.
            wheels.push_back({{"name", "Wheel_" + wheel.name},
                              {"position", Vector(wheel.position)},
                              {"rotation", Json::array({0, Number(wheel.yaw), 0})},
                              {"components", Json::array({SoftBody(resources + _car.wheel->name, tyre),
                                                          {{"type", "KvConstraint"},
                                                           {"m_baseBody", "../../.."},
                                                           {"m_disableCollision", true},
                                                           {"m_snaps", snaps},
                                                           {"m_enableMotor", true},
                                                           {"m_axisNodeSet", CarLayout::AxisSet},
                                                           {"m_targetRate", 0},
                                                           {"m_maxTorque", 0}}})}});
            // The rim's colour belongs to the set, while the wheel mesh is the same resource in
            // all of them.
            const Look rim = Look::Recoloured("Rim", wheelSets[s].rim);
            // The loop keeps the returned array alive until it ends, so its elements can be moved
            // out. They follow the soft body and the joint.
            for (Json& component : MeshComponents(resources + _car.wheelMesh.name, _car.wheelMesh, &rim))
                wheels.back()["components"].push_back(std::move(component));
        }
        Json set{{"name", wheelSets[s].name}};
        // The first set carries no "active" key; later ones are written as inactive, so that two
        // sets of wheels don't stand in the same place at once.
        if (s > 0) set["active"] = false;
        set["children"] = std::move(wheels);
        sets.push_back(std::move(set));
    }

    const Lamps lamps = LampsOf(car, resources + _car.lampMesh.name);
    Json children = Json::array({{{"name", "Wheels"}, {"children", sets}}});
    for (const Json& lamp : lamps.objects) children.push_back(lamp);
    children.push_back(Cockpit(car));
    children.push_back(Object("ChasePivot", {0.0f, 0.7f * car.height, 0.0f}));
    // The chase distance grows with the car but is at least 7: a length of 3.5 would give 6.6 and
    // takes 7, a length of 5 gives 9.
    Json anchors{{"type", "VehicleCameraAnchors"},
                 {"m_chasePivot", "ChasePivot"},
                 {"m_chaseDistance", Number(std::max(7.0f, 1.6f * car.length + 1.0f))},
                 {"m_cockpit", "Cockpit"}};
    // Held back in a list of their own, so that the bucket's component can still join them before
    // they go on the root.
    Json extras = Json::array({Audio(car), lamps.component, anchors, Tuning(car)});
    // The child and its component are added together, since "m_part" names the child. The bucket
    // hangs at its hinge, which is thus the origin of its mesh.
    if (car.bucket.length > 0.0f) {
        Json bucket{{"name", "Bucket"}, {"position", Vector(car.BucketHinge())}};
        // The bucket's "Paint" slot takes the bucket's own colour, not the car's paint.
        const Look steel = Look::Recoloured("Paint", car.bucket.colour);
        bucket["components"] = MeshComponents(resources + _car.bucketMesh.name, _car.bucketMesh, &steel);
        children.push_back(std::move(bucket));
        extras.push_back({{"type", "VehicleBucket"},
                          {"m_part", "Bucket"},
                          {"m_speed", Number(car.bucket.speed)},
                          {"m_lowerLimit", Number(car.bucket.lowerLimit)},
                          {"m_upperLimit", Number(car.bucket.upperLimit)}});
    }

    // The soft body comes first on the root, then the mesh, the core vehicle components and the
    // extras. Its mass scale brings the truss's node masses to the car's body mass.
    Json components =
        Json::array({SoftBody(resources + _car.body->name, CarSoftBody::Body(*_car.body, car.BodyMass()))});
    const Look paint = Look::Recoloured("Paint", car.paint);
    for (Json& component : MeshComponents(resources + _car.bodyMesh.name, _car.bodyMesh, &paint))
        components.push_back(std::move(component));
    // The elements of a braced list are const, so these are copied where the mesh components above
    // are moved.
    for (const Json& component : {controller, damage, Json{{"type", "VehicleTelemetry"}}, Paint(_car.bodyMesh, paint)})
        components.push_back(component);
    for (const Json& component : extras) components.push_back(component);
    Json root{{"name", car.id + "_" + car.configuration}, {"components", components}, {"children", children}};
    // A car with the id "a" and the configuration "b" goes to "templates/Vehicles/a/b.json",
    // indented by two spaces and closed with a newline.
    return {{"templates/Vehicles/" + car.id + "/" + car.configuration + ".json", root.dump(2) + "\n"}};
}
