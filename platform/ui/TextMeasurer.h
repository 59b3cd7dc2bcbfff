#pragma once

#include <limits>
#include <string_view>

#include "platform/base/Vec2.h"

namespace Platform::Ui {

class FontLibrary;

// Measures text for layout without a renderer: advances and kerning from the fonts, lines broken
// at line feeds and, within a width, at spaces (a word wider than the width keeps its own line).
class TextMeasurer {
public:
    explicit TextMeasurer(const FontLibrary& _fonts);

    // The size of the text block; `_maxWidth` NaN (the default) or infinite means no wrapping.
    Vec2 Measure(std::string_view _text, std::string_view _family, float _size,
                 float _maxWidth = std::numeric_limits<float>::quiet_NaN()) const;
    float LineHeight(std::string_view _family, float _size) const;

private:
    float RunWidth(std::string_view _run, std::string_view _family, float _size) const;

    const FontLibrary& m_fonts;
};

} // namespace Platform::Ui
