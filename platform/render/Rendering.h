#pragma once

#include "platform/render/RenderBackend.h"

namespace Platform {

// Puts a back end at the frame loop's render hook: every frame, Screen takes the
// back end's size, the FrameBuilder gathers the frame and the back end draws it.
class Rendering {
public:
    // Replaces any back end attached before; Screen takes its size at once.
    // _backend must outlive the attachment.
    static void Attach(RenderBackend& _backend);
    static void Detach();
    static RenderBackend* backend();
    // Draws one frame now (what the render hook does); nothing without a back end.
    static void RenderNow();
};

} // namespace Platform
