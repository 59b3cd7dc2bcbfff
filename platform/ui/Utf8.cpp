/*
 * Decodes and encodes UTF-8 for text editing and measuring. Next does all the decoding and moves
 * the index forward by at least one byte, so the loops in Length and Prefix end on malformed input
 * as well, with each bad byte counted as one code point.
 */
#include "platform/ui/Utf8.h"

namespace Platform::Ui {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char _byte) { return (_byte & 0xC0) == 0x80; }

} // namespace

// _index must be below the text's size, as the lead byte is read unchecked. The lead byte gives
// the sequence length and the top bits, and each continuation byte adds six more: C3 A9 gives 3,
// then (3 << 6) | 0x29 = 0xE9.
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
    if (_index + length > _text.size()) {
        ++_index;
        return Replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(_text[_index + k]);
        if (!IsContinuation(byte)) {
            ++_index;
            return Replacement;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. It refuses overlong
    // forms: C0 80 decodes to 0, below 0x80, and so counts as malformed.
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

// Whole sequences are stepped over, so the cut never splits a valid character. The result is a
// view into _text.
std::string_view Utf8::Prefix(std::string_view _text, std::size_t _count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < _count && i < _text.size(); ++n) Next(_text, i);
    return _text.substr(0, i);
}

void Utf8::Append(std::string& _text, char32_t _codePoint) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so U+FFFD is written in their
    // place.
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
    // Decoding from the lead byte must end exactly at the end of the text for the whole sequence
    // to go: "a" C3 A9 loses two bytes. For "a" 80 the step back lands on "a", decoding ends one
    // byte short, and just the 80 is removed.
    std::size_t probe = start;
    Next(_text, probe);
    // A malformed tail is removed a byte at a time.
    _text.erase(probe == _text.size() ? start : _text.size() - 1);
}

} // namespace Platform::Ui
