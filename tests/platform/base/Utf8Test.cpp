/*
 * Checks UTF-8 helpers on text written as raw bytes: lengths and cuts in UTF-16 units, trimming,
 * repair and upper case.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Utf8.h"

using Platform::Utf8;

TEST(Utf8, Utf16LengthAndPrefixCountSurrogatePairsAsTwo) {
    const std::string text = "a\xD0\x96\xF0\x9F\x9A\x97z"; // a, Zhe, an emoji, z
    // One unit each for a, Zhe and z, plus two for the emoji: 1 + 1 + 2 + 1 = 5.
    EXPECT_EQ(Utf8::Utf16Length(text), 5u);
    EXPECT_EQ(Utf8::Utf16Prefix(text, 2), "a\xD0\x96");
    // A pair is never split: three units stop before the emoji.
    EXPECT_EQ(Utf8::Utf16Prefix(text, 3), "a\xD0\x96");
    EXPECT_EQ(Utf8::Utf16Prefix(text, 4), "a\xD0\x96\xF0\x9F\x9A\x97");
    EXPECT_EQ(Utf8::Utf16Prefix(text, 50), text);
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(Utf8::Trim(" \t\xC2\xA0 ab c\xE3\x80\x80\n"), "ab c");
    EXPECT_EQ(Utf8::Trim("   "), "");
    EXPECT_EQ(Utf8::Trim(""), "");
    EXPECT_EQ(Utf8::Trim("x"), "x");
}

TEST(Utf8, SanitizedReplacesMalformedSequences) {
    EXPECT_EQ(Utf8::Sanitized("ok\xD0\x96"), "ok\xD0\x96");
    EXPECT_EQ(Utf8::Sanitized("a\xC0\xAF"
                              "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    // A cut-off sequence gives one replacement character per byte, so two here.
    EXPECT_EQ(Utf8::Sanitized("\xF0\x9F"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, ToUpperTakesLatinAndCyrillicLetters) {
    EXPECT_EQ(Utf8::ToUpper("cars 4x4"), "CARS 4X4");
    EXPECT_EQ(Utf8::ToUpper("\xD0\xbb\xD0\xb5\xD0\xb3\xD0\xba\xD0\xbe\xD0\xb2\xD1\x8b\xD0\xb5"), // легковые
              "\xD0\x9b\xD0\x95\xD0\x93\xD0\x9a\xD0\x9e\xD0\x92\xD0\xAB\xD0\x95");
    // The division sign sits among the Latin small letters but has no capital, so it must stay
    // unchanged.
    EXPECT_EQ(Utf8::ToUpper("\xD1\x91\xC3\xA9\xC3\xB7"), "\xD0\x81\xC3\x89\xC3\xB7"); // ё é ÷
}
