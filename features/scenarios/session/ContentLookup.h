#pragma once

#include <string>
#include <string_view>

namespace Bentfold::Gameplay {
struct MapDefinition;
struct PropCatalog;
struct PropDefinition;
} // namespace Bentfold::Gameplay
namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::Scenarios {

// The game content's definitions that stages name by id, from the booted
// content (none before the boot or for an unknown id), and the profile that
// reward cars go to. (Kept apart from the stage
// records: the map catalog reads positions in another JSON form.)
struct ContentLookup {
    static const Gameplay::MapDefinition* Map(std::string_view _id);
    // The map's display name and preview picture; empty for an unknown map (for the screens,
    // which cannot read the map records beside the stage records).
    static std::string MapName(std::string_view _id);
    static std::string MapPreview(std::string_view _id);
    static const Vehicles::VehicleDefinition* Vehicle(std::string_view _id);
    // The first prop with the id.
    static const Gameplay::PropDefinition* Prop(std::string_view _id);
    static const Gameplay::PropCatalog* Props();
    // Gives the car to the player through the profile; false when it is owned
    // already or there is no profile.
    static bool Grant(const Vehicles::VehicleDefinition* _car);
    // The player owns the car (bought or given); false without a profile.
    static bool Owns(const Vehicles::VehicleDefinition* _car);
};

} // namespace Bentfold::Scenarios
