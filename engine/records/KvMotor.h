#pragma once

#include <cstdint>

#include "engine/records/KvRecordLife.h"

namespace Lattix {

// A motor's axis: the line through two truss nodes.
struct KvMotor {
    // Bits of `flags`: which side's truss turns by its reference nodes.
    static constexpr uint32_t ByReferenceA = 1u; // the joined truss
    static constexpr uint32_t ByReferenceB = 2u; // the base truss

    uint32_t ID;
    uint32_t axis0, axis1; // truss nodes on the axis
    uint32_t flags;        // ByReferenceA, ByReferenceB
    KvRecordLife life;

    void Init() { flags = ByReferenceA | ByReferenceB; }
    void Dispose() {}
};

} // namespace Lattix
