/*
 * Exercises the glyph atlas's caching and its restart when full, using a bundled font. A first Get
 * raises the version and leaves coverage in the pixels; repeating it returns the same texels with
 * the version unchanged. The second test requests large letters until the atlas counts a reset,
 * checking that the returned rectangles stay within the texture.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/GlyphAtlas.h"

using namespace Platform::Ui;

namespace {

const Font& Regular() {
    const Font* font = UiTest::BundledFonts().Find(FontLibrary::Regular);
    EXPECT_NE(font, nullptr);
    return *font;
}

bool Inside(const GlyphAtlas::Glyph& _glyph) {
    return _glyph.texels.x >= 0.0f && _glyph.texels.y >= 0.0f && _glyph.texels.xMax() <= GlyphAtlas::Size &&
           _glyph.texels.yMax() <= GlyphAtlas::Size;
}

TEST(GlyphAtlas, KeepsEachGlyphOnceAndDrawsItsCoverage) {
    GlyphAtlas atlas;
    const std::uint64_t empty = atlas.version();
    const GlyphAtlas::Glyph first = atlas.Get(Regular(), U'Ж', 32.0f);
    EXPECT_GT(atlas.version(), empty);
    EXPECT_GT(first.texels.width, 10.0f);
    EXPECT_LT(first.offsetY, 0.0f) << "the glyph stands above its baseline";
    const std::uint64_t after = atlas.version();
    const GlyphAtlas::Glyph again = atlas.Get(Regular(), U'Ж', 32.0f);
    EXPECT_EQ(again.texels, first.texels);
    EXPECT_EQ(atlas.version(), after) << "a glyph already there changes nothing";
    int covered = 0;
    for (int y = 0; y < static_cast<int>(first.texels.height); ++y) {
        for (int x = 0; x < static_cast<int>(first.texels.width); ++x) {
            // Rows are GlyphAtlas::Size pixels apart; the cut at 128 leaves faint edge pixels out
            // of the count.
            covered += atlas.pixels()[static_cast<std::size_t>(first.texels.y + y) * GlyphAtlas::Size +
                                      static_cast<std::size_t>(first.texels.x + x)] > 128;
        }
    }
    EXPECT_GT(covered, 30);
    EXPECT_EQ(atlas.Get(Regular(), U' ', 32.0f).texels.width, 0.0f) << "a space has nothing to draw";
}

TEST(GlyphAtlas, StartsAfreshWhenFull) {
    GlyphAtlas atlas;
    // The loop stops at the first reset, so the count of 1 below also proves that these letters
    // overflow the atlas.
    for (char32_t letter = U'А'; letter <= U'я' && atlas.resets() == 0; ++letter) {
        EXPECT_TRUE(Inside(atlas.Get(Regular(), letter, 200.0f)));
    }
    EXPECT_EQ(atlas.resets(), 1);
    EXPECT_TRUE(Inside(atlas.Get(Regular(), U'Я', 200.0f)));
}

} // namespace
