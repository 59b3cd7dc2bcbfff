#pragma once

#include <memory>

#include "runtime/assets/KvTruss.h"
#include "tools/cargen/generator/CarDescription.h"

// The body of a car as a truss: a lattice of hexahedral cells over the car's
// outline (stations along its length follow the side profile, the columns
// across draw in above the belt line), every two corners of a cell linked, the
// outer sides faced and enveloped for the skin. Each wheel hangs on two mount
// nodes ("FL_Inner", "FL_Outer", ...) tied into the lattice; at a front wheel
// the outer mount turns about the inner one, held by an arm across, a link to
// a node above and the two steering links ("Steer_R0" ahead, "Steer_R1"
// behind; "Steer_L0", "Steer_L1" on the left), each the base of a right
// isosceles triangle whose arms are as long as the mounts are apart.
class BodyTruss {
public:
    static std::shared_ptr<KvTruss> Build(const CarDescription& _car);
};
