#pragma once

#include <cstdint>

#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"
#include "platform/input/Mouse.h"

namespace Platform {

class InputSource;

// What a source tells Input while it is polled. Positions are screen pixels, origin at the
// bottom left, y up. Fingers and gamepads are named by the source's own ids.
class InputReport {
public:
    void KeyDown(Key _key);
    void KeyUp(Key _key);

    void MouseMotion(Vec2 _position, Vec2 _delta);
    void MouseButtonDown(MouseButton _button);
    void MouseButtonUp(MouseButton _button);
    // Notches, y positive away from the user.
    void MouseWheel(Vec2 _turns);

    void TouchDown(std::int64_t _finger, Vec2 _position);
    void TouchMove(std::int64_t _finger, Vec2 _position);
    void TouchUp(std::int64_t _finger, Vec2 _position);
    void TouchCancel(std::int64_t _finger);

    // The pad's controls now; the first report connects it.
    void GamepadState(std::int64_t _pad, const Gamepad& _state);
    void GamepadRemoved(std::int64_t _pad);

    // In g, in the screen's axes (see Accelerometer).
    void Acceleration(Vec3 _g);

private:
    friend class Input;
    explicit InputReport(InputSource& _source) : m_source(&_source) {}

    InputSource* m_source;
};

} // namespace Platform
