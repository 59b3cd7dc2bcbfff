/*
 * Lowers and compares UTF-8 text one code point at a time, with fixed ranges instead of the C
 * locale, so ids and sort order are the same on each machine. Slug and LessIgnoringCase share
 * ToLower, and so agree on which letters are equal.
 */
#include "features/mods/scan/ModSlug.h"

#include "platform/base/Utf8.h"

namespace Bentfold::Mods {

namespace {

char32_t ToLower(char32_t _c) {
    if (_c >= U'A' && _c <= U'Z') return _c + 32;
    if ((_c >= 0xC0 && _c <= 0xDE) && _c != 0xD7) return _c + 32;
    // Latin Extended-A: upper and lower case alternate (with two runs offset by one).
    if (_c >= 0x100 && _c <= 0x17F && _c != 0x130 && _c != 0x138 && _c != 0x149 && _c != 0x17F) {
        // Outside these two runs capitals are even, as in 0x100 to 0x101; inside them they are
        // odd, as in 0x139 to 0x13A.
        const bool oddRun = (_c >= 0x139 && _c <= 0x148) || (_c >= 0x179 && _c <= 0x17E);
        const bool upper = oddRun ? (_c % 2 == 1) : (_c % 2 == 0);
        // This capital's partner lies outside the block; by parity, 0x178 would wrongly become
        // 0x179.
        if (_c == 0x178) return 0xFF;
        return upper ? _c + 1 : _c;
    }
    if (_c >= 0x391 && _c <= 0x3AB && _c != 0x3A2) return _c + 32;
    if (_c >= 0x400 && _c <= 0x40F) return _c + 80;
    if (_c >= 0x410 && _c <= 0x42F) return _c + 32;
    if (((_c >= 0x460 && _c <= 0x481) || (_c >= 0x48A && _c <= 0x4BF) || (_c >= 0x4D0 && _c <= 0x52F)) && _c % 2 == 0) {
        return _c + 1;
    }
    if (_c >= 0x4C1 && _c <= 0x4CE && _c % 2 == 1) return _c + 1;
    if (_c == 0x4C0) return 0x4CF;
    if (_c >= 0x531 && _c <= 0x556) return _c + 48;
    return _c;
}

bool IsLetterOrDigit(char32_t _c) {
    if ((_c >= U'0' && _c <= U'9') || (_c >= U'a' && _c <= U'z') || (_c >= U'A' && _c <= U'Z')) return true;
    if (_c == 0xAA || _c == 0xB5 || _c == 0xBA) return true;
    if (_c >= 0xC0 && _c <= 0x24F) return _c != 0xD7 && _c != 0xF7;
    if (_c >= 0x370 && _c <= 0x3FF) return _c != 0x375 && _c != 0x37E && _c != 0x384 && _c != 0x385 && _c != 0x387;
    if (_c >= 0x400 && _c <= 0x52F) return !(_c >= 0x482 && _c <= 0x489);
    if (_c >= 0x531 && _c <= 0x587) return !(_c >= 0x557 && _c <= 0x560);
    return false;
}

} // namespace

std::string ModSlug::Slug(std::string_view _text) {
    std::string slug;
    for (size_t i = 0; i < _text.size();) {
        // Next moves i past the code point it read, which is why the loop has no step of its own.
        const char32_t c = Platform::Utf8::Next(_text, i);
        if (IsLetterOrDigit(c)) {
            Platform::Utf8::Append(slug, ToLower(c));
        } else {
            slug += '_';
        }
    }
    return slug;
}

bool ModSlug::LessIgnoringCase(std::string_view _a, std::string_view _b) {
    size_t i = 0;
    size_t j = 0;
    while (i < _a.size() && j < _b.size()) {
        const char32_t a = ToLower(Platform::Utf8::Next(_a, i));
        const char32_t b = ToLower(Platform::Utf8::Next(_b, j));
        if (a != b) return a < b;
    }
    // When one text is a prefix of the other, the shorter sorts first. Equal texts give false both
    // ways, which std::stable_sort and std::set require of their comparison.
    return i >= _a.size() && j < _b.size();
}

} // namespace Bentfold::Mods
