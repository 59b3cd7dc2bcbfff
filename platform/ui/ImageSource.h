#pragma once

#include <string>

#include "platform/ui/Rect.h"

namespace Platform::Ui {

// What an image or background shows: a picture by its content path or asset key, its size in
// pixels when known (0 when not), and for a sprite the region of the picture it covers (an empty
// region is the whole picture). The renderer resolves the path; layout only uses the size.
struct ImageSource {
    std::string path;
    float width = 0.0f;
    float height = 0.0f;
    Rect region;

    bool empty() const { return path.empty(); }
    bool operator==(const ImageSource&) const = default;
};

} // namespace Platform::Ui
