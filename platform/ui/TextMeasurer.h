#pragma once

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/base/Vec2.h"

namespace Platform::Ui {

class Font;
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

    // One line of a text block: its bytes (without the spaces a wrap breaks at) and its width.
    struct Line {
        std::string_view text;
        float width = 0.0f;
    };
    // The lines Measure counts, in order.
    std::vector<Line> Lines(std::string_view _text, std::string_view _family, float _size,
                            float _maxWidth = std::numeric_limits<float>::quiet_NaN()) const;
    // Each code point of a run with the font that draws it and its pen position from the run's start.
    void ForEachGlyph(std::string_view _run, std::string_view _family, float _size,
                      const std::function<void(const Font&, char32_t, float)>& _glyph) const;
    const FontLibrary& fonts() const { return m_fonts; }

private:
    float RunWidth(std::string_view _run, std::string_view _family, float _size) const;

    const FontLibrary& m_fonts;
};

} // namespace Platform::Ui
