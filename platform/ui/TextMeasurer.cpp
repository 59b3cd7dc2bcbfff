#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontLibrary.h"
#include "platform/ui/Utf8.h"

namespace Platform::Ui {

TextMeasurer::TextMeasurer(const FontLibrary& _fonts) : m_fonts(_fonts) {}

float TextMeasurer::LineHeight(std::string_view _family, float _size) const {
    const Font* font = m_fonts.Find(_family);
    return font && _size > 0.0f ? font->LineHeight(_size) : 0.0f;
}

float TextMeasurer::RunWidth(std::string_view _run, std::string_view _family, float _size) const {
    float width = 0.0f;
    const Font* previousFont = nullptr;
    char32_t previous = 0;
    for (std::size_t i = 0; i < _run.size();) {
        const char32_t codePoint = Utf8::Next(_run, i);
        const Font* font = m_fonts.FontFor(_family, codePoint);
        if (!font) continue;
        if (font == previousFont) width += font->Kerning(previous, codePoint, _size);
        width += font->Advance(codePoint, _size);
        previousFont = font;
        previous = codePoint;
    }
    return width;
}

Vec2 TextMeasurer::Measure(std::string_view _text, std::string_view _family, float _size, float _maxWidth) const {
    if (!(_size > 0.0f) || !m_fonts.Find(_family)) return {0.0f, 0.0f};
    const bool wrap = std::isfinite(_maxWidth);
    const float spaceWidth = RunWidth(" ", _family, _size);
    float widest = 0.0f;
    int lines = 0;
    std::size_t paragraphStart = 0;
    while (true) {
        const std::size_t paragraphEnd = std::min(_text.find('\n', paragraphStart), _text.size());
        const std::string_view paragraph = _text.substr(paragraphStart, paragraphEnd - paragraphStart);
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
            if (wrap && lineHasWord && lineWidth + gap + word > _maxWidth) {
                widest = std::max(widest, lineWidth);
                ++lines;
                lineWidth = word;
            } else {
                lineWidth += gap + word;
            }
            lineHasWord = true;
        }
        widest = std::max(widest, lineWidth);
        ++lines;
        if (paragraphEnd >= _text.size()) break;
        paragraphStart = paragraphEnd + 1;
    }
    return {widest, static_cast<float>(lines) * LineHeight(_family, _size)};
}

} // namespace Platform::Ui
