#include "tools/cargen/generator/CarTemplate.h"

#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/cargen/generator/CarGenerator.h"
#include "tools/cargen/generator/CarSoftBody.h"

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as it, so the file says 0.01, not 0.0099999998.
Json Number(float _value) {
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
    if (!_settings.matter.empty()) body["m_matters"] = Json::array({_settings.matter});
    return body;
}

// How each material slot of the generated meshes looks; "Paint" is the car's own paint, which
// its VehiclePaint replaces with the player's.
struct Look {
    const char* slot;
    float red, green, blue;
    float metallic, smoothness;
};

constexpr Look Looks[] = {
    {"Paint", 0.70f, 0.15f, 0.18f, 0.0f, 0.8f},     {"Trim", 0.08f, 0.08f, 0.09f, 0.0f, 0.3f},
    {"Glass", 0.10f, 0.13f, 0.16f, 0.2f, 0.95f},    {"HeadLamps", 0.95f, 0.95f, 0.88f, 0.0f, 0.9f},
    {"TailLamps", 0.75f, 0.05f, 0.05f, 0.0f, 0.8f}, {"Tyre", 0.05f, 0.05f, 0.05f, 0.0f, 0.1f},
    {"Rim", 0.62f, 0.64f, 0.66f, 0.8f, 0.6f}};

const Look& LookOf(const std::string& _slot) {
    for (const Look& look : Looks) {
        if (_slot == look.slot) return look;
    }
    static const Look grey{"", 0.5f, 0.5f, 0.5f, 0.0f, 0.5f};
    return grey;
}

Json Color(const Look& _look) { return Json::array({Number(_look.red), Number(_look.green), Number(_look.blue), 1}); }

Json Properties(const Look& _look) {
    return Json{{"_Metallic", Number(_look.metallic)}, {"_Smoothness", Number(_look.smoothness)}};
}

// The mesh resource and one material per sub-mesh, in the mesh's slot order.
Json MeshComponents(const std::string& _resource, const CarMesh& _mesh) {
    Json materials = Json::array();
    for (const CarMesh::SubMesh& subMesh : _mesh.subMeshes) {
        const Look& look = LookOf(subMesh.name);
        materials.push_back({{"name", subMesh.name}, {"color", Color(look)}, {"properties", Properties(look)}});
    }
    return Json::array(
        {{{"type", "MeshFilter"}, {"m_mesh", _resource}}, {{"type", "MeshRenderer"}, {"m_materials", materials}}});
}

// The body's "Paint" slot takes the car's paint.
Json Paint(const CarMesh& _body) {
    Json primary = Json::array();
    for (std::size_t i = 0; i < _body.subMeshes.size(); ++i) {
        if (_body.subMeshes[i].name == "Paint") primary.push_back(i);
    }
    const Look& paint = LookOf("Paint");
    return Json{{"type", "VehiclePaint"},
                {"m_slotRenderers", Json::array({"."})},
                {"m_slotPrimary", Json::array({primary})},
                {"m_default",
                 {{"shader", "Bentfold/Lit"},
                  {"properties", Properties(paint)},
                  {"primary", Color(paint)},
                  {"secondary", Color(LookOf("Trim"))}}}};
}

int WheelDrive(const std::string& _drivetrain) {
    if (_drivetrain == "FWD") return 1;
    if (_drivetrain == "RWD") return 2;
    return 0;
}

} // namespace

std::vector<GeneratedFile> CarTemplate::Files(const GeneratedCar& _car) {
    const CarDescription& car = _car.description;
    const std::string resources = _car.ResourcePath() + "/";

    Json controller{
        {"type", "VehicleController"},
        {"m_drivetrain",
         {{"gears", Json::array({6.6, 4.0, 2.8, 2.1, 1.6})},
          {"diffGear", 4.5},
          {"minRpm", 5000},
          {"maxRpm", 8000},
          {"targetRpm", 15000},
          {"enginePower", 80},
          {"wheelDrive", WheelDrive(car.drivetrain)},
          {"throttleSpeed", 1}}},
        // The Ackermann formula takes the car's own wheelbase and track.
        {"m_steering",
         {{"baseLength", Number(car.wheelbase)}, {"baseWidth", Number(car.track)}, {"speed", 1.5}, {"angle", 0.5}}}};
    const std::array<float, 4> thresholds = car.ImpactThresholds();
    Json damage{{"type", "VehicleDamage"},
                {"m_light", Number(thresholds[0])},
                {"m_weak", Number(thresholds[1])},
                {"m_medium", Number(thresholds[2])},
                {"m_strong", Number(thresholds[3])}};

    Json wheels = Json::array();
    for (const CarLayout::Wheel& wheel : _car.wheels) {
        Json snaps = Json::array();
        for (const CarLayout::Snap& snap : wheel.snaps)
            snaps.push_back({{"type", 1},
                             {"node", snap.node},
                             {"featureB", snap.featureB},
                             {"strength", Number(car.wheel.snapStrength)},
                             {"master", true}});
        wheels.push_back({{"name", "Wheel_" + wheel.name},
                          {"position", Vector(wheel.position)},
                          {"rotation", Json::array({0, Number(wheel.yaw), 0})},
                          {"components", Json::array({SoftBody(resources + _car.wheel->name, CarSoftBody::Wheel()),
                                                      {{"type", "KvConstraint"},
                                                       {"m_baseBody", ".."},
                                                       {"m_disableCollision", true},
                                                       {"m_snaps", snaps},
                                                       {"m_enableMotor", true},
                                                       {"m_axisNodeSet", CarLayout::AxisSet},
                                                       {"m_targetRate", 0},
                                                       {"m_maxTorque", 0}}})}});
        for (Json& component : MeshComponents(resources + _car.wheelMesh.name, _car.wheelMesh))
            wheels.back()["components"].push_back(std::move(component));
    }

    Json components =
        Json::array({SoftBody(resources + _car.body->name, CarSoftBody::Body(*_car.body, car.BodyMass()))});
    for (Json& component : MeshComponents(resources + _car.bodyMesh.name, _car.bodyMesh))
        components.push_back(std::move(component));
    for (const Json& component : {controller, damage, Json{{"type", "VehicleTelemetry"}}, Paint(_car.bodyMesh)})
        components.push_back(component);
    Json root{{"name", car.id + "_" + car.configuration}, {"components", components}, {"children", wheels}};
    return {{"templates/Vehicles/" + car.id + "/" + car.configuration + ".json", root.dump(2) + "\n"}};
}
