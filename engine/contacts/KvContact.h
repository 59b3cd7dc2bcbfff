#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "platform/base/Vec3.h"

namespace Lattix {

struct KvWorld;

// One overlapping object pair in a substep: its links in both objects' contact
// lists, the summary collision reports read, and the stream of point records.
struct KvContact {
    KvWorld* world;
    uint32_t objectA;         // the soft-body side
    uint32_t objectB;
    uint32_t prevA, nextA;    // neighbours in A's contact list, KvNone at the ends
    uint32_t prevB, nextB;    // neighbours in B's contact list
    Platform::Vec3 position;  // average position of the points that pushed (world)
    Platform::Vec3 normal;    // unit average normal, from B towards A
    Platform::Vec3 impulse;   // impulse those points applied to A in the last pass
    Platform::Vec3 velocity;  // average velocity of A's points relative to B's
    float distance;           // smallest separation of the points that pushed
    KvArray<uint8_t> data;    // point-record stream

    // Holds no contact point.
    bool Empty() const { return data.Length == 0; }
};

} // namespace Lattix
