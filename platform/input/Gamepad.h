#pragma once

#include "platform/base/Vec2.h"

namespace Platform {

// A gamepad's controls in the current frame; sources report it whole.
struct Gamepad {
    float leftTrigger = 0.0f;    // 0..1
    float rightTrigger = 0.0f;   // 0..1
    Vec2 leftStick{0.0f, 0.0f};  // -1..1 each, x right, y up
    Vec2 rightStick{0.0f, 0.0f}; // -1..1 each, x right, y up
    bool buttonSouth = false;    // the lowest face button (A on most pads)

    bool operator==(const Gamepad&) const = default;
};

} // namespace Platform
