#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/ui/Rect.h"

namespace Platform::Ui {

class Font;

// The glyphs text is drawn with, rasterised on first use into one square coverage picture (one
// byte a pixel, rows top down) that a renderer uploads when its version changes. When the picture
// is full it starts afresh (new version; the glyphs of the frame being built are kept valid by
// building again).
class GlyphAtlas {
public:
    static constexpr int Size = 1024;

    struct Glyph {
        Rect texels;       // where it sits in the picture, in pixels
        float offsetX = 0; // its top-left relative to the pen on the baseline, in pixels
        float offsetY = 0;
    };

    GlyphAtlas();

    // The glyph at `_pixels` pixels to the em (rounded to a quarter pixel).
    const Glyph& Get(const Font& _font, char32_t _codePoint, float _pixels);

    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    std::uint64_t version() const { return m_version; }
    // How many times the picture filled up and started afresh.
    int resets() const { return m_resets; }

private:
    using Key = std::tuple<const Font*, char32_t, int>;

    void Reset();

    std::vector<unsigned char> m_pixels;
    std::map<Key, Glyph> m_glyphs;
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
    std::uint64_t m_version = 1;
    int m_resets = 0;
};

} // namespace Platform::Ui
