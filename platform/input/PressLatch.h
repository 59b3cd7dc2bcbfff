#pragma once

namespace Platform {

// One button or key as the frames see it. A press is held at least through the frame it
// arrived in: released in that same frame, it lets go in the next, so no press goes unseen.
struct PressLatch {
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool releasePending = false;

    void BeginFrame() {
        pressedThisFrame = false;
        releasedThisFrame = false;
        if (releasePending) {
            held = false;
            releasedThisFrame = true;
            releasePending = false;
        }
    }

    void Press() {
        if (releasePending) {
            releasePending = false; // pressed again within the frame: it stays held
        } else if (!held) {
            held = true;
            pressedThisFrame = true;
        }
    }

    void Release() {
        if (!held || releasePending) return;
        if (pressedThisFrame) {
            releasePending = true;
        } else {
            held = false;
            releasedThisFrame = true;
        }
    }
};

} // namespace Platform
