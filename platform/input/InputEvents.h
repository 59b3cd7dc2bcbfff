#pragma once

#include <cstdint>

#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"
#include "platform/input/Mouse.h"

namespace Platform {

// The one vocabulary of input events: what a source tells Input while it is
// polled (InputReport) and what tests and tools script (ScriptedInput).
// Positions are screen pixels, origin at the bottom left, y up. Fingers and
// gamepads are named by the source's own ids.
class InputEvents {
public:
    virtual ~InputEvents() = default;

    virtual void KeyDown(Key _key) = 0;
    virtual void KeyUp(Key _key) = 0;

    virtual void MouseMotion(Vec2 _position, Vec2 _delta) = 0;
    virtual void MouseButtonDown(MouseButton _button) = 0;
    virtual void MouseButtonUp(MouseButton _button) = 0;
    // Notches, y positive away from the user.
    virtual void MouseWheel(Vec2 _turns) = 0;

    virtual void TouchDown(std::int64_t _finger, Vec2 _position) = 0;
    virtual void TouchMove(std::int64_t _finger, Vec2 _position) = 0;
    virtual void TouchUp(std::int64_t _finger, Vec2 _position) = 0;
    virtual void TouchCancel(std::int64_t _finger) = 0;

    // The pad's controls now; the first report connects it.
    virtual void GamepadState(std::int64_t _pad, const Gamepad& _state) = 0;
    virtual void GamepadRemoved(std::int64_t _pad) = 0;

    // In g, in the screen's axes (see Accelerometer).
    virtual void Acceleration(Vec3 _g) = 0;
};

} // namespace Platform
