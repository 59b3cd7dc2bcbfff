#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/KvTruss.h"
#include "tools/cargen/generator/CarDescription.h"
#include "tools/cargen/generator/CarLayout.h"
#include "tools/cargen/generator/CarMesh.h"
#include "tools/cargen/generator/GeneratedFile.h"

// Everything made from one car description.
struct GeneratedCar {
    CarDescription description;
    std::shared_ptr<KvTruss> body;
    std::shared_ptr<KvTruss> wheel;
    std::vector<CarLayout::Wheel> wheels;
    CarMesh bodyMesh{"Body", {}};
    CarMesh wheelMesh{"Wheel", {}};
    // Only for a car with a bucket.
    CarMesh bucketMesh{"Bucket", {}};
    CarMesh lampMesh{"Lamp", {}};

    // "Vehicles/<id>/<configuration>": where the car's files are built-in
    // resources, so that the template's soft bodies name their trusses by it.
    std::string ResourcePath() const;
    // "resources/Vehicles/<id>/<configuration>", below the content folder.
    std::string Folder() const;
};

// Builds a car from its description and lays it out as content files.
class CarGenerator {
public:
    // The description in `_text`; none, with `_error` set to one sentence
    // naming `_source`, when it is no car description or describes no car
    // that can be built.
    static std::optional<CarDescription> Read(std::string_view _text, std::string_view _source, std::string& _error);
    // The car; none, with `_error` set, when a truss comes out that the game
    // would refuse (too many nodes, say).
    static std::optional<GeneratedCar> Generate(const CarDescription& _description, std::string& _error);
    // Its files: "Body_Truss.json", "Wheel_Truss.json", "Body.obj" and
    // "Wheel.obj" (and "Bucket.obj" for a car with a bucket) in the car's
    // folder, then the template's.
    static std::vector<GeneratedFile> Files(const GeneratedCar& _car);
};
