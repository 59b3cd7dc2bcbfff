#include "engine/collision/LibcxxSort.h"

#include <cstddef>

namespace Lattix {

namespace {

// Ranges up to this length go to insertion sort (the value libc++ uses for trivially
// copyable elements).
constexpr std::ptrdiff_t InsertionLimit = 30;

// After this many moved elements the incomplete insertion sort gives up.
constexpr uint32_t IncompleteLimit = 8;

} // namespace

uint32_t LibcxxSort::Sort3(uint32_t* _x, uint32_t* _y, uint32_t* _z, const Face* _f) {
    if (!Comp(_f, *_y, *_x)) {
        if (!Comp(_f, *_z, *_y)) return 0;
        Swap(*_y, *_z);
        if (Comp(_f, *_y, *_x)) {
            Swap(*_x, *_y);
            return 2;
        }
        return 1;
    }
    if (Comp(_f, *_z, *_y)) {
        Swap(*_x, *_z);
        return 1;
    }
    Swap(*_x, *_y);
    if (Comp(_f, *_z, *_y)) {
        Swap(*_y, *_z);
        return 2;
    }
    return 1;
}

uint32_t LibcxxSort::Sort4(uint32_t* _x1, uint32_t* _x2, uint32_t* _x3, uint32_t* _x4, const Face* _f) {
    uint32_t* const chain[4] = {_x1, _x2, _x3, _x4};
    return Sort3(_x1, _x2, _x3, _f) + SwapTowardsFront(chain, 3, _f);
}

uint32_t LibcxxSort::Sort5(uint32_t* _x1, uint32_t* _x2, uint32_t* _x3, uint32_t* _x4, uint32_t* _x5, const Face* _f) {
    uint32_t* const chain[5] = {_x1, _x2, _x3, _x4, _x5};
    return Sort4(_x1, _x2, _x3, _x4, _f) + SwapTowardsFront(chain, 4, _f);
}

void LibcxxSort::InsertionSort3(uint32_t* _first, uint32_t* _last, const Face* _f) {
    Sort3(_first, _first + 1, _first + 2, _f);
    for (uint32_t* i = _first + 3; i != _last; ++i) {
        if (Comp(_f, *i, *(i - 1))) Insert(_first, i, _f);
    }
}

bool LibcxxSort::InsertionSortIncomplete(uint32_t* _first, uint32_t* _last, const Face* _f) {
    if (SortUpToFive(_first, _last, _f)) return true;
    Sort3(_first, _first + 1, _first + 2, _f);
    uint32_t moved = 0;
    for (uint32_t* i = _first + 3; i != _last; ++i) {
        if (Comp(_f, *i, *(i - 1))) {
            Insert(_first, i, _f);
            if (++moved == IncompleteLimit) return i + 1 == _last;
        }
    }
    return true;
}

uint32_t LibcxxSort::SwapTowardsFront(uint32_t* const* _chain, uint32_t _k, const Face* _f) {
    uint32_t swaps = 0;
    for (uint32_t i = _k; i > 0 && Comp(_f, *_chain[i], *_chain[i - 1]); --i) {
        Swap(*_chain[i], *_chain[i - 1]);
        ++swaps;
    }
    return swaps;
}

void LibcxxSort::Insert(uint32_t* _first, uint32_t* _i, const Face* _f) {
    const uint32_t value = *_i;
    uint32_t* j = _i;
    uint32_t* k = _i - 1;
    do {
        *j = *k;
        j = k;
    } while (j != _first && Comp(_f, value, *--k));
    *j = value;
}

bool LibcxxSort::SortUpToFive(uint32_t* _first, uint32_t* _last, const Face* _f) {
    switch (_last - _first) {
    case 0:
    case 1:
        return true;
    case 2:
        if (Comp(_f, *(_last - 1), *_first)) Swap(*_first, *(_last - 1));
        return true;
    case 3:
        Sort3(_first, _first + 1, _last - 1, _f);
        return true;
    case 4:
        Sort4(_first, _first + 1, _first + 2, _last - 1, _f);
        return true;
    case 5:
        Sort5(_first, _first + 1, _first + 2, _first + 3, _last - 1, _f);
        return true;
    default:
        return false;
    }
}

void LibcxxSort::Sort(uint32_t* _first, uint32_t* _last, const Face* _f) {
    uint32_t* first = _first;
    uint32_t* last = _last;
    while (true) {
    restart:
        if (SortUpToFive(first, last, _f)) return;
        const std::ptrdiff_t len = last - first;
        if (len <= InsertionLimit) {
            InsertionSort3(first, last, _f);
            return;
        }

        // The pivot: median of three, or of five for long ranges.
        uint32_t* m = first + len / 2;
        uint32_t* const lm1 = last - 1;
        uint32_t swaps;
        if (len >= 1000) {
            const std::ptrdiff_t delta = len / 4;
            swaps = Sort5(first, first + delta, m, m + delta, lm1, _f);
        } else {
            swaps = Sort3(first, m, lm1, _f);
        }

        // Partition [first, i) before *m and [i, last) not before it. *m does not sort
        // after *lm1, so the upward search is guarded; the downward one needs a guard first.
        uint32_t* i = first;
        uint32_t* j = lm1;
        if (!Comp(_f, *i, *m)) {
            // *first is equivalent to the pivot: look downwards for an element before it.
            while (true) {
                if (i == --j) {
                    // Nothing sorts before the pivot: split into the elements equivalent to
                    // *first and those after it, and sort only the second part.
                    ++i;
                    j = last;
                    if (!Comp(_f, *first, *--j)) {
                        while (true) {
                            if (i == j) return; // all equivalent
                            if (Comp(_f, *first, *i)) {
                                Swap(*i, *j);
                                ++swaps;
                                ++i;
                                break;
                            }
                            ++i;
                        }
                    }
                    if (i == j) return;
                    while (true) {
                        while (!Comp(_f, *first, *i)) ++i;
                        while (Comp(_f, *first, *--j)) {
                        }
                        if (i >= j) break;
                        Swap(*i, *j);
                        ++swaps;
                        ++i;
                    }
                    first = i;
                    goto restart;
                }
                if (Comp(_f, *j, *m)) {
                    Swap(*i, *j);
                    ++swaps;
                    break;
                }
            }
        }
        ++i;
        if (i < j) {
            while (true) {
                while (Comp(_f, *i, *m)) ++i;
                while (!Comp(_f, *--j, *m)) {
                }
                if (i > j) break;
                Swap(*i, *j);
                ++swaps;
                if (m == i) m = j; // the pivot moved: follow it
                ++i;
            }
        }
        if (i != m && Comp(_f, *m, *i)) {
            Swap(*i, *m);
            ++swaps;
        }

        // A partition without swaps suggests nearly sorted input: try insertion on both sides.
        if (swaps == 0) {
            const bool leftSorted = InsertionSortIncomplete(first, i, _f);
            if (InsertionSortIncomplete(i + 1, last, _f)) {
                if (leftSorted) return;
                last = i;
                continue;
            }
            if (leftSorted) {
                first = i + 1;
                continue;
            }
        }

        // Recurse into the smaller part, loop on the larger.
        if (i - first < last - i) {
            Sort(first, i, _f);
            first = i + 1;
        } else {
            Sort(i + 1, last, _f);
            last = i;
        }
    }
}

} // namespace Lattix
