/*
 * Ties each vehicle component class to the text name under which scene and template files refer to
 * it, through one call that fills the platform's component registry.
 */
#include "game/vehicles/VehicleComponentTypes.h"

#include "game/vehicles/PropSwing.h"
#include "game/vehicles/SkidMarkStrip.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleExhaust.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/WaterVolume.h"
#include "game/vehicles/WheelSkid.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Vehicles {

// Call this before loading any scene or template that uses these components. A new vehicle
// component that files should be able to name needs its header included above and a line here.
void VehicleComponentTypes::Register() {
    // The string, not the C++ type, is what files store. A class can be renamed freely as long as
    // its string stays; changing a string cuts off the files already written with the old name.
    Platform::ComponentRegistry::Register<VehicleController>("VehicleController");
    Platform::ComponentRegistry::Register<VehicleDamage>("VehicleDamage");
    Platform::ComponentRegistry::Register<VehicleTelemetry>("VehicleTelemetry");
    Platform::ComponentRegistry::Register<WheelSkid>("WheelSkid");
    Platform::ComponentRegistry::Register<SkidMarkStrip>("SkidMarkStrip");
    Platform::ComponentRegistry::Register<VehicleExhaust>("VehicleExhaust");
    Platform::ComponentRegistry::Register<WaterVolume>("WaterVolume");
    Platform::ComponentRegistry::Register<PropSwing>("PropSwing");
    Platform::ComponentRegistry::Register<VehicleAudio>("VehicleAudio");
    Platform::ComponentRegistry::Register<VehicleLights>("VehicleLights");
    Platform::ComponentRegistry::Register<SteeringWheelVisual>("SteeringWheelVisual");
    Platform::ComponentRegistry::Register<VehicleBucket>("VehicleBucket");
    Platform::ComponentRegistry::Register<VehicleCameraAnchors>("VehicleCameraAnchors");
    Platform::ComponentRegistry::Register<VehicleTuning>("VehicleTuning");
    Platform::ComponentRegistry::Register<VehiclePaint>("VehiclePaint");
}

} // namespace Bentfold::Vehicles
