#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace Platform {

struct Json {
    // A float as the double of its shortest decimal, so 0.8f is written 0.8.
    static double ShortestDouble(float _value) {
        char buffer[32];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, _value);
        *r.ptr = '\0';
        return std::strtod(buffer, nullptr);
    }

    // The text form of a field. A number without a finite form would be written
    // as null, which no reader takes back, so it is written as the field's
    // default (from _default, called only then), or 0 when that is not finite either.
    template <typename T, typename Default>
    static auto Value(const T& _value, Default&& _default) {
        if constexpr (std::is_floating_point_v<T>) {
            T value = _value;
            if (!std::isfinite(value)) value = _default();
            if (!std::isfinite(value)) value = 0;
            if constexpr (std::is_same_v<T, float>) {
                return ShortestDouble(value);
            } else {
                return value;
            }
        } else {
            return _value;
        }
    }

    // The one checked way from a JSON number to an integer: whole numbers within
    // T's range, and finite floating-point numbers whose whole part is (cut to
    // it). Nothing for any other value.
    template <std::integral T, typename BasicJson>
    static std::optional<T> Integer(const BasicJson& _json) {
        if (_json.is_number_unsigned()) {
            const auto number = _json.template get<uint64_t>();
            if (!std::in_range<T>(number)) return std::nullopt;
            return T(number);
        }
        if (_json.is_number_integer()) {
            const auto number = _json.template get<int64_t>();
            if (!std::in_range<T>(number)) return std::nullopt;
            return T(number);
        }
        if (_json.is_number_float()) {
            const double whole = std::trunc(_json.template get<double>());
            // Both bounds are powers of two, so exact as doubles: [min, max + 1).
            const double low = double(std::numeric_limits<T>::min());
            const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
            if (!(whole >= low && whole < high)) return std::nullopt;
            return T(whole);
        }
        return std::nullopt;
    }

    // A JSON number as a T, when it is finite and within T's range (or rounds to
    // T's largest value: the shortest decimal of the largest float, as Value
    // writes it, reads as a double just above it).
    template <std::floating_point T, typename BasicJson>
    static std::optional<T> Floating(const BasicJson& _json) {
        if (!_json.is_number()) return std::nullopt;
        const double number = _json.template get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        const double largest = double(std::numeric_limits<T>::max());
        if (std::fabs(number) > largest) {
            const double halfStep =
                std::ldexp(1.0, std::numeric_limits<T>::max_exponent - std::numeric_limits<T>::digits - 1);
            if (std::fabs(number) >= largest + halfStep) return std::nullopt;
            return T(std::copysign(largest, number));
        }
        return T(number);
    }

    // Reads one field of a record. Null, and a number the field cannot hold,
    // keep the field's current value and are noted (see Read); a value of the
    // wrong kind throws nlohmann's type error, failing the whole record.
    template <typename T, typename BasicJson>
    static void Field(const BasicJson& _json, const char* _name, T& _value) {
        FieldScope scope(_name);
        if (_json.is_null()) return scope.Unusable();
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (_json.is_number()) {
                std::optional<T> number;
                if constexpr (std::is_floating_point_v<T>) {
                    number = Floating<T>(_json);
                } else {
                    number = Integer<T>(_json);
                }
                if (number) {
                    _value = *number;
                } else {
                    scope.Unusable();
                }
                return;
            }
        }
        _json.get_to(_value);
    }

    // Compact text with keys in declaration order.
    template <typename T>
    static std::string Write(const T& _record) {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        to_json(json, _record);
        return json.dump();
    }

    // The record from `_text`; missing keys keep their defaults, unknown keys are
    // ignored. Text that is not a JSON object, or a field of the wrong type,
    // gives nothing and a warning naming `_source`. Fields holding null or a
    // number out of their range keep their defaults, with one warning naming
    // `_source` and the fields.
    template <typename T>
    static std::optional<T> Read(std::string_view _text, std::string_view _source) {
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(_text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            Log::Warning(std::string("[Json] ") + std::string(_source) + " is not a JSON object");
            return std::nullopt;
        }
        Notes notes;
        try {
            T record{};
            from_json(json, record);
            if (!notes.unusable.empty()) {
                Log::Warning(std::string("[Json] ") + std::string(_source) + ": no usable value for " + notes.unusable +
                             "; the defaults are kept");
            }
            return record;
        } catch (const nlohmann::json::exception& _error) {
            Log::Warning(std::string("[Json] ") + std::string(_source) + ": " + _error.what());
            return std::nullopt;
        }
    }

private:
    // The fields without a usable value that one Read met, gathered for its one warning.
    struct Notes {
        Notes() : previous(s_notes) { s_notes = this; }
        ~Notes() { s_notes = previous; }
        Notes(const Notes&) = delete;
        Notes& operator=(const Notes&) = delete;
        Notes* previous;
        // The dotted path of the field being read.
        std::vector<const char*> path;
        // "settings.renderScale, stats.sessions".
        std::string unusable;
    };

    // The field being read, as part of the path of the fields inside it.
    class FieldScope {
    public:
        explicit FieldScope(const char* _name) : m_notes(s_notes), m_name(_name) {
            if (m_notes) m_notes->path.push_back(_name);
        }
        ~FieldScope() {
            if (m_notes) m_notes->path.pop_back();
        }
        FieldScope(const FieldScope&) = delete;
        FieldScope& operator=(const FieldScope&) = delete;

        void Unusable() const {
            if (!m_notes) {
                // Read outside Read (a record nested in another file's settings): said at once.
                Log::Warning(std::string("[Json] no usable value for ") + m_name + "; the default is kept");
                return;
            }
            std::string& list = m_notes->unusable;
            if (!list.empty()) list += ", ";
            for (size_t i = 0; i < m_notes->path.size(); ++i) {
                if (i > 0) list += '.';
                list += m_notes->path[i];
            }
        }

    private:
        Notes* m_notes;
        const char* m_name;
    };

    static inline thread_local Notes* s_notes = nullptr;
};

} // namespace Platform

#define BENTFOLD_JSON_TO(field)                                                                                        \
    _json[#field] =                                                                                                    \
        ::Platform::Json::Value(_record.field, [] { return std::remove_cvref_t<decltype(_record)>{}.field; });
#define BENTFOLD_JSON_FROM(field)                                                                                      \
    if (auto it = _json.find(#field); it != _json.end()) ::Platform::Json::Field(*it, #field, _record.field);

// Declares a record's JSON form: its fields by name, in declaration order,
// missing keys keeping the record's current values. Works for both json and
// ordered_json, and for records nested in records and arrays.
#define BENTFOLD_JSON_RECORD(Type, ...)                                                                                \
    template <typename BasicJson>                                                                                      \
        requires nlohmann::detail::is_basic_json<BasicJson>::value                                                     \
    inline void to_json(BasicJson& _json, const Type& _record) {                                                      \
        _json = BasicJson::object();                                                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(BENTFOLD_JSON_TO, __VA_ARGS__))                                       \
    }                                                                                                                  \
    template <typename BasicJson>                                                                                      \
        requires nlohmann::detail::is_basic_json<BasicJson>::value                                                     \
    inline void from_json(const BasicJson& _json, Type& _record) {                                                    \
        if (!_json.is_object()) throw BasicJson::type_error::create(302, "expected an object for " #Type, &_json);    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(BENTFOLD_JSON_FROM, __VA_ARGS__))                                     \
    }
