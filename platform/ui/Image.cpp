/*
 * Holds the picture an element shows and reports its natural size to layout, asking for a new
 * layout only when the source really changes.
 */
#include "platform/ui/Image.h"

#include <utility>

namespace Platform::Ui {

void Image::SetImage(ImageSource _image) {
    if (_image == m_image) return;
    m_image = std::move(_image);
    MarkLayoutDirty();
}

std::optional<Vec2> Image::MeasureContent(float) const {
    // A sprite's region wins over the full picture size.
    if (m_image.region.width > 0.0f && m_image.region.height > 0.0f) {
        return Vec2{m_image.region.width, m_image.region.height};
    }
    if (m_image.width > 0.0f && m_image.height > 0.0f) return Vec2{m_image.width, m_image.height};
    return std::nullopt;
}

} // namespace Platform::Ui
