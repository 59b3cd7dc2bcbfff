#pragma once

#include <vector>

#include "tools/cargen/generator/GeneratedFile.h"

struct GeneratedCar;

// The car's object template in content/templates: the root with the body's
// soft body (CarSoftBody::Body), the wheel set with each wheel's soft body
// (CarSoftBody::Wheel) and motorised joint (CarLayout's snaps and axis), and
// the vehicle components (controller, damage, telemetry) with their settings:
// "templates/Vehicles/<id>/<configuration>.json". The soft bodies name their
// trusses as built-in resources ("Vehicles/<id>/<configuration>/Body_Truss").
class CarTemplate {
public:
    static std::vector<GeneratedFile> Files(const GeneratedCar& _car);
};
