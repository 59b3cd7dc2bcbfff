#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Color.h"

namespace Bentfold::Vehicles {

// Paint colours as the save and the palette write them.
struct PaintColor {
    // "#" and the hex digits of an HTML colour (RGB, RGBA, RRGGBB, RRGGBBAA, either case); none otherwise.
    static std::optional<Platform::Color> Parse(std::string_view _html);
    // Six upper-case hex digits RRGGBB, each channel clamped to 0..1 and rounded; alpha dropped.
    static std::string ToHex(Platform::Color _color);
};

} // namespace Bentfold::Vehicles
