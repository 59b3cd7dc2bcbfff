#pragma once

#include <string_view>
#include <vector>

namespace Platform::Ui {

// Splitting style sheet text where it matters: outside quoted strings and parentheses, so that
// url("a;b") or rgba(1, 2, 3, 0.5) stay whole.
class CssText {
public:
    static std::string_view Trim(std::string_view _text);
    // The parts between separators; empty parts are kept.
    static std::vector<std::string_view> Split(std::string_view _text, char _separator);
    // The words of a value, separated by white space, with each comma a word of its own.
    static std::vector<std::string_view> Words(std::string_view _text);

private:
    // Calls `_visit(index)` for every character that stands outside quotes and parentheses.
    template <class Visit> static void ForEachTopLevel(std::string_view _text, Visit _visit);
};

} // namespace Platform::Ui
