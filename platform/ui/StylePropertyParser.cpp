/*
 * Turns the name and value text of one style declaration into typed fields of a StyleValues. The
 * value is split into tokens first; a shorthand name then fills several fields at once, and other
 * names are looked up in a table generated from the BENTFOLD_UI_STYLE_FIELDS list, whose rows pick
 * a Parse function by suffix and an overload by field type. Both paths rest on the same token
 * parsers for numbers, lengths and colours. Results go into a copy that replaces the caller's
 * values only on success, and no state is kept between calls.
 */
#include "platform/ui/StylePropertyParser.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/ui/CssText.h"

namespace Platform::Ui {

namespace {

using Tokens = std::vector<std::string_view>;

// Comma-separated groups of a list value.
std::vector<Tokens> SplitCommas(const Tokens& _tokens) {
    // Starting with one empty group makes N commas give N + 1 groups. An empty value therefore
    // gives one empty group, and "a,,b" an empty one in the middle; callers detect both by
    // checking that a group holds exactly one token.
    std::vector<Tokens> groups(1);
    for (std::string_view token : _tokens) {
        if (token == ",") {
            groups.emplace_back();
        } else {
            groups.back().push_back(token);
        }
    }
    return groups;
}

// Strips one pair of matching quotes. The size check keeps a lone quote character from counting as
// both start and end; text without quotes, or with two different ones, comes back as it is.
std::string_view Unquote(std::string_view _text) {
    if (_text.size() >= 2 && (_text.front() == '"' || _text.front() == '\'') && _text.back() == _text.front()) {
        return _text.substr(1, _text.size() - 2);
    }
    return _text;
}

// A number followed by an optional unit; false when there is no number.
bool SplitNumber(std::string_view _token, float& _number, std::string_view& _unit) {
    const char* begin = _token.data();
    const char* end = begin + _token.size();
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over
    // here.
    if (begin != end && *begin == '+') ++begin;
    auto [rest, error] = std::from_chars(begin, end, _number);
    // from_chars also reads "inf" and "nan" as numbers, which the finite check turns away. A
    // number too large for a float comes back as an error.
    if (error != std::errc() || !std::isfinite(_number)) return false;
    // Whatever follows the number is handed back unchecked: "50%" gives 50 and "%", "12" gives 12
    // and an empty unit, and "1em" gives 1 and "em", because an e without digits is no exponent.
    _unit = std::string_view(rest, static_cast<std::size_t>(end - rest));
    return true;
}

// Takes a plain number or one in px. _out may already be overwritten when this returns false, as
// with "50%", so its content counts only after a true result.
bool ParseNumberToken(std::string_view _token, float& _out) {
    std::string_view unit;
    if (!SplitNumber(_token, _out, unit)) return false;
    return unit.empty() || unit == "px";
}

// Both auto and none become Length::Auto(), so a caller that needs a real size has to reject
// isAuto() itself, as ParseTranslate does. A number without a unit counts as px.
bool ParseLengthToken(std::string_view _token, Length& _out) {
    if (_token == "auto" || _token == "none") {
        _out = Length::Auto();
        return true;
    }
    float number = 0.0f;
    std::string_view unit;
    if (!SplitNumber(_token, number, unit)) return false;
    if (unit == "px" || unit.empty()) {
        _out = Length::Px(number);
    } else if (unit == "%") {
        _out = Length::Percent(number);
    } else {
        return false;
    }
    return true;
}

// The arguments of "name(a, b, c)" when the token is that function.
bool FunctionArguments(std::string_view _token, std::string_view _name, Tokens& _arguments) {
    // The length test comes first: it leaves room for both brackets and keeps the index
    // _name.size() in range. Requiring the bracket right after the name keeps "rgba(...)" from
    // passing as rgb.
    if (_token.size() < _name.size() + 2 || _token.substr(0, _name.size()) != _name || _token[_name.size()] != '(' ||
        _token.back() != ')') {
        return false;
    }
    _arguments.clear();
    // Each comma-separated argument must be exactly one token, so "rgb(1,,2)" and "rgb(1 2 3)"
    // both fail. _arguments may be partly filled in that case.
    for (const Tokens& group :
         SplitCommas(CssText::Words(_token.substr(_name.size() + 1, _token.size() - _name.size() - 2)))) {
        if (group.size() != 1) return false;
        _arguments.push_back(group[0]);
    }
    return true;
}

// Tries the hex form, then the two functions, then the colour names. A token that starts with # or
// is a well-formed rgb() or rgba() call is decided on the spot and does not fall through to the
// later forms.
bool ParseColorToken(std::string_view _token, Color& _out) {
    if (!_token.empty() && _token[0] == '#') return Color::TryParseHex(_token.substr(1), _out);
    Tokens arguments;
    const bool rgba = FunctionArguments(_token, "rgba", arguments);
    if (rgba || FunctionArguments(_token, "rgb", arguments)) {
        if (arguments.size() != (rgba ? 4u : 3u)) return false;
        float channels[4] = {0.0f, 0.0f, 0.0f, 255.0f};
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            if (!ParseNumberToken(arguments[k], channels[k])) return false;
        }
        // Red, green and blue are given on a 0 to 255 scale but alpha on 0 to 1, so only the first
        // three are divided: rgba(255, 51, 0, 0.5) becomes (1, 0.2, 0, 0.5). Plain rgb() is
        // opaque.
        const float alpha = rgba ? channels[3] : 1.0f;
        _out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, alpha};
        return true;
    }
    static const std::pair<std::string_view, Color> s_names[] = {
        {"transparent", {0.0f, 0.0f, 0.0f, 0.0f}}, {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},       {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"green", {0.0f, 1.0f, 0.0f, 1.0f}},       {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},   {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
    };
    for (const auto& [name, color] : s_names) {
        if (_token == name) {
            _out = color;
            return true;
        }
    }
    return false;
}

// Yields seconds, so "250ms" gives 0.25. Negative times are refused, and a missing unit is
// accepted for zero alone: "0" parses but "5" does not.
bool ParseTimeToken(std::string_view _token, float& _seconds) {
    float number = 0.0f;
    std::string_view unit;
    if (!SplitNumber(_token, number, unit) || number < 0.0f) return false;
    if (unit == "s") {
        _seconds = number;
    } else if (unit == "ms") {
        _seconds = number / 1000.0f;
    } else if (unit.empty() && number == 0.0f) {
        _seconds = 0.0f;
    } else {
        return false;
    }
    return true;
}

// Finds a single keyword by exact, case-sensitive match. Taking the table as a reference to an
// array lets its size N be deduced; _out stays untouched when nothing matches.
template <class T, std::size_t N>
bool Lookup(const Tokens& _tokens, const std::pair<std::string_view, T> (&_table)[N], T& _out) {
    if (_tokens.size() != 1) return false;
    for (const auto& [name, value] : _table) {
        if (_tokens[0] == name) {
            _out = value;
            return true;
        }
    }
    return false;
}

// --- one parser per kind named in the property list ---

bool ParseKeyword(const Tokens& _tokens, Display& _out) {
    // The type of _out selects the overload, so the one name ParseKeyword serves each of the
    // keyword enums below. A further enum needs its own overload before a table entry can parse it
    // this way.
    static const std::pair<std::string_view, Display> s_table[] = {{"flex", Display::Flex}, {"none", Display::None}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, Position& _out) {
    static const std::pair<std::string_view, Position> s_table[] = {{"relative", Position::Relative},
                                                                    {"absolute", Position::Absolute}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, FlexDirection& _out) {
    static const std::pair<std::string_view, FlexDirection> s_table[] = {
        {"column", FlexDirection::Column},
        {"column-reverse", FlexDirection::ColumnReverse},
        {"row", FlexDirection::Row},
        {"row-reverse", FlexDirection::RowReverse}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, Wrap& _out) {
    static const std::pair<std::string_view, Wrap> s_table[] = {
        {"nowrap", Wrap::NoWrap}, {"wrap", Wrap::Wrap}, {"wrap-reverse", Wrap::WrapReverse}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, Align& _out) {
    static const std::pair<std::string_view, Align> s_table[] = {{"auto", Align::Auto},
                                                                 {"flex-start", Align::FlexStart},
                                                                 {"center", Align::Center},
                                                                 {"flex-end", Align::FlexEnd},
                                                                 {"stretch", Align::Stretch}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, Justify& _out) {
    static const std::pair<std::string_view, Justify> s_table[] = {{"flex-start", Justify::FlexStart},
                                                                   {"center", Justify::Center},
                                                                   {"flex-end", Justify::FlexEnd},
                                                                   {"space-between", Justify::SpaceBetween},
                                                                   {"space-around", Justify::SpaceAround}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, Overflow& _out) {
    static const std::pair<std::string_view, Overflow> s_table[] = {{"visible", Overflow::Visible},
                                                                    {"hidden", Overflow::Hidden}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, WhiteSpace& _out) {
    static const std::pair<std::string_view, WhiteSpace> s_table[] = {{"normal", WhiteSpace::Normal},
                                                                      {"nowrap", WhiteSpace::NoWrap}};
    return Lookup(_tokens, s_table, _out);
}

bool ParseKeyword(const Tokens& _tokens, TextAlign& _out) {
    static const std::pair<std::string_view, TextAlign> s_table[] = {
        {"upper-left", TextAlign::UpperLeft},       {"upper-center", TextAlign::UpperCenter},
        {"upper-right", TextAlign::UpperRight},     {"middle-left", TextAlign::MiddleLeft},
        {"middle-center", TextAlign::MiddleCenter}, {"middle-right", TextAlign::MiddleRight},
        {"lower-left", TextAlign::LowerLeft},       {"lower-center", TextAlign::LowerCenter},
        {"lower-right", TextAlign::LowerRight}};
    return Lookup(_tokens, s_table, _out);
}

// Works on one token instead of a token list because ParseList hands over items one by one; the
// token is wrapped in a one-element list just to reuse Lookup.
bool ParseEasingToken(std::string_view _token, Easing& _out) {
    static const std::pair<std::string_view, Easing> s_table[] = {{"ease", Easing::Ease},
                                                                  {"linear", Easing::Linear},
                                                                  {"ease-in", Easing::EaseIn},
                                                                  {"ease-out", Easing::EaseOut},
                                                                  {"ease-in-out", Easing::EaseInOut}};
    return Lookup(Tokens{_token}, s_table, _out);
}

// Insisting on a single token makes "10px 20px" an error for a one-value property instead of
// dropping the second word.
bool ParseLength(const Tokens& _tokens, Length& _out) {
    return _tokens.size() == 1 && ParseLengthToken(_tokens[0], _out);
}

bool ParseNumber(const Tokens& _tokens, float& _out) {
    return _tokens.size() == 1 && ParseNumberToken(_tokens[0], _out);
}

bool ParseColor(const Tokens& _tokens, Color& _out) { return _tokens.size() == 1 && ParseColorToken(_tokens[0], _out); }

// none gives a default ImageSource, while url(...) and resource(...) are treated alike and fill
// its path. FunctionArguments clears the list before filling it, so a failed first try leaves
// nothing behind for the second.
bool ParseImage(const Tokens& _tokens, ImageSource& _out) {
    if (_tokens.size() != 1) return false;
    if (_tokens[0] == "none") {
        _out = {};
        return true;
    }
    Tokens arguments;
    if ((FunctionArguments(_tokens[0], "url", arguments) || FunctionArguments(_tokens[0], "resource", arguments)) &&
        arguments.size() == 1) {
        _out = {};
        _out.path = std::string(Unquote(arguments[0]));
        // An empty path, as in url(""), is an error and not another way to write none.
        return !_out.path.empty();
    }
    return false;
}

// Accepts any single token, quoted or not, as long as something is left once the quotes are gone.
bool ParseName(const Tokens& _tokens, std::string& _out) {
    if (_tokens.size() != 1) return false;
    _out = std::string(Unquote(_tokens[0]));
    return !_out.empty();
}

// Converts the accepted units to degrees: "0.5turn" gives 180 and "1rad" about 57.3. As with
// times, only zero may go without a unit; none means no rotation.
bool ParseAngle(const Tokens& _tokens, float& _degrees) {
    float number = 0.0f;
    std::string_view unit;
    if (_tokens.size() != 1) return false;
    if (_tokens[0] == "none") {
        _degrees = 0.0f;
        return true;
    }
    if (!SplitNumber(_tokens[0], number, unit)) return false;
    if (unit == "deg") {
        _degrees = number;
    } else if (unit == "rad") {
        _degrees = number * (180.0f / std::numbers::pi_v<float>);
    } else if (unit == "turn") {
        _degrees = number * 360.0f;
    } else if (unit.empty() && number == 0.0f) {
        _degrees = 0.0f;
    } else {
        return false;
    }
    return true;
}

// One number scales both axes and two give x and y: "2" becomes (2, 2) and "2 0.5" becomes (2,
// 0.5). none is (1, 1), the scale that changes nothing, not zero.
bool ParseScale(const Tokens& _tokens, Vec2& _out) {
    if (_tokens.size() == 1 && _tokens[0] == "none") {
        _out = {1.0f, 1.0f};
        return true;
    }
    if (_tokens.empty() || _tokens.size() > 2) return false;
    float x = 0.0f;
    float y = 0.0f;
    if (!ParseNumberToken(_tokens[0], x)) return false;
    y = x;
    if (_tokens.size() == 2 && !ParseNumberToken(_tokens[1], y)) return false;
    _out = {x, y};
    return true;
}

bool ParseTranslate(const Tokens& _tokens, Translate& _out) {
    if (_tokens.size() == 1 && _tokens[0] == "none") {
        _out = {};
        return true;
    }
    if (_tokens.empty() || _tokens.size() > 2) return false;
    Translate value;
    // ParseLengthToken reads auto and none as Auto, which is no distance to move by, so it is
    // refused here; none is valid only as the whole value. With a single length, y keeps the
    // default of Translate.
    if (!ParseLengthToken(_tokens[0], value.x) || value.x.isAuto()) return false;
    if (_tokens.size() == 2 && (!ParseLengthToken(_tokens[1], value.y) || value.y.isAuto())) return false;
    _out = value;
    return true;
}

// Parses a comma-separated list with one token per item. A bad or empty item fails the whole list,
// so "1s," is an error, and _out is replaced only after the last item has parsed.
template <class T, class ParseItem> bool ParseList(const Tokens& _tokens, std::vector<T>& _out, ParseItem _parseItem) {
    std::vector<T> values;
    for (const Tokens& group : SplitCommas(_tokens)) {
        T value{};
        if (group.size() != 1 || !_parseItem(group[0], value)) return false;
        values.push_back(std::move(value));
    }
    _out = std::move(values);
    return true;
}

// Names are taken as written, with no check against the property table. Timing in
// StyleTransitions.cpp compares them with property names and with "all", so an unknown name simply
// matches nothing there.
bool ParseNames(const Tokens& _tokens, std::vector<std::string>& _out) {
    return ParseList(_tokens, _out, [](std::string_view _token, std::string& _name) {
        _name = std::string(_token);
        return true;
    });
}

// The lists of times and easings may be shorter than the list of names; Timing then wraps its
// index around their sizes.
bool ParseTimes(const Tokens& _tokens, std::vector<float>& _out) { return ParseList(_tokens, _out, ParseTimeToken); }

bool ParseEasings(const Tokens& _tokens, std::vector<Easing>& _out) {
    return ParseList(_tokens, _out, ParseEasingToken);
}

// --- the property table, from the one property list ---

struct Property {
    std::string_view name;
    // A plain function pointer is enough because the generated lambdas capture nothing.
    bool (*parse)(const Tokens&, StyleValues&);
};

// Expands one row of the property list into a table entry. The value is parsed into a local of the
// row's type and moved into the field only on success. Parse##parse joins the row's last column to
// the prefix, so Length there calls ParseLength.
#define BENTFOLD_UI_PROPERTY(Type, field, css, initial, inherited, parse)                                              \
    {css, [](const Tokens& _tokens, StyleValues& _values) {                                                            \
         Type value{};                                                                                                 \
         if (!Parse##parse(_tokens, value)) return false;                                                              \
         _values.field = std::move(value);                                                                             \
         return true;                                                                                                  \
     }},
// Holds one entry per row of the property list, in list order, so a property added there is
// recognised here as well, provided a parser for its last column exists.
const Property s_properties[] = {BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_PROPERTY)};
#undef BENTFOLD_UI_PROPERTY

// Shorthands with one to four values in the order top, right, bottom, left.
template <class T, bool (*ParseToken)(std::string_view, T&)>
bool ParseBox(const Tokens& _tokens, std::optional<T>& _top, std::optional<T>& _right, std::optional<T>& _bottom,
              std::optional<T>& _left) {
    if (_tokens.empty() || _tokens.size() > 4) return false;
    T values[4];
    for (std::size_t k = 0; k < _tokens.size(); ++k) {
        // No side is stored until all tokens have parsed, so one bad value leaves the four fields
        // as they were.
        if (!ParseToken(_tokens[k], values[k])) return false;
    }
    // The row is the number of values minus one, the column the side, the entry the value to use.
    // For "1px 2px" row 1 is {0, 1, 0, 1}: top and bottom get 1px, right and left 2px. With three
    // values the left side reuses the right one. No row refers to a value that was not given.
    static constexpr int s_sources[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    const int* source = s_sources[_tokens.size() - 1];
    _top = values[source[0]];
    _right = values[source[1]];
    _bottom = values[source[2]];
    _left = values[source[3]];
    return true;
}

// flex: none | auto | <grow> [<shrink>] [<basis>]; a lone grow value means a basis of 0%.
bool ParseFlex(const Tokens& _tokens, StyleValues& _values) {
    // These starting values stand in for the parts left out: "2" gives grow 2, shrink 1, basis 0%.
    // The two keywords override them: none gives 0, 0, auto and auto gives 1, 1, auto.
    float grow = 0.0f;
    float shrink = 1.0f;
    Length basis = Length::Percent(0.0f);
    if (_tokens.size() == 1 && _tokens[0] == "none") {
        shrink = 0.0f;
        basis = Length::Auto();
    } else if (_tokens.size() == 1 && _tokens[0] == "auto") {
        grow = 1.0f;
        basis = Length::Auto();
    } else {
        // The parts are read strictly by position: the second token has to be a number for shrink,
        // and a basis is read only as the third.
        if (_tokens.empty() || _tokens.size() > 3 || !ParseNumberToken(_tokens[0], grow)) return false;
        if (_tokens.size() >= 2 && !ParseNumberToken(_tokens[1], shrink)) return false;
        if (_tokens.size() == 3 && !ParseLengthToken(_tokens[2], basis)) return false;
    }
    _values.flexGrow = grow;
    _values.flexShrink = shrink;
    _values.flexBasis = basis;
    return true;
}

// _known separates two kinds of false: when true, the name is a shorthand with a bad value; when
// false, it is no shorthand and the caller goes on to the property table. It is set first so that
// each early return reports a known name.
bool ParseShorthand(std::string_view _name, const Tokens& _tokens, StyleValues& _values, bool& _known) {
    _known = true;
    StyleValues& v = _values;
    if (_name == "margin") {
        return ParseBox<Length, ParseLengthToken>(_tokens, v.marginTop, v.marginRight, v.marginBottom, v.marginLeft);
    }
    if (_name == "padding") {
        return ParseBox<Length, ParseLengthToken>(_tokens, v.paddingTop, v.paddingRight, v.paddingBottom,
                                                  v.paddingLeft);
    }
    if (_name == "border-width") {
        return ParseBox<float, ParseNumberToken>(_tokens, v.borderTopWidth, v.borderRightWidth, v.borderBottomWidth,
                                                 v.borderLeftWidth);
    }
    if (_name == "border-color") {
        return ParseBox<Color, ParseColorToken>(_tokens, v.borderTopColor, v.borderRightColor, v.borderBottomColor,
                                                v.borderLeftColor);
    }
    // The four slots are corners here, so two values pair the diagonals: "4px 8px" gives 4px to
    // top-left and bottom-right and 8px to the other two.
    if (_name == "border-radius") {
        // Corners in the order top-left, top-right, bottom-right, bottom-left.
        return ParseBox<Length, ParseLengthToken>(_tokens, v.borderTopLeftRadius, v.borderTopRightRadius,
                                                  v.borderBottomRightRadius, v.borderBottomLeftRadius);
    }
    if (_name == "flex") return ParseFlex(_tokens, v);
    _known = false;
    return false;
}

} // namespace

bool StylePropertyParser::Parse(std::string_view _name, std::string_view _value, StyleValues& _values,
                                std::string& _error) {
    const Tokens tokens = CssText::Words(_value);
    // Starting from the caller's values keeps the fields set by earlier declarations, while a
    // later declaration of the same field replaces the earlier one. All parsing writes to this
    // copy, so a failure part way through cannot reach _values.
    StyleValues parsed = _values;
    bool known = false;
    bool ok = ParseShorthand(_name, tokens, parsed, known);
    if (!known) {
        // Only names that are no shorthand get here; ok is still false and is decided by the
        // matching entry alone.
        for (const Property& property : s_properties) {
            if (property.name == _name) {
                known = true;
                ok = property.parse(tokens, parsed);
                break;
            }
        }
    }
    if (!known) {
        _error = "unknown property '" + std::string(_name) + "'";
        return false;
    }
    if (!ok) {
        _error = "bad value '" + std::string(_value) + "' for '" + std::string(_name) + "'";
        return false;
    }
    _values = std::move(parsed);
    return true;
}

} // namespace Platform::Ui
