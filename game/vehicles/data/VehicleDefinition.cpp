/*
 * Finds a car's variant by exact id; an unknown id falls back to the first variant, and an empty
 * list gives null.
 */
#include "game/vehicles/data/VehicleDefinition.h"

namespace Bentfold::Vehicles {

const VehicleConfiguration* VehicleDefinition::GetConfiguration(std::string_view _id) const {
    for (const VehicleConfiguration& configuration : configurations) {
        if (configuration.id == _id) return &configuration;
    }
    return configurations.empty() ? nullptr : &configurations.front();
}

} // namespace Bentfold::Vehicles
