#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform::Ui {

// UTF-8 helpers for text in elements: text is UTF-8 and its length is counted in code points.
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
};

} // namespace Platform::Ui
