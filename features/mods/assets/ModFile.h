#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Bentfold::Mods {

// Reads one file of a mod whole, never more than a cap: a file that grows
// while it is read is refused like one that was too large to begin with.
class ModFile {
public:
    struct Result {
        std::optional<std::string> bytes;
        // "the file is missing", "the file is larger than N bytes" or "the file is not readable".
        std::string problem;
    };

    static Result Read(const std::string& _path, int64_t _maxBytes);
};

} // namespace Bentfold::Mods
