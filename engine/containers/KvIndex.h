#pragma once

#include <cstdint>

namespace Lattix {

// The one process-wide serial counter behind every handle. Never reset; touched
// only by the thread that calls the API (or the single contact-rebuild stage).
struct KvIndex {
    static uint32_t Next();
};

} // namespace Lattix
