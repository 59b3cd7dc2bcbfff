#pragma once

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Platform::Ui {

// A TrueType font read with stb_truetype, for measuring text. Sizes are em sizes in panel units
// (the CSS font size); results are in the same units.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // None, with an error logged, when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& _path);

    bool HasGlyph(char32_t _codePoint) const;
    float Advance(char32_t _codePoint, float _size) const;
    // The kerning adjustment between two neighbouring code points.
    float Kerning(char32_t _left, char32_t _right, float _size) const;
    // Ascent to descent plus the line gap.
    float LineHeight(float _size) const;
    // From the top of a line to its baseline.
    float Ascent(float _size) const;

    // A glyph's coverage (one byte a pixel, rows top down) at `_pixels` pixels to the em; the
    // offsets place its top-left pixel relative to the pen on the baseline.
    struct Bitmap {
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        std::vector<unsigned char> pixels;
    };
    Bitmap Rasterize(char32_t _codePoint, float _pixels) const;

private:
    struct Face;

    Font();
    int GlyphIndex(char32_t _codePoint) const;

    std::vector<unsigned char> m_data;
    std::unique_ptr<Face> m_face;
    float m_unitsPerEm = 1.0f;
    float m_lineUnits = 0.0f;
    float m_ascentUnits = 0.0f;
    mutable std::unordered_map<char32_t, int> m_glyphs; // main thread only
};

} // namespace Platform::Ui
