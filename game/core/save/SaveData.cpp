/*
 * Finds a car by scanning the list; the returned pointer is invalid once vehicles reallocates or
 * is replaced.
 */
#include "game/core/save/SaveData.h"

namespace Bentfold {

VehicleSave* SaveData::GetVehicle(std::string_view _id) {
    for (VehicleSave& vehicle : vehicles) {
        if (vehicle.id == _id) return &vehicle;
    }
    return nullptr;
}

const VehicleSave* SaveData::GetVehicle(std::string_view _id) const {
    return const_cast<SaveData*>(this)->GetVehicle(_id);
}

} // namespace Bentfold
