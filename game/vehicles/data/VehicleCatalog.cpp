/*
 * Looks cars up by id in the stored list first and then in the shared runtime list, so a stored
 * car wins when both use one id.
 */
#include "game/vehicles/data/VehicleCatalog.h"

namespace Bentfold::Vehicles {

std::vector<std::shared_ptr<VehicleDefinition>>& VehicleCatalog::runtime() {
    static std::vector<std::shared_ptr<VehicleDefinition>> s_runtime;
    return s_runtime;
}

const VehicleDefinition* VehicleCatalog::Find(std::string_view _id) const {
    for (const VehicleDefinition& vehicle : vehicles) {
        if (vehicle.id == _id) return &vehicle;
    }
    for (const std::shared_ptr<VehicleDefinition>& vehicle : runtime()) {
        // Empty entries are skipped.
        if (vehicle && vehicle->id == _id) return vehicle.get();
    }
    return nullptr;
}

} // namespace Bentfold::Vehicles
