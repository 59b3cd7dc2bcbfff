#pragma once

#include <array>
#include <cstddef>

#include "platform/input/Key.h"
#include "platform/input/PressLatch.h"

namespace Platform {

// The keyboard's state in the current frame.
class Keyboard {
public:
    // Held in this frame (a key pressed and released within the frame counts).
    bool IsPressed(Key _key) const { return Latch(_key).held; }

private:
    friend class Input;
    friend class InputReport;

    const PressLatch& Latch(Key _key) const { return m_keys[static_cast<std::size_t>(_key)]; }
    PressLatch& Latch(Key _key) { return m_keys[static_cast<std::size_t>(_key)]; }

    std::array<PressLatch, static_cast<std::size_t>(Key::Count)> m_keys{};
};

} // namespace Platform
