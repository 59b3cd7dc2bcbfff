/*
 * Turns text into lines and sizes using font metrics alone. ForEachGlyph walks a run and places
 * each glyph; RunWidth uses it to measure words, Lines packs those words into lines, and Measure
 * takes the widest line and multiplies the line count by the line height.
 */
#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Utf8.h"
#include "platform/ui/FontLibrary.h"

namespace Platform::Ui {

TextMeasurer::TextMeasurer(const FontLibrary& _fonts) : m_fonts(_fonts) {}

float TextMeasurer::LineHeight(std::string_view _family, float _size) const {
    const Font* font = m_fonts.Find(_family);
    return font && _size > 0.0f ? font->LineHeight(_size) : 0.0f;
}

void TextMeasurer::ForEachGlyph(std::string_view _run, std::string_view _family, float _size,
                                const std::function<void(const Font&, char32_t, float)>& _glyph) const {
    float pen = 0.0f;
    const Font* previousFont = nullptr;
    char32_t previous = 0;
    for (std::size_t i = 0; i < _run.size();) {
        const char32_t codePoint = Utf8::Next(_run, i);
        const Font* font = m_fonts.FontFor(_family, codePoint);
        // A code point without a font takes no room and leaves the previous glyph as the kerning
        // partner of the next.
        if (!font) continue;
        // Kerning applies only within one font, and before the glyph is reported: advances 10 and
        // 8 with kerning -1 give pens 0 and 9.
        if (font == previousFont) pen += font->Kerning(previous, codePoint, _size);
        if (_glyph) _glyph(*font, codePoint, pen);
        pen += font->Advance(codePoint, _size);
        previousFont = font;
        previous = codePoint;
    }
}

float TextMeasurer::RunWidth(std::string_view _run, std::string_view _family, float _size) const {
    float width = 0.0f;
    ForEachGlyph(_run, _family, _size, [&](const Font& _font, char32_t _codePoint, float _pen) {
        // Overwritten for each glyph, so the last one decides: pen 9 plus advance 8 is 17.
        width = _pen + _font.Advance(_codePoint, _size);
    });
    return width;
}

std::vector<TextMeasurer::Line> TextMeasurer::Lines(std::string_view _text, std::string_view _family, float _size,
                                                    float _maxWidth) const {
    std::vector<Line> lines;
    // Written as a negation so that a NaN size is refused too.
    if (!(_size > 0.0f) || !m_fonts.Find(_family)) return lines;
    const bool wrap = std::isfinite(_maxWidth);
    const float spaceWidth = RunWidth(" ", _family, _size);
    std::size_t paragraphStart = 0;
    while (true) {
        // Without a further line feed, find returns npos and min makes it the end of the text.
        // Empty text still gives one empty line, and "a\n" gives two.
        const std::size_t paragraphEnd = std::min(_text.find('\n', paragraphStart), _text.size());
        const std::string_view paragraph = _text.substr(paragraphStart, paragraphEnd - paragraphStart);
        std::size_t lineStart = 0;
        std::size_t lineEnd = 0;
        float lineWidth = 0.0f;
        bool lineHasWord = false;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t spaces = 0;
            while (i < paragraph.size() && paragraph[i] == ' ') {
                ++spaces;
                ++i;
            }
            const std::size_t wordStart = i;
            while (i < paragraph.size() && paragraph[i] != ' ') ++i;
            if (i == wordStart) break; // trailing spaces take no room
            const float gap = static_cast<float>(spaces) * spaceWidth;
            const float word = RunWidth(paragraph.substr(wordStart, i - wordStart), _family, _size);
            // With width 50, words of 30 and 20 and a space of 5, 30 + 5 + 20 = 55 breaks the
            // line; the gap is dropped and the next line starts at 20. The lineHasWord test keeps
            // an overlong first word from leaving an empty line before it.
            if (wrap && lineHasWord && lineWidth + gap + word > _maxWidth) {
                lines.push_back({paragraph.substr(lineStart, lineEnd - lineStart), lineWidth});
                lineStart = wordStart;
                lineWidth = word;
            } else {
                lineWidth += gap + word;
            }
            lineEnd = i;
            lineHasWord = true;
        }
        // The line is a view into _text, so the caller's text must outlive the result.
        lines.push_back({paragraph.substr(lineStart, lineEnd - lineStart), lineWidth});
        if (paragraphEnd >= _text.size()) break;
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

Vec2 TextMeasurer::Measure(std::string_view _text, std::string_view _family, float _size, float _maxWidth) const {
    const std::vector<Line> lines = Lines(_text, _family, _size, _maxWidth);
    float widest = 0.0f;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    return {widest, static_cast<float>(lines.size()) * LineHeight(_family, _size)};
}

} // namespace Platform::Ui
