#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/InputEvents.h"
#include "platform/input/InputSource.h"

namespace Platform {

// An input source that tests and tools drive with the events of InputEvents.
// What they script reaches Input in the next frame, in the order scripted;
// pads keep their last state, and the acceleration is reported in every frame
// from the call on.
class ScriptedInput final : public InputSource, public InputEvents {
public:
    // The devices it has.
    bool keyboardPresent = true;
    bool mousePresent = true;
    bool accelerometerPresent = false;

    void KeyDown(Key _key) override { Record<&InputEvents::KeyDown>(_key); }
    void KeyUp(Key _key) override { Record<&InputEvents::KeyUp>(_key); }
    void MouseMotion(Vec2 _position, Vec2 _delta) override;
    // Moves the pointer to _position; the delta is the way from the previous scripted position.
    void MouseMotion(Vec2 _position) { MouseMotion(_position, _position - m_mousePosition); }
    void MouseButtonDown(MouseButton _button) override { Record<&InputEvents::MouseButtonDown>(_button); }
    void MouseButtonUp(MouseButton _button) override { Record<&InputEvents::MouseButtonUp>(_button); }
    void MouseWheel(Vec2 _turns) override { Record<&InputEvents::MouseWheel>(_turns); }
    void TouchDown(std::int64_t _finger, Vec2 _position) override {
        Record<&InputEvents::TouchDown>(_finger, _position);
    }
    void TouchMove(std::int64_t _finger, Vec2 _position) override {
        Record<&InputEvents::TouchMove>(_finger, _position);
    }
    void TouchUp(std::int64_t _finger, Vec2 _position) override { Record<&InputEvents::TouchUp>(_finger, _position); }
    void TouchCancel(std::int64_t _finger) override { Record<&InputEvents::TouchCancel>(_finger); }
    void GamepadState(std::int64_t _pad, const Gamepad& _state) override {
        Record<&InputEvents::GamepadState>(_pad, _state);
    }
    void GamepadRemoved(std::int64_t _pad) override { Record<&InputEvents::GamepadRemoved>(_pad); }
    void Acceleration(Vec3 _g) override { m_acceleration = _g; }

    // Whether the game has switched the accelerometer on.
    bool accelerometerEnabled() const { return m_accelerometerEnabled; }

    bool hasKeyboard() const override { return keyboardPresent; }
    bool hasMouse() const override { return mousePresent; }
    bool hasAccelerometer() const override { return accelerometerPresent; }
    void Poll(InputReport& _report) override;
    void SetAccelerometerEnabled(bool _enabled) override { m_accelerometerEnabled = _enabled; }

private:
    // Replays the event on the report of the next poll.
    template <auto Event, typename... Args> void Record(const Args&... _args) {
        m_script.push_back([=](InputEvents& _to) { (_to.*Event)(_args...); });
    }

    std::vector<std::function<void(InputEvents&)>> m_script;
    Vec2 m_mousePosition{0.0f, 0.0f};
    Vec3 m_acceleration{0.0f, 0.0f, 0.0f};
    bool m_accelerometerEnabled = false;
};

} // namespace Platform
