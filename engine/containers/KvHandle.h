#pragma once

#include <cstdint>

namespace Lattix {

// (serial << 16) | slot; all ones means none. Compared only for equality.
constexpr uint32_t KvNone = 0xFFFFFFFFu;

constexpr uint32_t KvHandleSlot(uint32_t _handle) { return _handle & 0xFFFFu; }

} // namespace Lattix
