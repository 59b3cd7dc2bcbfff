/*
 * Turns the pixels read back from the last frame into a PNG file, whichever back end supplies
 * them.
 */
#include "platform/render/RenderBackend.h"

#include "platform/base/Log.h"

namespace Platform {

bool RenderBackend::CaptureScreenshot(const std::string& _path) {
    std::optional<Image> image = ReadPixels();
    if (!image || image->empty()) {
        Log::Error("[Render] no frame to write to '" + _path + "'");
        return false;
    }
    return image->WritePng(_path);
}

} // namespace Platform
