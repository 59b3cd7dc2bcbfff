/*
 * Passes the lever value on unclamped, to the installed writer if there is one, else to the
 * VehicleBucket on the car's own object.
 */
#include "game/gameplay/driver/BucketInput.h"

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "platform/scene/GameObject.h"

namespace Bentfold::Gameplay {

void BucketInput::Write(Vehicles::VehicleController& _car, float _value) {
    if (Slot()) {
        Slot()(_car, _value);
    } else if (auto* bucket = _car.gameObject().GetComponent<Vehicles::VehicleBucket>()) {
        bucket->input = _value;
    }
}

} // namespace Bentfold::Gameplay
