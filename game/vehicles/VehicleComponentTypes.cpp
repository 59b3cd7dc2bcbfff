#include "game/vehicles/VehicleComponentTypes.h"

#include "game/vehicles/VehicleController.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Vehicles {

void VehicleComponentTypes::Register() {
    Platform::ComponentRegistry::Register<VehicleController>("VehicleController");
}

} // namespace Bentfold::Vehicles
