#pragma once

#include <memory>
#include <string>

#include "game/vehicles/data/IRuntimeVehicleSource.h"
#include "platform/json/Json.h"

namespace Bentfold::Vehicles {

// One variant of a car.
struct VehicleConfiguration {
    std::string id;
    std::string displayName;
    // Asset key of the stored car template ("templates/Vehicles/...").
    std::string templateReference;
    // Content path of the preview picture.
    std::string preview;
    // When set, the car is built by it and templateReference is not used.
    std::shared_ptr<IRuntimeVehicleSource> runtimeSource;
};

BENTFOLD_JSON_RECORD(VehicleConfiguration, id, displayName, templateReference, preview)

} // namespace Bentfold::Vehicles
