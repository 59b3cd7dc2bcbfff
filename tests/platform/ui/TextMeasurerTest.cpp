/*
 * Checks font lookup, text measuring and the label layout that rests on both. The Fonts tests
 * share one FontLibrary, loaded once for the suite, and measure strings directly. The LabelLayout
 * tests build labels in a panel that uses the bundled measurer and, where text decides the size,
 * largely compare the layout with a measurement of the same string, which spares them fixed pixel
 * widths.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

class Fonts : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the fonts are not read
    // again for each test. It has to be static, and so does the pointer it fills.
    static void SetUpTestSuite() {
        s_fonts = new FontLibrary();
        ASSERT_EQ(s_fonts->LoadBundled(BENTFOLD_CONTENT_DIR), 3);
    }
    static void TearDownTestSuite() {
        delete s_fonts;
        s_fonts = nullptr;
    }

    static FontLibrary* s_fonts;
};

FontLibrary* Fonts::s_fonts = nullptr;

TEST_F(Fonts, TheBundledFontsCoverLatinCyrillicAndTheIcons) {
    const Font* text = s_fonts->Find(FontLibrary::Regular);
    const Font* icons = s_fonts->Find(FontLibrary::Icons);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(icons, nullptr);
    for (char32_t c : {U'A', U'z', U'0', U'Ж', U'я', U'Ё', U'і', U'×', U'·'}) {
        EXPECT_TRUE(text->HasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(s_fonts->Find(FontLibrary::Bold)->HasGlyph(U'Щ'));
    for (char32_t c : {U'\uE227', U'\uE531', U'\uE8B8', U'\uE63A', U'\uE163'}) {
        EXPECT_TRUE(icons->HasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST_F(Fonts, AGlyphMissingFromTheFamilyComesFromAnotherFont) {
    const Font* text = s_fonts->Find(FontLibrary::Regular);
    // If the regular font had this glyph, the fallback check below would prove nothing, so the
    // test stops here.
    ASSERT_FALSE(text->HasGlyph(U'\uE227'));
    EXPECT_EQ(s_fonts->FontFor(FontLibrary::Regular, U'\uE227'), s_fonts->Find(FontLibrary::Icons));
    // A character the family does have stays with that family.
    EXPECT_EQ(s_fonts->FontFor(FontLibrary::Regular, U'a'), text);
    EXPECT_EQ(s_fonts->Find(""), text) << "the default family";
}

TEST_F(Fonts, MeasuresAdvancesKerningAndLineHeight) {
    TextMeasurer measurer(*s_fonts);
    const Font& font = *s_fonts->Find(FontLibrary::Regular);
    const Vec2 ab = measurer.Measure("AV", "", 20.0f);
    // A and V are a pair that fonts commonly kern, so the width is both advances plus the kerning
    // between them, not the advances alone.
    EXPECT_FLOAT_EQ(ab.x, font.Advance(U'A', 20.0f) + font.Kerning(U'A', U'V', 20.0f) + font.Advance(U'V', 20.0f));
    EXPECT_FLOAT_EQ(ab.y, font.LineHeight(20.0f));
    EXPECT_GT(ab.y, 20.0f);
    const Vec2 twice = measurer.Measure("AV", "", 40.0f);
    EXPECT_NEAR(twice.x, 2.0f * ab.x, 1e-3f);
    EXPECT_NEAR(twice.y, 2.0f * ab.y, 1e-3f);
    // Material icons are square: one em wide.
    EXPECT_NEAR(measurer.Measure("\uE227", FontLibrary::Icons, 24.0f).x, 24.0f, 1e-3f);
    EXPECT_GT(measurer.Measure("Привет", "", 20.0f).x, measurer.Measure("При", "", 20.0f).x);
}

TEST_F(Fonts, WrapsAtSpacesWithinAWidthAndKeepsLongWordsWhole) {
    TextMeasurer measurer(*s_fonts);
    const float line = measurer.LineHeight("", 16.0f);
    const float two = measurer.Measure("aaa bbb", "", 16.0f).x;
    // The extra half pixel keeps rounding from pushing "bbb" down. "ccc" no longer fits, which
    // makes two lines, the wider being "aaa bbb".
    const Vec2 wrapped = measurer.Measure("aaa bbb ccc", "", 16.0f, two + 0.5f);
    EXPECT_FLOAT_EQ(wrapped.y, 2.0f * line);
    EXPECT_FLOAT_EQ(wrapped.x, two);
    EXPECT_FLOAT_EQ(measurer.Measure("aaa bbb ccc", "", 16.0f).y, line) << "no width, no wrapping";
    // The last line feed opens an empty third line, which counts towards the height.
    EXPECT_FLOAT_EQ(measurer.Measure("a\nb\n", "", 16.0f).y, 3.0f * line) << "line feeds always break";
    const float word = measurer.Measure("unbreakable", "", 16.0f).x;
    // 10 pixels are less than the word needs. It has no space to break at, so it sticks out at
    // full width on one line.
    const Vec2 narrow = measurer.Measure("unbreakable", "", 16.0f, 10.0f);
    EXPECT_FLOAT_EQ(narrow.x, word);
    EXPECT_FLOAT_EQ(narrow.y, line);
    EXPECT_FLOAT_EQ(measurer.Measure("a  ", "", 16.0f).x, measurer.Measure("a", "", 16.0f).x)
        << "trailing spaces take no room";
}

using LabelLayout = UiTest::PanelTest;

std::shared_ptr<Label> AddLabel(Element& _parent, std::string _text, std::string_view _className) {
    auto label = std::make_shared<Label>(std::move(_text));
    label->AddClass(_className);
    _parent.Add(label);
    return label;
}

TEST_F(LabelLayout, ALabelIsAsBigAsItsTextPlusPadding) {
    // The row direction with flex-start stops the label from being stretched, so its size is its
    // own. The 4px padding on both sides adds 8 to width and height.
    Setup(".r{flex-direction:row;align-items:flex-start} .l{padding:4px;font-size:20px}", "r");
    auto label = AddLabel(Get("r"), "Hello", "l");
    panel.Validate();
    const Vec2 text = UiTest::BundledMeasurer().Measure("Hello", "", 20.0f);
    EXPECT_FLOAT_EQ(label->layout().width, text.x + 8.0f);
    EXPECT_FLOAT_EQ(label->layout().height, text.y + 8.0f);
    // Nothing but the text changes, so SetText itself has to cause the new layout.
    label->SetText("Hello, world");
    panel.Validate();
    EXPECT_GT(label->layout().width, text.x + 8.0f) << "a new text lays out again";
}

TEST_F(LabelLayout, ALabelWrapsInAFixedWidthColumnUnlessNowrap) {
    Setup(".c{width:100px;align-items:flex-start} .l{font-size:16px} .n{white-space:nowrap}", "c");
    const std::string text = "aaa bbb ccc ddd eee fff";
    auto wrapping = AddLabel(Get("c"), text, "l");
    auto single = AddLabel(Get("c"), text, "l");
    single->AddClass("n");
    panel.Validate();
    const TextMeasurer& measurer = UiTest::BundledMeasurer();
    // Measured with the column's 100 pixels as the limit, so label and measurer must break the
    // lines alike.
    EXPECT_FLOAT_EQ(wrapping->layout().height, measurer.Measure(text, "", 16.0f, 100.0f).y);
    // 1.5 line heights lie between one line and two, which tells wrapped text from unwrapped
    // without naming the number of lines.
    EXPECT_GT(wrapping->layout().height, 1.5f * measurer.LineHeight("", 16.0f)) << "more than one line";
    EXPECT_LE(wrapping->layout().width, 100.0f);
    EXPECT_FLOAT_EQ(single->layout().height, measurer.LineHeight("", 16.0f));
}

TEST_F(LabelLayout, AnIconLabelMeasuresInTheIconFont) {
    Setup(".r{flex-direction:row;align-items:flex-start} .icon{font-family:MaterialIcons-Regular;font-size:24px}", "r");
    auto icon = AddLabel(Get("r"), "\uE227", "icon");
    panel.Validate();
    // The glyph is one em wide, so 24px type gives a width of 24.
    EXPECT_NEAR(icon->layout().width, 24.0f, 1e-3f);
}

TEST_F(LabelLayout, AnEmptyLabelIsSizedByItsChildren) {
    Setup(".r{flex-direction:row;align-items:flex-start} .k{width:30px;height:12px}", "r");
    // No rule in this sheet matches "l", so the label has no padding or size of its own and the 30
    // x 12 child alone decides both.
    auto label = AddLabel(Get("r"), "", "l");
    UiTest::Build(*label, "k");
    panel.Validate();
    EXPECT_FLOAT_EQ(label->layout().width, 30.0f);
    EXPECT_FLOAT_EQ(label->layout().height, 12.0f);
}

} // namespace
