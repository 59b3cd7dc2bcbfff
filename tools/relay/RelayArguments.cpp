/*
 * Walks the command line as option and value pairs, writing each good value straight into the
 * settings and stopping at the first error, so options before a bad one have already taken effect.
 */
#include "tools/relay/RelayArguments.h"

#include <charconv>

namespace Bentfold::Relay {

namespace {

bool ParseInt(const std::string& _text, int _min, int _max, int& _value) {
    int value = 0;
    const char* end = _text.data() + _text.size();
    const auto [last, error] = std::from_chars(_text.data(), end, value);
    // The whole text must be the number: "80x" stops short of the end, and "" and "+80" do not
    // parse. The caller's value changes only on success.
    if (error != std::errc() || last != end || value < _min || value > _max) return false;
    _value = value;
    return true;
}

} // namespace

bool RelayArguments::Parse(const std::vector<std::string>& _arguments, RelaySettings& _settings, std::string& _error) {
    _error.clear();
    for (std::size_t i = 0; i < _arguments.size(); ++i) {
        const std::string& option = _arguments[i];
        // Tested before a value is looked for, as help takes none; the error is still empty here,
        // which tells help from a mistake.
        if (option == "--help" || option == "-h") return false;
        if (i + 1 >= _arguments.size()) {
            _error = option == "--port" || option == "--bind" || option == "--capacity" ? option + " needs a value"
                                                                                        : "unknown option " + option;
            return false;
        }
        const std::string& value = _arguments[++i];
        if (option == "--port") {
            if (!ParseInt(value, 0, 65535, _settings.port)) _error = "--port takes 0..65535, not '" + value + "'";
        } else if (option == "--capacity") {
            if (!ParseInt(value, 1, 4000, _settings.capacity)) _error = "--capacity takes 1..4000, not '" + value + "'";
        } else if (option == "--bind") {
            _settings.bindHost = value;
        } else {
            _error = "unknown option " + option;
        }
        if (!_error.empty()) return false;
    }
    return true;
}

} // namespace Bentfold::Relay
