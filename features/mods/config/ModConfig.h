#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"

namespace pugi {
class xml_node;
}

namespace Bentfold::Mods {

// The record a mod folder's "config.xml" describes. Reading is lenient: a
// missing element or attribute, or a value that does not parse, keeps the
// field's default, so only an unreadable file or a document without the root
// "parameters" gives no record. Whether the record makes a car is the caller's
// question.
class ModConfig {
public:
    struct Part {
        std::optional<std::string> name;
        std::optional<std::string> type;
    };

    struct Wheel {
        std::string part;
        std::optional<std::string> truss;
        std::optional<std::string> model;
        float staticFriction = 2.0f;
        float slidingFriction = 1.5f;
        Platform::Vec3 position{0.0f, 0.0f, 0.0f};
        Platform::Vec3 rotation{0.0f, 0.0f, 0.0f};
    };

    struct WheelSet {
        std::string name;
        std::vector<Wheel> wheels;
    };

    struct Engine {
        std::string name;
        float power = 100.0f;
    };

    struct Lamp {
        std::optional<std::string> type;
        float size = 1.0f;
        float sizeX = 0.02f;
        float sizeZ = 0.02f;
        Platform::Color color = Platform::Color::White();
        Platform::Vec3 position{0.0f, 0.0f, 0.0f};
        Platform::Vec3 rotation{0.0f, 0.0f, 0.0f};
    };

    struct Snap {
        std::optional<std::string> node;
        std::optional<std::string> featureB;
        std::string type = "Node";
        float minLimit = 0.0f;
        float maxLimit = 0.0f;
        float strength = 0.0f;
        bool master = false;
    };

    struct Joint {
        std::optional<std::string> baseBody;
        std::vector<Snap> snaps;
    };

    struct BrokenGlass {
        int material = 0;
        std::optional<std::string> cracked;
        std::optional<std::string> shattered;
    };

    using IndexMap = std::map<std::string, std::vector<int>>;

    // Car masses are divided over the body's nodes; this is also what an
    // unusable "carMass" gives.
    static constexpr float DefaultMass = 1200.0f;
    // Larger files are refused before they are read: a real config is a few kB.
    static constexpr long long MaxFileBytes = 4 * 1024 * 1024;

    std::string folder;
    std::string name;
    std::string author;
    std::string version;
    std::string optimization;
    std::string bodyType;
    std::string modType = "Car";
    float mass = DefaultMass;
    std::vector<Part> parts;
    std::vector<WheelSet> wheelSets;
    std::vector<Engine> engines;
    float diffGear = 4.5f;
    float minRpm = 5000.0f;
    float maxRpm = 8000.0f;
    float targetRpm = 15000.0f;
    std::vector<float> gears;
    std::vector<float> gearMaxSpeed;
    Platform::Color color1 = Platform::Color::White();
    Platform::Color color2{0.5f, 0.5f, 0.5f, 1.0f};
    float lightsForce = 100.0f;
    float weakForce = 300.0f;
    float mediumForce = 1000.0f;
    float strongForce = 2200.0f;
    IndexMap paint1;
    IndexMap paint2;
    IndexMap windows;
    IndexMap chrome;
    std::map<std::string, std::vector<BrokenGlass>> brokenGlass;
    float cameraDistance = 5.0f;
    std::vector<Platform::Vec3> cockpitCameras;
    bool hasSteeringWheel = false;
    Platform::Vec3 steeringWheelPosition{0.0f, 0.0f, 0.0f};
    Platform::Vec3 steeringWheelRotation{0.0f, 0.0f, 0.0f};
    std::optional<Platform::Vec3> engineSmoke;
    std::vector<std::pair<Platform::Vec3, Platform::Vec3>> exhausts;
    bool flashingLights = false;
    std::vector<Lamp> lamps;
    std::map<std::string, Joint> joints;

    // The record of "config.xml" in `_folder`; none when the file is missing
    // (silently), unreadable, too large or not XML (with a warning), or has no
    // root "parameters" (silently).
    static std::optional<ModConfig> Load(const std::string& _folder);

    // The slots stored under `_key`, empty when the key is absent.
    static std::vector<int> Indices(const IndexMap& _map, const std::string& _key);

    bool isMap() const { return modType == "Map"; }
    std::string modelsFolder() const;
    std::string trussFolder() const;
    std::string soundsFolder() const;

    // The number rules of the file, public for their tests: none, blank or
    // unparsable text gives the default; "Infinity" in any case, a sign,
    // digits, one decimal point (a comma reads as one) and an exponent are
    // what a number may hold.
    static float F(const std::optional<std::string>& _text, float _default);
    static int I(const std::optional<std::string>& _text, int _default);

private:
    static std::optional<std::string> A(const pugi::xml_node& _node, const char* _attribute);
    static float AF(const pugi::xml_node& _node, const char* _attribute, float _default);
    static Platform::Vec3 Position(const pugi::xml_node& _node);
    static Platform::Vec3 Rotation(const pugi::xml_node& _node);
    static std::optional<std::string> Text(const pugi::xml_node& _node, const char* _path);
    static void ReadIndices(const pugi::xml_node& _node, IndexMap& _map);

    void ReadCar(const pugi::xml_node& _root);
    void ReadParts(const pugi::xml_node& _root);
    void ReadWheels(const pugi::xml_node& _root);
    void ReadEngines(const pugi::xml_node& _root);
    void ReadTransmission(const pugi::xml_node& _root);
    void ReadColors(const pugi::xml_node& _root);
    void ReadCollision(const pugi::xml_node& _root);
    void ReadBrokenGlass(const pugi::xml_node& _root);
    void ReadCameras(const pugi::xml_node& _root);
    void ReadSteeringWheel(const pugi::xml_node& _root);
    void ReadEngineSmoke(const pugi::xml_node& _root);
    void ReadExhausts(const pugi::xml_node& _root);
    void ReadLights(const pugi::xml_node& _root);
    void ReadJoints(const pugi::xml_node& _root);
};

} // namespace Bentfold::Mods
