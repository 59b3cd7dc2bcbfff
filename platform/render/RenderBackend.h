#pragma once

#include <optional>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"

namespace Platform {

// What draws frames: the GL renderer, or the null renderer for logic tests.
// Components never talk to it; Rendering hands it the frame the FrameBuilder made.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Pixels of the output, set into Screen before each frame is built.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    virtual void Render(const RenderFrame& _frame) = 0;
    // The last frame drawn, top row first; nothing when the back end draws no pixels.
    virtual std::optional<Image> ReadPixels() = 0;

    // Writes the last frame drawn as a PNG file; false, with an error logged,
    // when there is no picture or the file cannot be written.
    bool CaptureScreenshot(const std::string& _path);
};

} // namespace Platform
