/*
 * Holds the shared lists and callbacks through which features reach the garage and the HUD. The
 * callbacks start empty, so they must be tested before a call.
 */
#include "game/ui/extensions/UiExtensions.h"

#include <algorithm>

namespace Bentfold::UI {

std::vector<IGarageExtension*> UiExtensions::garage;
std::vector<IHudExtension*> UiExtensions::hud;
std::function<std::string(const Vehicles::VehicleDefinition&)> UiExtensions::vehicleUnlockText;
std::function<void(GarageScreen&, const Vehicles::VehicleDefinition&)> UiExtensions::openVehicleUnlock;

void UiExtensions::Register(IGarageExtension* _e) {
    // A null or repeated pointer is not added, which keeps order() below from being called on
    // null.
    if (_e && std::find(garage.begin(), garage.end(), _e) == garage.end()) garage.push_back(_e);
    std::sort(garage.begin(), garage.end(),
              [](IGarageExtension* _a, IGarageExtension* _b) { return _a->order() < _b->order(); });
}

void UiExtensions::Register(IHudExtension* _e) {
    if (_e && std::find(hud.begin(), hud.end(), _e) == hud.end()) hud.push_back(_e);
}

} // namespace Bentfold::UI
