#pragma once

#include <cstdint>

#include "engine/records/KvRecordLife.h"

namespace Lattix {

// A motor's axis: the line through two truss nodes.
struct KvMotor {
    uint32_t ID;
    uint32_t axis0, axis1; // truss nodes on the axis
    uint32_t flags;        // bit 0: joined truss by its reference nodes; bit 1: the base truss likewise
    KvRecordLife life;

    void Init() { flags = 3; }
    void Dispose() {}
};

} // namespace Lattix
