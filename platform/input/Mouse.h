#pragma once

#include <array>
#include <cstddef>

#include "platform/base/Vec2.h"
#include "platform/input/PressLatch.h"

namespace Platform {

enum class MouseButton { Left, Right, Middle, Count };

// The mouse's state in the current frame. Screen positions are in pixels with the origin at the
// bottom left and y up, like every screen position the platform reports.
class Mouse {
public:
    Vec2 position() const { return m_position; }
    // The pointer's movement since the previous frame, in pixels (y up).
    Vec2 delta() const { return m_delta; }
    // Wheel turns since the previous frame, in notches: y positive away from the user, x to the right.
    Vec2 scroll() const { return m_scroll; }

    // Held in this frame (a click within one frame counts as held for that frame).
    bool IsPressed(MouseButton _button) const { return Latch(_button).held; }
    bool WasPressedThisFrame(MouseButton _button) const { return Latch(_button).pressedThisFrame; }
    bool WasReleasedThisFrame(MouseButton _button) const { return Latch(_button).releasedThisFrame; }

private:
    friend class Input;
    friend class InputReport;

    const PressLatch& Latch(MouseButton _button) const { return m_buttons[static_cast<std::size_t>(_button)]; }
    PressLatch& Latch(MouseButton _button) { return m_buttons[static_cast<std::size_t>(_button)]; }

    Vec2 m_position{0.0f, 0.0f};
    Vec2 m_delta{0.0f, 0.0f};
    Vec2 m_scroll{0.0f, 0.0f};
    std::array<PressLatch, static_cast<std::size_t>(MouseButton::Count)> m_buttons{};
};

} // namespace Platform
