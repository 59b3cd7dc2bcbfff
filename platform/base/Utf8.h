#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// UTF-8 helpers: text is UTF-8 and its length is counted in code points, or in UTF-16 units
// where a format or a peer counts those.
class Utf8 {
public:
    // The code point at `_index`, advancing `_index` past it; a malformed sequence gives U+FFFD
    // and advances one byte.
    static char32_t Next(std::string_view _text, std::size_t& _index);
    static std::size_t Length(std::string_view _text);
    // The first `_count` code points.
    static std::string_view Prefix(std::string_view _text, std::size_t _count);
    static void Append(std::string& _text, char32_t _codePoint);
    // Removes the last code point, if any.
    static void PopBack(std::string& _text);

    // Length in UTF-16 units: code points above U+FFFF count two.
    static std::size_t Utf16Length(std::string_view _text);
    // The longest prefix of at most `_units` UTF-16 units that ends on a whole code point.
    static std::string_view Utf16Prefix(std::string_view _text, std::size_t _units);
    // Without the white space (Unicode's White_Space code points) at either end.
    static std::string_view Trim(std::string_view _text);
    // The text with every malformed sequence replaced by U+FFFD.
    static std::string Sanitized(std::string_view _text);
    // Upper case without regard to the language: Latin (with Latin-1), Greek and Cyrillic letters.
    static std::string ToUpper(std::string_view _text);
};

} // namespace Platform
