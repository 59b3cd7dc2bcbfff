#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/assets/Asset.h"
#include "platform/json/Json.h"

namespace Bentfold::Vehicles {

// The stored cars (a content file) and the process-wide list of mod cars, which
// only the mods feature fills.
struct VehicleCatalog : Platform::Asset {
    std::vector<VehicleDefinition> vehicles;

    // The mod cars of this run; every scan of the mods folder refills it.
    static std::vector<std::shared_ptr<VehicleDefinition>>& runtime();

    // The stored car of that id, else the mod car of that id, else null.
    const VehicleDefinition* Find(std::string_view _id) const;
};

BENTFOLD_JSON_RECORD(VehicleCatalog, vehicles)

} // namespace Bentfold::Vehicles
