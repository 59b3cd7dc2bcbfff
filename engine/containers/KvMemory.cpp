#include "engine/containers/KvMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattix {

void* KvMemory::Allocate(std::size_t _bytes) {
    // aligned_alloc wants a multiple of the alignment; a zero-sized request still
    // gets a distinct block so a created array always has a pointer.
    std::size_t rounded = (_bytes + Alignment - 1) / Alignment * Alignment;
    if (rounded == 0) rounded = Alignment;
    void* block = std::aligned_alloc(Alignment, rounded);
    if (!block) {
        // The core has no way to report this to a caller mid-step; stopping is
        // safer than handing out a null block that later writes would corrupt.
        std::fputs("[Lattix] out of native memory\n", stderr);
        std::abort();
    }
    return block;
}

void KvMemory::Free(void* _block) { std::free(_block); }

void KvMemory::Zero(void* _block, std::size_t _bytes) {
    if (_bytes) std::memset(_block, 0, _bytes);
}

} // namespace Lattix
