#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSource.h"
#include "platform/input/Key.h"
#include "platform/input/Mouse.h"

namespace Platform {

// An input source that tests and tools drive. What they script reaches Input in the next
// frame, in the order scripted; pads and the acceleration keep their last value.
class ScriptedInput final : public InputSource {
public:
    // The devices it has.
    bool keyboardPresent = true;
    bool mousePresent = true;
    bool accelerometerPresent = false;

    void KeyDown(Key _key);
    void KeyUp(Key _key);
    // Moves the pointer to _position (screen pixels, origin bottom left); the delta is the way
    // from the previous scripted position.
    void MouseMotion(Vec2 _position);
    void MouseButtonDown(MouseButton _button);
    void MouseButtonUp(MouseButton _button);
    void MouseWheel(Vec2 _turns);
    void TouchDown(std::int64_t _finger, Vec2 _position);
    void TouchMove(std::int64_t _finger, Vec2 _position);
    void TouchUp(std::int64_t _finger, Vec2 _position);
    void TouchCancel(std::int64_t _finger);
    void SetGamepad(std::int64_t _pad, const Gamepad& _state);
    void RemoveGamepad(std::int64_t _pad);
    // The device acceleration in g, reported in every frame from now on.
    void SetAcceleration(Vec3 _g) { m_acceleration = _g; }

    // Whether the game has switched the accelerometer on.
    bool accelerometerEnabled() const { return m_accelerometerEnabled; }

    bool hasKeyboard() const override { return keyboardPresent; }
    bool hasMouse() const override { return mousePresent; }
    bool hasAccelerometer() const override { return accelerometerPresent; }
    void Poll(InputReport& _report) override;
    void SetAccelerometerEnabled(bool _enabled) override { m_accelerometerEnabled = _enabled; }

private:
    std::vector<std::function<void(InputReport&)>> m_script;
    Vec2 m_mousePosition{0.0f, 0.0f};
    Vec3 m_acceleration{0.0f, 0.0f, 0.0f};
    bool m_accelerometerEnabled = false;
};

} // namespace Platform
