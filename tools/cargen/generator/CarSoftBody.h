#pragma once

#include <string>

#include "runtime/assets/KvTruss.h"

// The soft-body settings a car's bodies take, the same as a mod car's, so that
// stored and mod cars drive alike. They belong to the soft-body components of
// the car template, not to the truss files.
struct CarSoftBody {
    bool collision = true;
    float margin = 0.01f;
    bool skinning = true;
    bool filling = false;
    float internalPressure = 0.0f; // Pa above the ambient pressure
    float adiabaticIndex = 1.1f;
    bool fastRotation = false;
    float massScale = 1.0f;
    // The surface matter resource of every face; none takes the engine's default friction.
    std::string matter;
    bool deactivation = true;
    // m/s; below the speed at which the controller brakes against the motion
    // (0.1 m/s), so a car asleep with the last speed of its nodes still drives
    // off when the throttle is pressed.
    float deactivationSpeed = 0.08f;
    float deactivationTime = 0.5f; // s

    // The body: its truss's node masses scaled to `_mass` (1 when they sum to 0 or less).
    static CarSoftBody Body(const KvTruss& _truss, float _mass);
    // A wheel: gas-filled, turning fast, its tread of tyre rubber (the mod kit's wheel friction).
    static CarSoftBody Wheel();
};
