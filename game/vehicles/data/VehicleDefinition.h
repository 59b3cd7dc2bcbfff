#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/vehicles/data/VehicleCategory.h"
#include "game/vehicles/data/VehicleConfiguration.h"
#include "platform/json/Json.h"

namespace Bentfold::Vehicles {

// One car model of the catalog.
struct VehicleDefinition {
    // Compared exactly; mod cars use "mod." and a slug.
    std::string id;
    std::string displayName;
    std::string bodyType;
    VehicleCategory category = VehicleCategory::Cars;
    std::string description;
    int32_t price = 0;
    // Given to every player.
    bool starter = false;
    // Not for sale; won in the career.
    bool rewardOnly = false;
    // Content path of the catalog picture.
    std::string icon;
    std::vector<VehicleConfiguration> configurations;
    bool isMod = false;
    std::string author;
    std::string version;

    // The configuration of that id, else the first one; null without any.
    const VehicleConfiguration* GetConfiguration(std::string_view _id) const;
};

BENTFOLD_JSON_RECORD(VehicleDefinition, id, displayName, bodyType, category, description, price, starter, rewardOnly,
                     icon, configurations, isMod, author, version)

} // namespace Bentfold::Vehicles
