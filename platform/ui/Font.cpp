/*
 * Reads a font file into memory, hands it to stb_truetype, and answers glyph, metric and bitmap
 * queries from it. Load takes the vertical metrics once in font units; the measuring methods then
 * scale units by size over units per em. Advance, Kerning, HasGlyph and Rasterize go through one
 * code point to glyph cache, which const calls also fill.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/base/Log.h"

// The implementation is compiled here with internal linkage, so nothing else in the program can
// collide with it; all stb_truetype use goes through this class.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace Platform::Ui {

struct Font::Face {
    // Keeps a pointer into m_data rather than a copy, so those bytes must stay unmoved and
    // unchanged while the font lives.
    stbtt_fontinfo info;
};

Font::Font() : m_face(std::make_unique<Face>()) {}

// Defined here because destroying m_face needs the complete Face, which the header only declares.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& _path) {
    std::ifstream file(_path, std::ios::binary);
    if (!file) {
        Log::Error("[UI] Cannot read the font " + _path.string());
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Font> font(new Font());
    font->m_data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(font->m_data.data(), 0);
    if (font->m_data.empty() || offset < 0 || !stbtt_InitFont(&font->m_face->info, font->m_data.data(), offset)) {
        Log::Error("[UI] Not a TrueType font: " + _path.string());
        return nullptr;
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font->m_face->info, &ascent, &descent, &lineGap);
    // Descent is negative below the baseline, so subtracting it adds. Ascent 800, descent -200 and
    // gap 100 give a line of 1100 units with the baseline 850 down; at 1000 units per em and size
    // 20 that is 22 and 17.
    font->m_lineUnits = static_cast<float>(ascent - descent + lineGap);
    // The line gap is shared above and below, as CSS places text in its line box.
    font->m_ascentUnits = static_cast<float>(ascent) + 0.5f * static_cast<float>(lineGap);
    // Scale for an em of one unit, inverted: the font's units per em.
    font->m_unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&font->m_face->info, 1.0f);
    return font;
}

// A code point the font lacks yields glyph 0, which is cached like any other result.
int Font::GlyphIndex(char32_t _codePoint) const {
    auto it = m_glyphs.find(_codePoint);
    if (it != m_glyphs.end()) return it->second;
    const int glyph = stbtt_FindGlyphIndex(&m_face->info, static_cast<int>(_codePoint));
    m_glyphs.emplace(_codePoint, glyph);
    return glyph;
}

bool Font::HasGlyph(char32_t _codePoint) const { return GlyphIndex(_codePoint) != 0; }

float Font::Advance(char32_t _codePoint, float _size) const {
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&m_face->info, GlyphIndex(_codePoint), &advance, &bearing);
    return static_cast<float>(advance) * _size / m_unitsPerEm;
}

float Font::Kerning(char32_t _left, char32_t _right, float _size) const {
    const int units = stbtt_GetGlyphKernAdvance(&m_face->info, GlyphIndex(_left), GlyphIndex(_right));
    return static_cast<float>(units) * _size / m_unitsPerEm;
}

float Font::LineHeight(float _size) const { return m_lineUnits * _size / m_unitsPerEm; }

float Font::Ascent(float _size) const { return m_ascentUnits * _size / m_unitsPerEm; }

Font::Bitmap Font::Rasterize(char32_t _codePoint, float _pixels) const {
    Bitmap bitmap;
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(_pixels > 0.0f)) return bitmap;
    const float scale = _pixels / m_unitsPerEm;
    const int glyph = GlyphIndex(_codePoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&m_face->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    bitmap.width = std::max(0, x1 - x0);
    bitmap.height = std::max(0, y1 - y0);
    bitmap.offsetX = x0;
    bitmap.offsetY = y0;
    bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
    // A glyph without an outline, such as a space, has an empty box and keeps an empty pixel
    // buffer.
    if (!bitmap.pixels.empty()) {
        stbtt_MakeGlyphBitmap(&m_face->info, bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width, scale,
                              scale, glyph);
    }
    return bitmap;
}

} // namespace Platform::Ui
