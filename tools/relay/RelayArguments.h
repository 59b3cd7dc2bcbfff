#pragma once

#include <string>
#include <vector>

#include "tools/relay/RelaySettings.h"

namespace Bentfold::Relay {

// The relay program's command line: --port N, --bind ADDRESS, --capacity N, --help.
class RelayArguments {
public:
    static constexpr const char* Usage = "usage: bentfold-relay [--port N] [--bind ADDRESS] [--capacity N]\n"
                                         "  --port N         UDP port to listen on (default 9060; 0 takes a free one)\n"
                                         "  --bind ADDRESS   address to listen on (default 0.0.0.0, every interface)\n"
                                         "  --capacity N     players connected at once (default 256, at most 4000)\n";

    // Fills _settings; false with _error set for an unknown option or a bad value, and false
    // with an empty _error for --help.
    static bool Parse(const std::vector<std::string>& _arguments, RelaySettings& _settings, std::string& _error);
};

} // namespace Bentfold::Relay
