#pragma once

#include "platform/base/Vec2.h"

namespace Platform {

enum class TouchPhase {
    Began,      // down in this frame
    Moved,      // moved in this frame
    Stationary, // down and still
    Ended,      // lifted in this frame; gone in the next
    Canceled,   // taken away by the system in this frame; gone in the next
};

// One touch pointer in the current frame.
struct Touch {
    // 1 for the first finger down, then the smallest number no finger down has (the UI toolkit's
    // pointer ids: the mouse is 0).
    int pointerId = 0;
    // Screen pixels, origin at the bottom left, y up.
    Vec2 position{0.0f, 0.0f};
    // Movement since the previous frame, pixels.
    Vec2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
};

} // namespace Platform
