/*
 * Packs glyph bitmaps into one square picture in shelves: left to right, then a new shelf below
 * the tallest glyph of the last. Get returns a cached glyph or rasterises, places and caches a new
 * one, raising the version so the changed pixels can be noticed.
 */
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace Platform::Ui {

namespace {

constexpr int Padding = 1; // empty texels between glyphs, so filtering never bleeds

} // namespace

GlyphAtlas::GlyphAtlas() { Reset(); }

void GlyphAtlas::Reset() {
    m_pixels.assign(static_cast<std::size_t>(Size) * Size, 0);
    m_glyphs.clear();
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    ++m_version;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(const Font& _font, char32_t _codePoint, float _pixels) {
    // Rounding to quarters lets close sizes share a glyph: 12.3 pixels gives 49 quarters, so it is
    // drawn at 12.25.
    const int quarters = std::max(1, static_cast<int>(std::lround(_pixels * 4.0f)));
    const Key key{&_font, _codePoint, quarters};
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return found->second;
    const Font::Bitmap bitmap = _font.Rasterize(_codePoint, static_cast<float>(quarters) / 4.0f);
    // An oversized glyph is cropped so that it fits an empty picture.
    const int width = std::min(bitmap.width, Size - 2 * Padding);
    const int height = std::min(bitmap.height, Size - 2 * Padding);
    if (m_shelfX + width + Padding > Size) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight + Padding;
        m_shelfHeight = 0;
    }
    if (m_shelfY + height + Padding > Size) {
        // This clears the glyph map, so references returned by earlier Get calls become invalid.
        Reset();
        ++m_resets;
    }
    const int x = m_shelfX + Padding;
    const int y = m_shelfY + Padding;
    for (int row = 0; row < height; ++row) {
        std::copy_n(bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(row) * bitmap.width, width,
                    m_pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * Size + x);
    }
    m_shelfX = x + width;
    m_shelfHeight = std::max(m_shelfHeight, height + Padding);
    // A glyph of zero width changes no pixels, so the version stays.
    if (width > 0) ++m_version;
    const Glyph glyph{
        {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)},
        static_cast<float>(bitmap.offsetX),
        static_cast<float>(bitmap.offsetY)};
    return m_glyphs.emplace(key, glyph).first->second;
}

} // namespace Platform::Ui
