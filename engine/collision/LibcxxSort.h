#pragma once

#include <cstdint>

#include "engine/collision/KvEpa.h"

namespace Lattix {

// The polytope's face queue sort: the classic libc++ std::sort (quicksort with a median
// pivot, an equal-keys partition, insertion sort below 31 elements and an early out for
// nearly sorted parts, no depth limit), step for step, over face indices in descending d.
// Equal keys keep whatever order this exact procedure leaves, and the expansion takes the
// first face, so no other sort may stand in for it.
class LibcxxSort {
public:
    using Face = KvEpa::Face;

    static void Sort(uint32_t* _first, uint32_t* _last, const Face* _f);

    // Sort three, four or five elements in place; each returns the number of swaps.
    static uint32_t Sort3(uint32_t* _x, uint32_t* _y, uint32_t* _z, const Face* _f);
    static uint32_t Sort4(uint32_t* _x1, uint32_t* _x2, uint32_t* _x3, uint32_t* _x4, const Face* _f);
    static uint32_t Sort5(uint32_t* _x1, uint32_t* _x2, uint32_t* _x3, uint32_t* _x4, uint32_t* _x5, const Face* _f);

    static void InsertionSort3(uint32_t* _first, uint32_t* _last, const Face* _f);

    // Insertion sort that gives up after the eighth element it had to move: true when the
    // range came out sorted.
    static bool InsertionSortIncomplete(uint32_t* _first, uint32_t* _last, const Face* _f);

    // Face `_a` sorts before face `_b`: it is nearer the surface (greater d).
    static bool Comp(const Face* _f, uint32_t _a, uint32_t _b) { return _f[_a].d > _f[_b].d; }

    static void Swap(uint32_t& _a, uint32_t& _b) {
        const uint32_t t = _a;
        _a = _b;
        _b = t;
    }

private:
    // Swaps `*_chain[_k]` towards the front while it sorts before its predecessor; returns
    // the number of swaps.
    static uint32_t SwapTowardsFront(uint32_t* const* _chain, uint32_t _k, const Face* _f);

    // Moves `*_i`, which sorts before `*(_i - 1)`, back into the sorted [_first, _i).
    static void Insert(uint32_t* _first, uint32_t* _i, const Face* _f);

    // Sorts ranges of up to five elements; false (nothing done) for longer ones.
    static bool SortUpToFive(uint32_t* _first, uint32_t* _last, const Face* _f);
};

} // namespace Lattix
