#pragma once

#include <vector>

#include "platform/input/Accelerometer.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSource.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touch.h"

namespace Platform {

// The input state of the current frame, gathered first in every frame (the frame loop's input
// hook) from the sources added. A device kind that no source has reads as null.
class Input {
public:
    static const Keyboard* keyboard();
    static const Mouse* mouse();
    // The pad connected or used last; null without one.
    static const Gamepad* gamepad();
    // The touches down in this frame or lifted in it, in the order they went down.
    static const std::vector<Touch>& touches();
    static const Accelerometer* accelerometer();
    // Asks the sources to switch the accelerometer on or off.
    static void SetAccelerometerEnabled(bool _enabled);

    // The first source added hooks Input into the frame loop. A source must stay alive until
    // it is removed; removing one forgets its touches and pads and lets go of every key and
    // button when it had a keyboard or mouse.
    static void AddSource(InputSource& _source);
    static void RemoveSource(InputSource& _source);

    // Gathers the next frame's state; the frame loop calls it.
    static void Update();

private:
    friend class InputReport;
};

} // namespace Platform
