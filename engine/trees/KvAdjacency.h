#pragma once

#include <cstdint>

namespace Lattix {

// A symmetric N x N bit matrix (diagonal included) kept as its upper triangle.
// Callers mask the layers into 0..N-1 first.
template <uint32_t N>
struct KvAdjacency {
    static constexpr uint32_t Bits = N * (N + 1) / 2;
    static constexpr uint32_t Words = (Bits + 31) / 32;

    uint32_t packs[Words];

    static uint32_t Index(uint32_t _i, uint32_t _j) {
        uint32_t lo = _i < _j ? _i : _j;
        uint32_t hi = _i < _j ? _j : _i;
        return hi + lo * N - (lo + lo * lo) / 2;
    }

    void Set(uint32_t _i, uint32_t _j, bool _yes) {
        uint32_t bit = Index(_i, _j);
        uint32_t mask = 1u << (bit % 32);
        if (_yes) {
            packs[bit / 32] |= mask;
        } else {
            packs[bit / 32] &= ~mask;
        }
    }

    bool Check(uint32_t _i, uint32_t _j) const {
        uint32_t bit = Index(_i, _j);
        return (packs[bit / 32] >> (bit % 32)) & 1u;
    }
};

using KvAdjacency8 = KvAdjacency<8>;   // group layers
using KvAdjacency32 = KvAdjacency<32>; // world layers

static_assert(sizeof(KvAdjacency8) == 2 * 4);
static_assert(sizeof(KvAdjacency32) == 17 * 4);

} // namespace Lattix
