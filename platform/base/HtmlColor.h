#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Color.h"

namespace Platform {

// The one reader of HTML colour texts: "#" with three, four, six or eight hex
// digits (RGB, RGBA, RRGGBB, RRGGBBAA) and a few colour names, compared exactly.
class HtmlColor {
public:
    static std::optional<Color> Parse(std::string_view _text);
    // The hex digits alone, without the "#" (as saves keep colours).
    static std::optional<Color> ParseHex(std::string_view _digits);
};

} // namespace Platform
