#pragma once

namespace Bentfold::Vehicles {

// The driving command of a car, copied whole when read or written.
struct VehicleInput {
    // -1..1: positive drives forward; negative first brakes a car that moves
    // forward, then reverses.
    float throttle = 0.0f;
    // -1..1: positive steers to the right.
    float steer = 0.0f;
    // Locks the rear wheels and frees the front ones.
    bool handbrake = false;
    // The throttle takes the input at once, without its ramp (bot drivers).
    bool directThrottle = false;
};

} // namespace Bentfold::Vehicles
