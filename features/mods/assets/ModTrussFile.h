#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/assets/KvTruss.h"

namespace Bentfold::Mods {

// One of a mod's truss files, read in the game's truss format (KvTrussText)
// and checked (KvTrussCheck) before anything uploads it: a stranger's file may
// be huge, malformed, or index outside its own arrays.
class ModTrussFile {
public:
    // Far above a truss at the node cap (512 nodes, a few thousand links).
    static constexpr int64_t MaxBytes = 8ll * 1024 * 1024;

    struct Result {
        std::shared_ptr<KvTruss> truss;
        // Why there is no truss, as a sentence; empty with a truss.
        std::string problem;
    };

    static Result Read(const std::string& _path);
};

} // namespace Bentfold::Mods
