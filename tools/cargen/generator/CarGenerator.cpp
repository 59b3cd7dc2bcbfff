/*
 * Turns the text of a car description into content files in three steps: Read parses and checks
 * it, Generate builds the trusses and meshes, and Files pairs each path with its contents. Read
 * and Generate return nothing and set `_error` when they fail. Generate does not repeat the checks
 * of Problem, so a description that did not come through Read has to pass them first. Files
 * dereferences both trusses and so needs a car that Generate returned.
 */
#include "tools/cargen/generator/CarGenerator.h"

#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"
#include "tools/cargen/generator/BodyMesh.h"
#include "tools/cargen/generator/BodyTruss.h"
#include "tools/cargen/generator/BucketMesh.h"
#include "tools/cargen/generator/CarPicture.h"
#include "tools/cargen/generator/LampMesh.h"
#include "tools/cargen/generator/CarTemplate.h"
#include "tools/cargen/generator/WheelMesh.h"
#include "tools/cargen/generator/WheelTruss.h"

std::string GeneratedCar::ResourcePath() const {
    // Problem keeps slashes and dots out of both names, so each stays a single folder level.
    return "Vehicles/" + description.id + "/" + description.configuration;
}

std::string GeneratedCar::Folder() const { return "resources/" + ResourcePath(); }

std::optional<CarDescription> CarGenerator::Read(std::string_view _text, std::string_view _source,
                                                 std::string& _error) {
    // The JSON reader's own warning would go to the log; the caller wants one sentence.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(_text, nullptr, false);
    // With exceptions turned off, text that does not parse gives a discarded value. A bare number
    // or an array does parse, hence the second test.
    if (json.is_discarded() || !json.is_object()) {
        _error = std::string(_source) + ": not a JSON object";
        return std::nullopt;
    }
    CarDescription description;
    // Valid JSON can still hold values that do not convert to the fields; the library's exception
    // then becomes the error sentence.
    try {
        from_json(json, description);
    } catch (const nlohmann::json::exception& _exception) {
        _error = std::string(_source) + ": " + _exception.what();
        return std::nullopt;
    }
    const std::string problem = description.Problem();
    if (!problem.empty()) {
        _error = std::string(_source) + ": " + problem;
        return std::nullopt;
    }
    return description;
}

std::optional<GeneratedCar> CarGenerator::Generate(const CarDescription& _description, std::string& _error) {
    GeneratedCar car;
    car.description = _description;
    car.body = BodyTruss::Build(_description);
    car.wheel = WheelTruss::Build(_description);
    car.wheels = CarLayout::Wheels(_description);
    car.bodyMesh = BodyMesh::Build(_description);
    car.wheelMesh = WheelMesh::Build(_description);
    // Without a bucket the mesh keeps its name but has no triangles, and Files leaves it out by
    // the same test on the length; the two tests must stay in step.
    if (_description.bucket.length > 0.0f) car.bucketMesh = BucketMesh::Build(_description);
    car.lampMesh = LampMesh::Build();
    // The body comes first, so when both trusses fail, its problem is the one reported.
    for (const KvTruss* truss : {car.body.get(), car.wheel.get()}) {
        const std::string problem = KvTrussCheck::Problem(*truss);
        if (!problem.empty()) {
            _error = _description.id + " " + _description.configuration + ": " + truss->name + ": " + problem;
            return std::nullopt;
        }
    }
    return car;
}

std::vector<GeneratedFile> CarGenerator::Files(const GeneratedCar& _car) {
    const std::string folder = _car.Folder() + "/";
    // File names come from the trusses' and meshes' own names, so two meshes or two trusses
    // sharing a name would end up on the same path.
    std::vector<GeneratedFile> files = {
        {folder + _car.body->name + ".json", KvTrussText::Write(*_car.body)},
        {folder + _car.wheel->name + ".json", KvTrussText::Write(*_car.wheel)},
        {folder + _car.bodyMesh.name + ".obj", _car.bodyMesh.Obj()},
        {folder + _car.wheelMesh.name + ".obj", _car.wheelMesh.Obj()},
        {folder + _car.lampMesh.name + ".obj", _car.lampMesh.Obj()},
        {folder + "Preview.png", GeneratedFile::Bytes(CarPicture::Build(_car).EncodePng())},
    };
    if (_car.description.bucket.length > 0.0f)
        files.push_back({folder + _car.bucketMesh.name + ".obj", _car.bucketMesh.Obj()});
    for (GeneratedFile& file : CarTemplate::Files(_car)) files.push_back(std::move(file));
    return files;
}
