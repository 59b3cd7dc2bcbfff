/*
 * Decodes, measures, cuts and rewrites UTF-8 text. Next is the one decoder, and the methods that
 * read text walk it with Next, so they agree on where a code point ends and how malformed bytes
 * count. A bad sequence costs one byte and yields U+FFFD, so such a walk moves forward at each
 * step and ends. Append is the matching encoder.
 */
#include "platform/base/Utf8.h"

namespace Platform {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char _byte) { return (_byte & 0xC0) == 0x80; }

bool IsWhiteSpace(char32_t _c) {
    return (_c >= 0x09 && _c <= 0x0D) || _c == 0x20 || _c == 0x85 || _c == 0xA0 || _c == 0x1680 ||
           (_c >= 0x2000 && _c <= 0x200A) || _c == 0x2028 || _c == 0x2029 || _c == 0x202F || _c == 0x205F ||
           _c == 0x3000;
}

} // namespace

// _index must be below the size, as the lead byte is read without a check. The lead gives the
// length and the top bits, and each continuation byte adds six more: E2 82 AC goes from 0x2 to
// 0x82 to 0x20AC.
char32_t Utf8::Next(std::string_view _text, std::size_t& _index) {
    const auto lead = static_cast<unsigned char>(_text[_index]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        ++_index;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        ++_index;
        return Replacement;
    }
    // The text ends before the sequence does; checking here keeps the loop below within bounds.
    if (_index + length > _text.size()) {
        ++_index;
        return Replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(_text[_index + k]);
        if (!IsContinuation(byte)) {
            // Only the lead byte is skipped, so a valid character right after a broken lead is
            // still decoded by the next call.
            ++_index;
            return Replacement;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. It rejects overlong forms
    // such as C0 80, which would otherwise decode to 0.
    static constexpr char32_t s_smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < s_smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++_index;
        return Replacement;
    }
    _index += length;
    return codePoint;
}

std::size_t Utf8::Length(std::string_view _text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < _text.size(); ++count) Next(_text, i);
    return count;
}

std::string_view Utf8::Prefix(std::string_view _text, std::size_t _count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < _count && i < _text.size(); ++n) Next(_text, i);
    return _text.substr(0, i);
}

void Utf8::Append(std::string& _text, char32_t _codePoint) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so U+FFFD is written in their place.
    if (_codePoint > 0x10FFFF || (_codePoint >= 0xD800 && _codePoint <= 0xDFFF)) _codePoint = Replacement;
    if (_codePoint < 0x80) {
        _text.push_back(static_cast<char>(_codePoint));
    } else if (_codePoint < 0x800) {
        _text.push_back(static_cast<char>(0xC0 | (_codePoint >> 6)));
        _text.push_back(static_cast<char>(0x80 | (_codePoint & 0x3F)));
    } else if (_codePoint < 0x10000) {
        _text.push_back(static_cast<char>(0xE0 | (_codePoint >> 12)));
        _text.push_back(static_cast<char>(0x80 | ((_codePoint >> 6) & 0x3F)));
        _text.push_back(static_cast<char>(0x80 | (_codePoint & 0x3F)));
    } else {
        _text.push_back(static_cast<char>(0xF0 | (_codePoint >> 18)));
        _text.push_back(static_cast<char>(0x80 | ((_codePoint >> 12) & 0x3F)));
        _text.push_back(static_cast<char>(0x80 | ((_codePoint >> 6) & 0x3F)));
        _text.push_back(static_cast<char>(0x80 | (_codePoint & 0x3F)));
    }
}

void Utf8::PopBack(std::string& _text) {
    if (_text.empty()) return;
    std::size_t start = _text.size() - 1;
    // Step back over continuation bytes, at most three, to the lead byte.
    for (int k = 0; k < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(_text[start])); ++k) --start;
    // The whole sequence goes only if decoding from start ends exactly at the end of the text. For
    // 61 E2 82, Next rejects the short sequence and stops one byte on, so just the 82 is removed.
    std::size_t probe = start;
    Next(_text, probe);
    // A malformed tail is removed a byte at a time.
    _text.erase(probe == _text.size() ? start : _text.size() - 1);
}

std::size_t Utf8::Utf16Length(std::string_view _text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < _text.size();) units += Next(_text, i) > 0xFFFF ? 2 : 1;
    return units;
}

std::string_view Utf8::Utf16Prefix(std::string_view _text, std::size_t _units) {
    std::size_t i = 0;
    std::size_t units = 0;
    while (i < _text.size()) {
        std::size_t next = i;
        const std::size_t width = Next(_text, next) > 0xFFFF ? 2 : 1;
        // A code point that needs two units is not split: with one unit left, U+1F600 ends the
        // prefix before it.
        if (units + width > _units) break;
        units += width;
        i = next;
    }
    return _text.substr(0, i);
}

std::string_view Utf8::Trim(std::string_view _text) {
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last code point that is not white space
    for (std::size_t i = 0; i < _text.size();) {
        const std::size_t start = i;
        if (IsWhiteSpace(Next(_text, i))) {
            // begin moves only while white space runs unbroken from the start; later white space
            // is left inside or falls after end.
            if (end == 0 && begin == start) begin = i;
        } else {
            end = i;
        }
    }
    // Empty or all-white text leaves end at 0 and gives an empty view. Otherwise the result points
    // into _text and lives no longer than it does.
    return end <= begin ? std::string_view() : _text.substr(begin, end - begin);
}

std::string Utf8::Sanitized(std::string_view _text) {
    std::string clean;
    clean.reserve(_text.size());
    for (std::size_t i = 0; i < _text.size();) {
        const std::size_t start = i;
        const char32_t codePoint = Next(_text, i);
        // A genuine U+FFFD in the input takes three bytes, so this result after a single byte
        // means a malformed one. Each bad byte gets its own replacement.
        if (codePoint == Replacement && i - start == 1 && static_cast<unsigned char>(_text[start]) >= 0x80) {
            Append(clean, Replacement);
        } else {
            clean.append(_text.substr(start, i - start));
        }
    }
    return clean;
}

std::string Utf8::ToUpper(std::string_view _text) {
    std::string upper;
    upper.reserve(_text.size());
    for (std::size_t i = 0; i < _text.size();) {
        char32_t c = Next(_text, i);
        // In these ranges the capital lies 32 lower. 0xF7 is the division sign, and 0x3C2 is the
        // final sigma, which has no letter 32 below it.
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
            (c >= 0x430 && c <= 0x44F)) {
            c -= 32;
        } else if (c >= 0x450 && c <= 0x45F) {
            // This Cyrillic block lies 80 above its capitals: 0x451 becomes 0x401.
            c -= 80;
        }
        // Malformed bytes were decoded as U+FFFD, so they come out as that character.
        Append(upper, c);
    }
    return upper;
}

} // namespace Platform
