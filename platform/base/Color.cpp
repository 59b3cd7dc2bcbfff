/*
 * Turns hex digits into float channels, collecting them in a local array so that a bad digit found
 * late cannot leave a half-written colour in _out.
 */
#include "platform/base/Color.h"

#include <cstddef>

namespace Platform {

namespace {

int HexDigit(char _c) {
    if (_c >= '0' && _c <= '9') return _c - '0';
    if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
    return -1;
}

} // namespace

bool Color::TryParseHex(std::string_view _hex, Color& _out) {
    const std::size_t n = _hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    const bool shortForm = n <= 4;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Three or six digits fill only three channels, leaving alpha at its initial 1.
    for (std::size_t k = 0; k < (shortForm ? n : n / 2); ++k) {
        int value = 0;
        if (shortForm) {
            const int digit = HexDigit(_hex[k]);
            if (digit < 0) return false;
            // Times 17 doubles the digit: "8" gives 136, the same as "88" (8 * 16 + 8).
            value = digit * 17;
        } else {
            const int high = HexDigit(_hex[2 * k]);
            const int low = HexDigit(_hex[2 * k + 1]);
            if (high < 0 || low < 0) return false;
            value = high * 16 + low;
        }
        channels[k] = static_cast<float>(value) / 255.0f;
    }
    _out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

} // namespace Platform
