#pragma once

#include <vector>

#include "tools/cargen/generator/GeneratedFile.h"

struct GeneratedCar;

// The car's object template in content/templates: the root with the body's
// soft body (CarSoftBody::Body), the wheel set with each wheel's soft body
// (CarSoftBody::Wheel) and motorised joint (CarLayout's snaps and axis), and
// the vehicle components with their settings. The vehicle components are not
// built yet, so there is no template to write: this gives no files until they
// are, and the generator writes whatever it gives.
class CarTemplate {
public:
    static std::vector<GeneratedFile> Files(const GeneratedCar& _car);
};
