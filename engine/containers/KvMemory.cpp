#include "engine/containers/KvMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattix {

namespace {
// Worker threads allocate too (the gas model's scratch), hence atomic.
std::atomic<std::int64_t> s_liveBlocks{0};
} // namespace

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
    s_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void KvMemory::Free(void* _block) {
    if (!_block) return;
    s_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(_block);
}

std::int64_t KvMemory::LiveBlocks() { return s_liveBlocks.load(std::memory_order_relaxed); }

void KvMemory::Zero(void* _block, std::size_t _bytes) {
    if (_bytes) std::memset(_block, 0, _bytes);
}

} // namespace Lattix
