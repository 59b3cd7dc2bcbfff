/*
 * Connects one back end to the frame loop. Attach keeps a raw pointer and a listener token, the
 * hook calls RenderNow, and Detach gives up both; a token of 0 means no listener.
 */
#include "platform/render/Rendering.h"

#include "platform/render/FrameBuilder.h"
#include "platform/render/Screen.h"
#include "platform/scene/FrameLoop.h"

namespace Platform {

namespace {
RenderBackend* s_backend = nullptr;
Event<>::Token s_hook = 0;
} // namespace

void Rendering::Attach(RenderBackend& _backend) {
    s_backend = &_backend;
    Screen::SetSize(_backend.outputWidth(), _backend.outputHeight());
    // Added afresh: a test may have cleared the hook's listeners since the last attachment.
    if (s_hook != 0) FrameLoop::render.Remove(s_hook);
    s_hook = FrameLoop::render.Add([] { RenderNow(); });
}

void Rendering::Detach() {
    s_backend = nullptr;
    if (s_hook != 0) FrameLoop::render.Remove(s_hook);
    s_hook = 0;
}

RenderBackend* Rendering::backend() { return s_backend; }

void Rendering::RenderNow() {
    if (!s_backend) return;
    // Has to come before Build, so that a frame is gathered for the size it will be drawn at.
    Screen::SetSize(s_backend->outputWidth(), s_backend->outputHeight());
    s_backend->Render(FrameBuilder::Build());
}

} // namespace Platform
