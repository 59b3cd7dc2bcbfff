/*
 * Converts paint colours between hex text and float channels.
 */
#include "game/vehicles/data/PaintColor.h"

#include <cmath>

#include "platform/base/HtmlColor.h"

namespace Bentfold::Vehicles {

namespace {

int Channel(float _value) {
    const float clamped = !(_value > 0.0f) ? 0.0f : (_value > 1.0f ? 1.0f : _value); // NaN counts as 0
    // Rounded, not cut off: 0.5 gives 127.5 and so 128.
    return static_cast<int>(std::lround(clamped * 255.0f));
}

} // namespace

std::optional<Platform::Color> PaintColor::Parse(std::string_view _html) {
    if (_html.empty() || _html[0] != '#') return std::nullopt;
    // ParseHex gets the digits without the "#".
    return Platform::HtmlColor::ParseHex(_html.substr(1));
}

std::string PaintColor::ToHex(Platform::Color _color) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (float value : {_color.r, _color.g, _color.b}) {
        const int channel = Channel(value);
        // High four bits first, then the low four: 128 is 8 and 0, written "80".
        text += Digits[channel >> 4];
        text += Digits[channel & 15];
    }
    return text;
}

} // namespace Bentfold::Vehicles
