#pragma once

namespace Bentfold::Vehicles {

// The catalog tab a car is listed under; stored as its number.
enum class VehicleCategory { Cars = 0, Offroad = 1, Trucks = 2, Machinery = 3, Special = 4 };

} // namespace Bentfold::Vehicles
