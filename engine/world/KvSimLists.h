#pragma once

#include <cstdint>

#include "engine/world/KvWorld.h"

namespace Lattix {

// Per-substep lists over the active objects, in active-list order.
struct KvSimLists {
    // The soft body of every active object that has one; returns the count.
    static int32_t ActiveTrusses(KvWorld* _world, KvArray<KvTrussRef>& _out);
    enum class Which : uint8_t { All, Soft, NotSoft }; // objects with a soft body, or without
    // An item per active object with a soft body or a shape, of those `_which`
    // picks; `_nodes` sums the items' node counts. Returns the count.
    static int32_t ActiveIntegrateItems(KvWorld* _world, KvArray<KvIntegrateItem>& _out, int32_t& _nodes,
                                        Which _which = Which::All);
};

} // namespace Lattix
