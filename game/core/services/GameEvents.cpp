/*
 * Holds the program-wide events that the header's wrappers raise, and builds the JSON text that
 * can go out with a tracked event. Params walks its list two items at a time, key then value, and
 * picks the form of each value by its kind. Keys and text values both pass through Escaped, so
 * neither can break out of its quotes.
 */
#include "game/core/services/GameEvents.h"

#include <cmath>

namespace Bentfold {

Platform::Event<float, float, float> GameEvents::runProgress;
Platform::Event<float, float, float, float> GameEvents::runFinished;
Platform::Event<const std::string&> GameEvents::vehiclePurchased;
Platform::Event<const std::string&> GameEvents::vehiclePainted;
Platform::Event<const std::string&> GameEvents::vehicleTuned;
Platform::Event<const std::string&, const std::string&, int32_t> GameEvents::scenarioCompleted;
Platform::Event<int64_t> GameEvents::coinsEarned;
Platform::Event<const std::string&, const std::string&> GameEvents::tracked;

namespace {

// Backslash and quote as before, and every control character too, so the text
// is always valid JSON.
std::string Escaped(const std::string& _text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (char c : _text) {
        // Where char is signed, a UTF-8 byte of 0x80 or more would be negative and pass for a
        // control character below; as unsigned it is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\u00";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string GameEvents::Params(std::initializer_list<Platform::FormatArg> _pairs) {
    using Kind = Platform::FormatArg::Kind;
    std::string json = "{";
    const Platform::FormatArg* items = _pairs.begin();
    // Integer division drops a key without a value: five items make two pairs, and items[2 * i +
    // 1] stays in range.
    const size_t pairs = _pairs.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const Platform::FormatArg& key = items[2 * i];
        const Platform::FormatArg& value = items[2 * i + 1];
        if (i > 0) json += ",";
        json += "\"" + Escaped(Platform::TextFormat::FormatValue(key, "")) + "\":";
        if (value.kind == Kind::Text) {
            json += "\"" + Escaped(value.text) + "\"";
        } else if (value.kind != Kind::Integer && !std::isfinite(value.number)) {
            json += "null"; // JSON has no infinities or NaN
        } else if (value.kind == Kind::Single) {
            json += Platform::TextFormat::FormatValue(value, "0.##");
        } else {
            json += Platform::TextFormat::FormatValue(value, "");
        }
    }
    return json + "}";
}

} // namespace Bentfold
