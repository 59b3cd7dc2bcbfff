/*
 * Checks HtmlColor::Parse against a table of hex forms, colour names and malformed text, where
 * refused text gives an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/HtmlColor.h"

using Platform::Color;
using Platform::HtmlColor;

TEST(HtmlColor, HexFormsAndNames) {
    struct Case {
        std::string text;
        std::optional<Color> color;
    };
    // A short form doubles each digit, so 8 becomes 0x88 = 136, and a missing alpha reads as 1.
    // Names are case-sensitive and a leading space is refused.
    const Case cases[] = {
        {"#FF8000", Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"#ff800080", Color{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}},
        {"#f80", Color{1.0f, 136.0f / 255.0f, 0.0f, 1.0f}},
        {"#f808", Color{1.0f, 136.0f / 255.0f, 0.0f, 136.0f / 255.0f}},
        {"grey", Color{0.5f, 0.5f, 0.5f, 1.0f}},
        {"transparent", Color::Clear()},
        {"#FF800", std::nullopt},
        {"#GG8000", std::nullopt},
        {"FF8000", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"Grey", std::nullopt},
        {" #FF8000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlColor::Parse(c.text), c.color) << c.text;
}
