#pragma once

#include <optional>

#include "platform/ui/Element.h"
#include "platform/ui/ImageSource.h"

namespace Platform::Ui {

// An element that shows a picture; with a known size (of the picture, or of a sprite's region)
// it measures to that size, unless its style gives one.
class Image : public Element {
public:
    const ImageSource& image() const { return m_image; }
    void SetImage(ImageSource _image);

    std::optional<Vec2> MeasureContent(float _availableWidth) const override;

private:
    ImageSource m_image;
};

} // namespace Platform::Ui
