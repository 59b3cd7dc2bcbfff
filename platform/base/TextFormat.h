#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Platform {

// One argument of a composite format: an integer, a single- or double-precision
// number, or text.
struct FormatArg {
    enum class Kind { Integer, Single, Double, Text };

    Kind kind;
    int64_t integer = 0;
    double number = 0.0;
    std::string text;

    template <typename T>
        requires std::is_integral_v<T>
    FormatArg(T _v) : kind(Kind::Integer), integer(int64_t(_v)) {}
    FormatArg(float _v) : kind(Kind::Single), number(_v) {}
    FormatArg(double _v) : kind(Kind::Double), number(_v) {}
    FormatArg(std::string _v) : kind(Kind::Text), text(std::move(_v)) {}
    FormatArg(std::string_view _v) : kind(Kind::Text), text(_v) {}
    FormatArg(const char* _v) : kind(Kind::Text), text(_v) {}
};

// Composite formatting in the invariant culture: "{index[,alignment][:format]}"
// with "{{" and "}}" for braces. Number formats: custom patterns of '0', '#',
// '.', ',' (digit groups) and literals, and the standard "N", "F" and "D" with
// an optional precision. Numbers round halves away from zero on their decimal
// digits (singles to 7 significant digits first, doubles to 15); callers that
// need halves to even round before formatting. A malformed item or a missing
// argument is written out as it stands.
struct TextFormat {
    static std::string Format(std::string_view _pattern, std::initializer_list<FormatArg> _args);
    // False when an item names an argument that is not there (the text is then
    // formatted as Format does).
    static bool TryFormat(std::string_view _pattern, std::initializer_list<FormatArg> _args, std::string& _out);
    // The same over arguments gathered at run time.
    static bool TryFormat(std::string_view _pattern, std::span<const FormatArg> _args, std::string& _out);

    template <typename... Args>
    static std::string Format(std::string_view _pattern, const Args&... _args) {
        return Format(_pattern, {FormatArg(_args)...});
    }

    // One value with one format string ("0.0", "N0", "" for the plain form).
    static std::string FormatValue(const FormatArg& _value, std::string_view _format);
};

} // namespace Platform
