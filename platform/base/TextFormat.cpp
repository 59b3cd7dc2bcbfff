/*
 * Expands composite patterns such as "{0,8:N2}" into text. TryFormat scans the pattern once,
 * copies literal text and hands each item's argument to FormatValue, which picks the plain,
 * standard or custom path. The standard and custom paths work on decimal digits: the number
 * becomes Digits, RoundTo shortens it, and IntegerPart and FractionPart read it back as text.
 * Nothing is kept between calls.
 */
#include "platform/base/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^exponent.
struct Digits {
    // Stays set for -0.0 and for values that later round to zero, so Standard and Custom test
    // IsZero before writing a minus sign.
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    // Where the point falls, counted from the start of digits: 123.45 is "12345" with 3, and
    // 0.00123 is "123" with -2.
    int exponent = 0;
};

// Lets snprintf round to the wanted number of significant digits, then takes its scientific form
// apart. With 15 digits, 1234.5 prints as 1.23450000000000e+03 and becomes "12345" with exponent
// 4. The value must be finite, because the parsing relies on finding an 'e'; FormatValue sees to
// that.
Digits ToDigits(double _value, int _significant) {
    Digits d;
    d.negative = std::signbit(_value);
    const double magnitude = std::fabs(_value);
    if (magnitude == 0.0) return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", _significant - 1, magnitude);
    const char* e = buffer;
    while (*e && *e != 'e') ++e;
    for (const char* p = buffer; p < e; ++p) {
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    }
    // Scientific form has one digit before the point and Digits has none, hence the added one.
    d.exponent = std::atoi(e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

Digits ToDigits(int64_t _value) {
    Digits d;
    d.negative = _value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t well defined; its magnitude does
    // not fit the signed type.
    const uint64_t magnitude = _value < 0 ? uint64_t(0) - uint64_t(_value) : uint64_t(_value);
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    // Taken before the trailing zeros go, so 1200 becomes "12" with exponent 4 and IntegerPart can
    // put the zeros back.
    d.exponent = int(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `_decimals` digits after the point, rounding a half away from zero.
void RoundTo(Digits& _d, int _decimals) {
    // The number of leading digits that survive. For 2.345 to two decimals it is 1 + 2 = 3, so the
    // '5' at index 3 rounds the '4' before it up, giving 2.35.
    const int keep = _d.exponent + _decimals;
    if (keep >= int(_d.digits.size())) return;
    // The first dropped place is a zero ahead of the stored digits, so the value becomes zero:
    // 0.004 to one decimal gives -2 + 1 = -1.
    if (keep < 0) {
        _d.digits.clear();
        return;
    }
    const bool up = _d.digits[size_t(keep)] >= '5';
    _d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && _d.digits[size_t(i)] == '9') {
            _d.digits[size_t(i)] = '0';
            --i;
        }
        // The carry ran off the front. 9.96 to one decimal goes from "99" to "00" to "100" with
        // exponent 2, which is 10.0. When no digit was kept, as for 0.7 to no decimals, this makes
        // the single digit 1.
        if (i < 0) {
            _d.digits.insert(_d.digits.begin(), '1');
            ++_d.exponent;
        } else {
            ++_d.digits[size_t(i)];
        }
    }
    while (!_d.digits.empty() && _d.digits.back() == '0') _d.digits.pop_back();
    if (_d.digits.empty()) _d.exponent = 0;
}

// Empty for values below 1: Standard then writes "0", while Custom lets the pattern decide.
std::string IntegerPart(const Digits& _d) {
    std::string s;
    for (int i = 0; i < _d.exponent; ++i) s.push_back(i < int(_d.digits.size()) ? _d.digits[size_t(i)] : '0');
    return s;
}

std::string FractionPart(const Digits& _d, int _count) {
    std::string s;
    for (int i = 0; i < _count; ++i) {
        // A negative index is a zero between the point and the first stored digit: 0.05 has
        // exponent -1, so index -1 gives '0' and index 0 gives '5'.
        const int at = _d.exponent + i;
        s.push_back(at >= 0 && at < int(_d.digits.size()) ? _d.digits[size_t(at)] : '0');
    }
    return s;
}

std::string Grouped(const std::string& _integer) {
    std::string s;
    const int n = int(_integer.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. The input
        // must carry no sign, so callers add it afterwards.
        if (i > 0 && (n - i) % 3 == 0) s.push_back(',');
        s.push_back(_integer[size_t(i)]);
    }
    return s;
}

// Cutting to these digit counts removes binary noise before any further rounding: the double sum
// 0.1 + 0.2 becomes the single digit 3. Text does not get here, as FormatValue returns it earlier.
Digits NumberDigits(const FormatArg& _value) {
    switch (_value.kind) {
    case FormatArg::Kind::Integer: return ToDigits(_value.integer);
    case FormatArg::Kind::Single: return ToDigits(_value.number, 7);
    default: return ToDigits(_value.number, 15);
    }
}

bool IsZero(const Digits& _d) { return _d.digits.empty(); }

// The shortest text that reads back as the same number.
std::string Plain(const FormatArg& _value) {
    if (_value.kind == FormatArg::Kind::Text) return _value.text;
    if (_value.kind == FormatArg::Kind::Integer) return std::to_string(_value.integer);
    const double v = _value.number;
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // A single is converted as a float, because the double holding 0.1f would print as
    // 0.10000000149011612.
    std::to_chars_result r = _value.kind == FormatArg::Kind::Single
                                 ? std::to_chars(buffer, buffer + sizeof buffer, float(v))
                                 : std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, r.ptr);
    // Keep the fixed form for ordinary magnitudes.
    if (s.find('e') != std::string::npos && std::fabs(v) >= 1e-5 && std::fabs(v) < 1e15) {
        // to_chars prefers the shorter form, so 100000 first comes out as 1e+05 and needs this
        // second pass.
        r = _value.kind == FormatArg::Kind::Single
                ? std::to_chars(buffer, buffer + sizeof buffer, float(v), std::chars_format::fixed)
                : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        s.assign(buffer, r.ptr);
    }
    const size_t e = s.find('e');
    if (e != std::string::npos) {
        // 1e+20 is written 1E+20.
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        char sign = '+';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
            sign = exponent[0];
            exponent.erase(0, 1);
        }
        while (exponent.size() < 2) exponent.insert(exponent.begin(), '0');
        s = mantissa + "E" + sign + exponent;
    }
    return s;
}

std::string Standard(const FormatArg& _value, char _kind, int _precision) {
    Digits d = NumberDigits(_value);
    // Here the precision is a minimum number of digits, not counting the sign: -42 with D5 gives
    // -00042. An omitted precision is -1 and pads nothing.
    if (_kind == 'D') {
        std::string s = IntegerPart(d);
        if (s.empty()) s = "0";
        while (int(s.size()) < _precision) s.insert(s.begin(), '0');
        return (d.negative && !IsZero(d) ? "-" : "") + s;
    }
    if (_precision < 0) _precision = 2;
    RoundTo(d, _precision);
    std::string integer = IntegerPart(d);
    if (integer.empty()) integer = "0";
    if (_kind == 'N') integer = Grouped(integer);
    std::string s = integer;
    if (_precision > 0) s += "." + FractionPart(d, _precision);
    // The sign is decided after rounding, so -0.001 with F2 gives 0.00 without a minus.
    return (d.negative && !IsZero(d) ? "-" : "") + s;
}

// Reads the padding, decimal limits and grouping from the placeholders, then builds the number and
// sets the literal text around it. 1234.5 with "#,##0.00" gives 1,234.50.
std::string Custom(const FormatArg& _value, std::string_view _format) {
    // Literal text before the first and after the last digit placeholder.
    size_t first = _format.find_first_of("0#");
    if (first == std::string_view::npos) return std::string(_format);
    size_t last = _format.find_last_of("0#");
    std::string prefix(_format.substr(0, first));
    std::string suffix(_format.substr(last + 1));
    std::string_view body = _format.substr(first, last - first + 1);
    // A point just after the last placeholder ("0.") still belongs to the number.
    const size_t point = _format.find('.', first);

    int integerZeros = 0;
    int minDecimals = 0, maxDecimals = 0;
    bool grouping = false;
    bool inFraction = false;
    bool seenZero = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // Only the first point starts the fraction; a later one is passed over.
        if (first + i == point) {
            inFraction = true;
            continue;
        }
        if (!inFraction) {
            if (c == '0') seenZero = true;
            if (seenZero && c == '0') ++integerZeros;
            // After a '0', a '#' also forces a digit, so "0##" turns 7 into 007.
            if (seenZero && c == '#') ++integerZeros;
            if (c == ',') grouping = true;
        } else if (c == '0') {
            ++maxDecimals;
            // A '0' makes the '#' places before it obligatory too: "0.#0" always shows two
            // decimals, "0.0#" one or two.
            minDecimals = maxDecimals;
        } else if (c == '#') {
            ++maxDecimals;
        }
    }

    Digits d = NumberDigits(_value);
    RoundTo(d, maxDecimals);
    std::string integer = IntegerPart(d);
    while (int(integer.size()) < integerZeros) integer.insert(integer.begin(), '0');
    if (grouping) integer = Grouped(integer);
    std::string fraction = FractionPart(d, maxDecimals);
    while (int(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
    std::string number = integer;
    if (!fraction.empty()) number += "." + fraction;
    // Zero gives nothing with "#" but "0" with "#.##", which has decimal places.
    if (number.empty()) number = integerZeros == 0 && maxDecimals == 0 ? "" : "0";
    const bool negative = d.negative && !IsZero(d);
    // The sign goes ahead of the literal prefix: -5 with "x0" gives -x5.
    return (negative ? "-" : "") + prefix + number + suffix;
}

} // namespace

std::string TextFormat::FormatValue(const FormatArg& _value, std::string_view _format) {
    if (_format.empty() || _value.kind == FormatArg::Kind::Text) return Plain(_value);
    // NaN and the infinities must leave here, since ToDigits needs a finite value.
    if ((_value.kind != FormatArg::Kind::Integer) && (std::isnan(_value.number) || std::isinf(_value.number))) {
        return Plain(_value);
    }
    // Clearing this bit folds ASCII lower case to upper, so "n2" works like "N2".
    const char head = char(_format[0] & ~0x20);
    if ((head == 'N' || head == 'F' || head == 'D') && _format.find_first_of("0#.,") != 0) {
        int precision = -1;
        bool digitsOnly = true;
        for (size_t i = 1; i < _format.size(); ++i) digitsOnly = digitsOnly && _format[i] >= '0' && _format[i] <= '9';
        // Anything but digits after the letter makes it a custom pattern: "F0x" is a '0'
        // placeholder between literals.
        if (digitsOnly) {
            if (_format.size() > 1) precision = std::atoi(std::string(_format.substr(1)).c_str());
            return Standard(_value, head, precision);
        }
    }
    return Custom(_value, _format);
}

std::string TextFormat::Format(std::string_view _pattern, std::initializer_list<FormatArg> _args) {
    std::string out;
    TryFormat(_pattern, _args, out);
    return out;
}

bool TextFormat::TryFormat(std::string_view _pattern, std::initializer_list<FormatArg> _args, std::string& _out) {
    return TryFormat(_pattern, std::span<const FormatArg>(_args.begin(), _args.size()), _out);
}

bool TextFormat::TryFormat(std::string_view _pattern, std::span<const FormatArg> _args, std::string& _out) {
    bool complete = true;
    std::string& out = _out;
    // The output is cleared before the pattern is read, so _pattern must not view the same string.
    out.clear();
    const FormatArg* args = _args.data();
    const size_t count = _args.size();
    for (size_t i = 0; i < _pattern.size(); ++i) {
        const char c = _pattern[i];
        if (c == '}' && i + 1 < _pattern.size() && _pattern[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < _pattern.size() && _pattern[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        const size_t close = _pattern.find('}', i);
        // An item that is never closed is copied as text and does not count as a failure.
        if (close == std::string_view::npos) {
            out.append(_pattern.substr(i));
            break;
        }
        const std::string_view item = _pattern.substr(i + 1, close - i - 1);
        // The colon is found first, so a comma inside a format such as "#,##0" is not taken for an
        // alignment. "2,-8:N1" splits into index 2, alignment -8 and format N1.
        const size_t colon = item.find(':');
        const std::string_view head = item.substr(0, colon);
        const std::string_view format = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        const size_t comma = head.find(',');
        const std::string_view indexText = head.substr(0, comma);
        int index = -1;
        // When no number can be read, index stays -1, which marks the item as malformed.
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        int alignment = 0;
        if (comma != std::string_view::npos) {
            const std::string_view a = head.substr(comma + 1);
            // from_chars takes a minus sign but not a plus, so a plus is stepped over.
            std::from_chars(a.data() + (a.size() && a[0] == '+' ? 1 : 0), a.data() + a.size(), alignment);
        }
        if (index < 0 || size_t(index) >= count) {
            complete = complete && index < 0; // a malformed item is text, a missing argument a failure
            out.append(_pattern.substr(i, close - i + 1));
        } else {
            std::string text = FormatValue(args[index], format);
            // Positive alignment pads on the left, negative on the right. The width counts bytes,
            // and longer text is kept whole.
            const size_t width = size_t(alignment < 0 ? -alignment : alignment);
            if (text.size() < width) {
                const std::string pad(width - text.size(), ' ');
                text = alignment > 0 ? pad + text : text + pad;
            }
            out += text;
        }
        i = close;
    }
    return complete;
}

} // namespace Platform
