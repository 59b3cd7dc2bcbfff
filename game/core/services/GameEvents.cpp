#include "game/core/services/GameEvents.h"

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

std::string Escaped(const std::string& _text) {
    std::string out;
    for (char c : _text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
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
    const size_t pairs = _pairs.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const Platform::FormatArg& key = items[2 * i];
        const Platform::FormatArg& value = items[2 * i + 1];
        if (i > 0) json += ",";
        json += "\"" + Platform::TextFormat::FormatValue(key, "") + "\":";
        if (value.kind == Kind::Text) {
            json += "\"" + Escaped(value.text) + "\"";
        } else if (value.kind == Kind::Single) {
            json += Platform::TextFormat::FormatValue(value, "0.##");
        } else {
            json += Platform::TextFormat::FormatValue(value, "");
        }
    }
    return json + "}";
}

} // namespace Bentfold
