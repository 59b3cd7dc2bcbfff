/*
 * Hands out serials from 1 upwards, wrapping to 0 after 2^32 - 1.
 */
#include "engine/containers/KvIndex.h"

namespace Lattix {

namespace {
uint32_t s_counter = 0;
}

uint32_t KvIndex::Next() {
    s_counter = s_counter + 1u;
    return s_counter;
}

} // namespace Lattix
