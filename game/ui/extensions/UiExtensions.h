#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IHudExtension.h"

namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::UI {

// Where the optional features hook into the garage and the HUD without the core screens naming
// them. Features register at start-up; nothing is ever unregistered. The registry does not own
// what is registered, which lives as long as the app.
class UiExtensions {
public:
    // Garage tiles, kept sorted by order (equal orders in no defined order).
    static std::vector<IGarageExtension*> garage;
    // HUD parts, in registration order.
    static std::vector<IHudExtension*> hud;
    // A reward-only car's unlock text; none by default.
    static std::function<std::string(const Vehicles::VehicleDefinition&)> vehicleUnlockText;
    // Opens the screen where a reward-only car is won; none by default.
    static std::function<void(GarageScreen&, const Vehicles::VehicleDefinition&)> openVehicleUnlock;

    // Appends the tile unless it is listed, then sorts the list by order.
    static void Register(IGarageExtension* _e);
    // Appends the part unless it is listed.
    static void Register(IHudExtension* _e);
};

} // namespace Bentfold::UI
