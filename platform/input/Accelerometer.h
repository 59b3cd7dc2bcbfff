#pragma once

#include "platform/base/Vec3.h"

namespace Platform {

// The device's accelerometer in the current frame.
struct Accelerometer {
    // In g, in the screen's axes: x to its right, y to its top, z out of it towards the viewer;
    // lying flat, face up, it reads (0, 0, -1). Zero while switched off.
    Vec3 acceleration{0.0f, 0.0f, 0.0f};
    // Switched on through Input::SetAccelerometerEnabled.
    bool enabled = false;
};

} // namespace Platform
