/*
 * Cuts style sheet text into views without copying it: one scanner tracks quotes and parentheses
 * and hands the remaining indices to both splitters, so the results are valid only while the
 * caller's text lives.
 */
#include "platform/ui/CssText.h"

#include <cctype>

namespace Platform::Ui {

namespace {

// The cast keeps bytes above 127 from reaching std::isspace as negative values, which is undefined
// behaviour.
bool IsSpace(char _c) { return std::isspace(static_cast<unsigned char>(_c)) != 0; }

} // namespace

template <class Visit> void CssText::ForEachTopLevel(std::string_view _text, Visit _visit) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        const char c = _text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0) {
            _visit(i);
        }
    }
}

std::string_view CssText::Trim(std::string_view _text) {
    while (!_text.empty() && IsSpace(_text.front())) _text.remove_prefix(1);
    while (!_text.empty() && IsSpace(_text.back())) _text.remove_suffix(1);
    return _text;
}

std::vector<std::string_view> CssText::Split(std::string_view _text, char _separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    ForEachTopLevel(_text, [&](std::size_t _i) {
        if (_text[_i] != _separator) return;
        parts.push_back(_text.substr(start, _i - start));
        start = _i + 1;
    });
    // The tail is pushed even when empty, so "a;" gives "a" and "", and an empty text gives one
    // empty part.
    parts.push_back(_text.substr(start));
    return parts;
}

std::vector<std::string_view> CssText::Words(std::string_view _text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    auto cut = [&](std::size_t _end) {
        // Runs of spaces and spaces beside a comma give empty ranges, which are dropped: "a , b"
        // becomes "a", "," and "b".
        if (_end > start) words.push_back(_text.substr(start, _end - start));
    };
    ForEachTopLevel(_text, [&](std::size_t _i) {
        const char c = _text[_i];
        if (!IsSpace(c) && c != ',') return;
        cut(_i);
        if (c == ',') words.push_back(_text.substr(_i, 1));
        start = _i + 1;
    });
    cut(_text.size());
    return words;
}

} // namespace Platform::Ui
