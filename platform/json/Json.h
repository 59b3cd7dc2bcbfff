#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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

    template <typename T>
    static auto Value(const T& _value) {
        if constexpr (std::is_same_v<T, float>) {
            return ShortestDouble(_value);
        } else {
            return _value;
        }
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
    // gives nothing and a warning naming `_source`.
    template <typename T>
    static std::optional<T> Read(std::string_view _text, std::string_view _source) {
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(_text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            Log::Warning(std::string("[Json] ") + std::string(_source) + " is not a JSON object");
            return std::nullopt;
        }
        try {
            T record{};
            from_json(json, record);
            return record;
        } catch (const nlohmann::json::exception& _error) {
            Log::Warning(std::string("[Json] ") + std::string(_source) + ": " + _error.what());
            return std::nullopt;
        }
    }
};

} // namespace Platform

#define BENTFOLD_JSON_TO(field) _json[#field] = ::Platform::Json::Value(_record.field);
#define BENTFOLD_JSON_FROM(field)                                                                                      \
    if (auto it = _json.find(#field); it != _json.end()) it->get_to(_record.field);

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
