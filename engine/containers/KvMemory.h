#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Lattix {

// Native blocks for the core: 16-byte aligned, living until freed explicitly.
struct KvMemory {
    static constexpr std::size_t Alignment = 16;

    // A block of at least `_bytes` bytes, contents undefined. Never null for a
    // positive size (the process stops when the heap is exhausted).
    static void* Allocate(std::size_t _bytes);
    static void Free(void* _block);

    // A new zeroed record.
    template <typename T>
    static T* New() {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain values");
        void* block = Allocate(sizeof(T));
        Zero(block, sizeof(T));
        return static_cast<T*>(block);
    }

    // Frees a record made by New; the arrays inside it must be disposed first.
    template <typename T>
    static void Delete(T* _record) {
        if (_record) Free(_record);
    }

    static void Zero(void* _block, std::size_t _bytes);

    // Blocks allocated and not yet freed, process-wide: a leak shows as growth.
    static std::int64_t LiveBlocks();
};

} // namespace Lattix
