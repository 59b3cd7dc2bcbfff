/*
 * Gives an input source the InputEvents calls through which it reports during a poll. The
 * constructor is private and Input is the friend, so code elsewhere can receive a report but
 * cannot make one from a source.
 */
#pragma once

#include <cstdint>

#include "platform/input/InputEvents.h"

namespace Platform {

class InputSource;

// The events a source reports while Input polls it, written into the input state.
class InputReport final : public InputEvents {
public:
    void KeyDown(Key _key) override;
    void KeyUp(Key _key) override;

    void MouseMotion(Vec2 _position, Vec2 _delta) override;
    void MouseButtonDown(MouseButton _button) override;
    void MouseButtonUp(MouseButton _button) override;
    void MouseWheel(Vec2 _turns) override;

    void TouchDown(std::int64_t _finger, Vec2 _position) override;
    void TouchMove(std::int64_t _finger, Vec2 _position) override;
    void TouchUp(std::int64_t _finger, Vec2 _position) override;
    void TouchCancel(std::int64_t _finger) override;

    void GamepadState(std::int64_t _pad, const Gamepad& _state) override;
    void GamepadRemoved(std::int64_t _pad) override;

    void Acceleration(Vec3 _g) override;

private:
    friend class Input;
    explicit InputReport(InputSource& _source) : m_source(&_source) {}

    // Tells sources apart: InputState looks up fingers and pads by source and id together, so two
    // sources may both use finger 1.
    InputSource* m_source;
};

} // namespace Platform
