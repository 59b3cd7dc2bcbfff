#include "game/vehicles/data/PaintColor.h"

#include <cmath>

namespace Bentfold::Vehicles {

namespace {

int HexDigit(char _c) {
    if (_c >= '0' && _c <= '9') return _c - '0';
    if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
    return -1;
}

int Channel(float _value) {
    const float clamped = !(_value > 0.0f) ? 0.0f : (_value > 1.0f ? 1.0f : _value); // NaN counts as 0
    return static_cast<int>(std::lround(clamped * 255.0f));
}

} // namespace

std::optional<Platform::Color> PaintColor::Parse(std::string_view _html) {
    if (_html.empty() || _html[0] != '#') return std::nullopt;
    const std::string_view digits = _html.substr(1);
    int values[8];
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (size_t i = 0; i < digits.size(); ++i) {
        values[i] = HexDigit(digits[i]);
        if (values[i] < 0) return std::nullopt;
    }
    if (digits.size() == 3) {
        return Platform::Color{values[0] * 17 / 255.0f, values[1] * 17 / 255.0f, values[2] * 17 / 255.0f, 1.0f};
    }
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t k = 0; k < digits.size() / 2; ++k) channels[k] = (values[2 * k] * 16 + values[2 * k + 1]) / 255.0f;
    return Platform::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string PaintColor::ToHex(Platform::Color _color) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (float value : {_color.r, _color.g, _color.b}) {
        const int channel = Channel(value);
        text += Digits[channel >> 4];
        text += Digits[channel & 15];
    }
    return text;
}

} // namespace Bentfold::Vehicles
