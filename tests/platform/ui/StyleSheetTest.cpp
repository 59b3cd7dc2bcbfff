/*
 * Checks that style sheet text becomes typed values, selectors and warnings, without any element
 * or panel. The value tests parse a sheet of one rule, fetch its StyleValues through OnlyRule and
 * compare them field by field. Each field is optional, so a property that was not written, or
 * could not be read, stays empty. The failure tests put a LogCapture in place before the call
 * whose messages they count.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/StyleSheet.h"

using namespace Platform::Ui;
using Platform::Color;
using Platform::LogCapture;
using Platform::LogLevel;
using Platform::Vec2;

namespace {

// The reference points into the sheet, so the caller has to hold the shared_ptr for as long as it
// reads the values.
const StyleValues& OnlyRule(const std::shared_ptr<StyleSheet>& _sheet) {
    EXPECT_EQ(_sheet->rules().size(), 1u);
    return _sheet->rules().front().values;
}

// The assertion guards the dereferences below, but a fatal failure in a helper leaves only the
// helper, so the calling test goes on with its other checks. The tolerance absorbs rounding in
// channels that come from a division by 255.
void ExpectColor(const std::optional<Color>& _actual, Color _expected) {
    ASSERT_TRUE(_actual.has_value());
    EXPECT_NEAR(_actual->r, _expected.r, 1e-6f);
    EXPECT_NEAR(_actual->g, _expected.g, 1e-6f);
    EXPECT_NEAR(_actual->b, _expected.b, 1e-6f);
    EXPECT_NEAR(_actual->a, _expected.a, 1e-6f);
}

TEST(StyleSheet, ParsesLengthsKeywordsAndNumbers) {
    auto sheet = StyleSheet::Parse(
        ".a { display: none; position: absolute; left: 12px; top: 50%; right: 0; width: auto; max-width: none;"
        " flex-direction: row-reverse; flex-grow: 2; flex-shrink: 0.5; flex-basis: 30%; flex-wrap: wrap;"
        " align-items: center; align-self: flex-end; justify-content: space-between; overflow: hidden;"
        " font-size: 18px; text-align: middle-center; white-space: nowrap; opacity: 0.25;"
        " font-family: \"MaterialIcons-Regular\"; }");
    const StyleValues& v = OnlyRule(sheet);
    EXPECT_EQ(v.display, Display::None);
    EXPECT_EQ(v.position, Position::Absolute);
    EXPECT_EQ(v.left, Length::Px(12.0f));
    EXPECT_EQ(v.top, Length::Percent(50.0f));
    // A bare 0 needs no unit and is read as pixels.
    EXPECT_EQ(v.right, Length::Px(0.0f));
    EXPECT_EQ(v.width, Length::Auto());
    // For max-width, "none" is stored as Auto, the same value "auto" gives for width.
    EXPECT_EQ(v.maxWidth, Length::Auto());
    // Never written, so the optional is empty, which differs from a written "auto".
    EXPECT_FALSE(v.bottom.has_value());
    EXPECT_EQ(v.flexDirection, FlexDirection::RowReverse);
    EXPECT_EQ(v.flexGrow, 2.0f);
    EXPECT_EQ(v.flexShrink, 0.5f);
    EXPECT_EQ(v.flexBasis, Length::Percent(30.0f));
    EXPECT_EQ(v.flexWrap, Wrap::Wrap);
    EXPECT_EQ(v.alignItems, Align::Center);
    EXPECT_EQ(v.alignSelf, Align::FlexEnd);
    EXPECT_EQ(v.justifyContent, Justify::SpaceBetween);
    EXPECT_EQ(v.overflow, Overflow::Hidden);
    EXPECT_EQ(v.fontSize, 18.0f);
    EXPECT_EQ(v.textAlign, TextAlign::MiddleCenter);
    EXPECT_EQ(v.whiteSpace, WhiteSpace::NoWrap);
    EXPECT_EQ(v.opacity, 0.25f);
    EXPECT_EQ(v.fontFamily, "MaterialIcons-Regular");
}

TEST(StyleSheet, ParsesColoursImagesTransformsAndTransitions) {
    auto sheet = StyleSheet::Parse(
        ".a { color: #f80; background-color: rgba(255, 0, 51, 0.5); border-left-color: #11223344;"
        " border-top-color: transparent; background-image-tint: #ffffff; background-image: url(\"UI/Pictures/bg\");"
        " rotate: 90deg; scale: 1.5 0.5; translate: 10px -50%;"
        " transition-property: opacity, scale; transition-duration: 0.3s, 120ms;"
        " transition-timing-function: ease-out, linear; }");
    const StyleValues& v = OnlyRule(sheet);
    // Each digit of the short form is doubled: #f80 stands for ff, 88 and 00, with full alpha.
    ExpectColor(v.color, {1.0f, 0x88 / 255.0f, 0.0f, 1.0f});
    // The colour channels run from 0 to 255 while alpha is already a fraction: 51 / 255 = 0.2, and
    // 0.5 stays as it is.
    ExpectColor(v.backgroundColor, {1.0f, 0.0f, 0.2f, 0.5f});
    // With eight digits the last pair is the alpha, here 0x44.
    ExpectColor(v.borderLeftColor, {0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f});
    ExpectColor(v.borderTopColor, {0.0f, 0.0f, 0.0f, 0.0f});
    ExpectColor(v.backgroundImageTint, {1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(v.backgroundImage.has_value());
    EXPECT_EQ(v.backgroundImage->path, "UI/Pictures/bg");
    EXPECT_EQ(v.rotate, 90.0f);
    ASSERT_TRUE(v.scale.has_value());
    EXPECT_EQ(v.scale->x, 1.5f);
    EXPECT_EQ(v.scale->y, 0.5f);
    // Each axis keeps its own unit, so pixels and percent can be mixed.
    EXPECT_EQ(v.translate, (Translate{Length::Px(10.0f), Length::Percent(-50.0f)}));
    EXPECT_EQ(v.transitionProperty, (std::vector<std::string>{"opacity", "scale"}));
    ASSERT_TRUE(v.transitionDuration.has_value());
    // A fatal check, because the next lines index the list.
    ASSERT_EQ(v.transitionDuration->size(), 2u);
    EXPECT_FLOAT_EQ((*v.transitionDuration)[0], 0.3f);
    // Durations are held in seconds whichever unit was written: 120ms becomes 0.12.
    EXPECT_FLOAT_EQ((*v.transitionDuration)[1], 0.12f);
    EXPECT_EQ(v.transitionTimingFunction, (std::vector<Easing>{Easing::EaseOut, Easing::Linear}));
}

TEST(StyleSheet, ExpandsShorthands) {
    auto sheet = StyleSheet::Parse(
        ".a { margin: 1px 2px 3px; padding: 4px 5%; border-width: 6px; border-radius: 1px 2px 3px 4px;"
        " border-color: #000 #fff; flex: 2 0 40px; }");
    const StyleValues& v = OnlyRule(sheet);
    EXPECT_EQ(v.marginTop, Length::Px(1.0f));
    EXPECT_EQ(v.marginRight, Length::Px(2.0f));
    EXPECT_EQ(v.marginBottom, Length::Px(3.0f));
    // With three values the left side repeats the right one: 1px top, 2px right and left, 3px
    // bottom.
    EXPECT_EQ(v.marginLeft, Length::Px(2.0f));
    // Two values mean top and bottom first, then right and left.
    EXPECT_EQ(v.paddingTop, Length::Px(4.0f));
    EXPECT_EQ(v.paddingRight, Length::Percent(5.0f));
    EXPECT_EQ(v.paddingBottom, Length::Px(4.0f));
    EXPECT_EQ(v.paddingLeft, Length::Percent(5.0f));
    EXPECT_EQ(v.borderTopWidth, 6.0f);
    EXPECT_EQ(v.borderLeftWidth, 6.0f);
    // Four radii go clockwise from the top left corner.
    EXPECT_EQ(v.borderTopLeftRadius, Length::Px(1.0f));
    EXPECT_EQ(v.borderTopRightRadius, Length::Px(2.0f));
    EXPECT_EQ(v.borderBottomRightRadius, Length::Px(3.0f));
    EXPECT_EQ(v.borderBottomLeftRadius, Length::Px(4.0f));
    ExpectColor(v.borderTopColor, {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectColor(v.borderRightColor, {1.0f, 1.0f, 1.0f, 1.0f});
    ExpectColor(v.borderBottomColor, {0.0f, 0.0f, 0.0f, 1.0f});
    // The three parts of flex are grow, shrink and basis, in that order.
    EXPECT_EQ(v.flexGrow, 2.0f);
    EXPECT_EQ(v.flexShrink, 0.0f);
    EXPECT_EQ(v.flexBasis, Length::Px(40.0f));
}

TEST(StyleSheet, ReadsSelectorListsCompoundsDescendantsAndPseudoStates) {
    auto sheet = StyleSheet::Parse("/* a comment */ .a.b:hover .c, .d:active:disabled { opacity: 0.5 }");
    ASSERT_EQ(sheet->rules().size(), 1u);
    const std::vector<Selector>& selectors = sheet->rules()[0].selectors;
    ASSERT_EQ(selectors.size(), 2u);
    ASSERT_EQ(selectors[0].compounds().size(), 2u);
    // Compounds are stored in written order, the ancestor first. The :hover is not listed among
    // its classes.
    EXPECT_EQ(selectors[0].compounds()[0].classes, (std::vector<std::string>{"a", "b"}));
    // Each class and each pseudo state counts one: .a, .b, :hover and .c make 4, while .d, :active
    // and :disabled make 3. The space between compounds adds nothing.
    EXPECT_EQ(selectors[0].specificity(), 4);
    EXPECT_EQ(selectors[1].specificity(), 3);
}

TEST(StyleSheet, SkipsWhatItCannotReadWithAWarningNamingTheLine) {
    LogCapture log;
    // Every line feed in the text matters, since the warnings below are matched by line number.
    auto sheet = StyleSheet::Parse(".ok { width: 10px; }\n"
                                   ".bad { colour: red; width: ten; height: 5px; }\n"
                                   "#id { width: 1px; }\n"
                                   "@media screen { .x { width: 2px; } }\n"
                                   ".last { height: 3px; }\n"
                                   ".open { width: 1px;",
                                   "sample");
    // The rules kept are .ok, .bad and .last. A bad declaration costs only itself, so .bad keeps
    // its height, while the #id rule, the at-rule and the unclosed block are dropped whole.
    ASSERT_EQ(sheet->rules().size(), 3u);
    EXPECT_EQ(sheet->rules()[1].values.height, Length::Px(5.0f));
    EXPECT_FALSE(sheet->rules()[1].values.width.has_value());
    // Finding .last at index 2 shows that the @media block was skipped to its outer brace and that
    // its inner .x rule did not slip in.
    EXPECT_EQ(sheet->rules()[2].values.height, Length::Px(3.0f));
    EXPECT_TRUE(log.Contains("'sample' line 2: unknown property 'colour'"));
    EXPECT_TRUE(log.Contains("'sample' line 2: bad value 'ten' for 'width'"));
    EXPECT_TRUE(log.Contains("'sample' line 3: unsupported selector '#id'"));
    EXPECT_TRUE(log.Contains("'sample' line 4: at-rules"));
    EXPECT_TRUE(log.Contains("'sample' line 6: a block that is never closed"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
}

TEST(StyleSheet, LoadsFromAFileAndReportsAMissingOne) {
    // The process id keeps test programs that run at the same time from sharing one file.
    const std::string fileName = "bentfold_ui_sheet_" + std::to_string(::getpid()) + ".css";
    const std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
    {
        // The stream lives only in this block, so the text is flushed and the file closed before
        // Load opens it.
        std::ofstream file(path);
        file << ".hidden { display: none; }";
    }
    auto sheet = StyleSheet::Load(path);
    // Removed before the first assertion, so a failing test leaves no file behind. It also makes
    // the same path the missing file for the second Load.
    std::filesystem::remove(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name(), fileName);
    EXPECT_EQ(sheet->rules()[0].values.display, Display::None);

    // Created after the successful load, so the count covers the failing one alone.
    LogCapture log;
    EXPECT_EQ(StyleSheet::Load(path), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

} // namespace
