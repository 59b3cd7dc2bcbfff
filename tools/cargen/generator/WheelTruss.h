#pragma once

#include <memory>

#include "runtime/assets/KvTruss.h"
#include "tools/cargen/generator/CarDescription.h"

// A wheel as a closed truss for the gas: a hub node at the middle of each
// side on the axle (x), a ring of tread nodes around each side, spokes from
// each hub to both rings, the tread braced across; faced as a drum (the tread
// band and two side fans). Node sets: "Axis" (the two hubs, outer first),
// "Snap_Inner" and "Snap_Outer" (one hub each), "Reference" (three tread nodes
// around the wheel).
class WheelTruss {
public:
    static std::shared_ptr<KvTruss> Build(const CarDescription& _car);
};
