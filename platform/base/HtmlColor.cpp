/*
 * Reads a colour text by its first character: after "#" the rest goes to ParseHex, and anything
 * else is looked up in a small table of names. Both ways report failure as nullopt.
 */
#include "platform/base/HtmlColor.h"

#include <cstddef>
#include <utility>

namespace Platform {

namespace {

int HexDigit(char _c) {
    if (_c >= '0' && _c <= '9') return _c - '0';
    if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Color> HtmlColor::ParseHex(std::string_view _digits) {
    const std::size_t n = _digits.size();
    // Other lengths, the empty text included, are refused here, so the indexing below stays within
    // _digits.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t k = 0; k < (shortForm ? n : n / 2); ++k) {
        int value = 0;
        if (shortForm) {
            const int digit = HexDigit(_digits[k]);
            if (digit < 0) return std::nullopt;
            value = digit * 17;
        } else {
            const int high = HexDigit(_digits[2 * k]);
            const int low = HexDigit(_digits[2 * k + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            value = high * 16 + low;
        }
        // Maps 0..255 onto 0..1: "ff8000" gives 1, 128 / 255 (about 0.502) and 0, with alpha left
        // at 1.
        channels[k] = static_cast<float>(value) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}


std::optional<Color> HtmlColor::Parse(std::string_view _text) {
    if (!_text.empty() && _text[0] == '#') return ParseHex(_text.substr(1));
    // Some values differ from the CSS colours of the same name: green is full 0, 1, 0 and yellow
    // is slightly orange.
    static const std::pair<std::string_view, Color> s_names[] = {
        {"transparent", {0.0f, 0.0f, 0.0f, 0.0f}}, {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},       {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"green", {0.0f, 1.0f, 0.0f, 1.0f}},       {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},   {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
    };
    for (const auto& [name, color] : s_names) {
        // The comparison is case-sensitive and trims nothing, so "White" finds no match.
        if (_text == name) return color;
    }
    return std::nullopt;
}

} // namespace Platform
