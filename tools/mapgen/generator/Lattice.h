#pragma once

#include <memory>
#include <vector>

#include "platform/base/Vec3.h"
#include "runtime/assets/KvTruss.h"
#include "tools/cargen/generator/CarDescription.h"
#include "tools/mapgen/generator/Shape.h"

// A soft block for props: a lattice of nodes over a box, every cell braced
// corner to corner, its outside faced for collision and skinning.
struct Lattice {
    std::shared_ptr<KvTruss> truss;
    // The surface faces over the truss's nodes (for pictures).
    Shape surface;

    // _cells cells along each axis over a box of _size whose bottom centre is
    // _base; _extra nodes are added first and linked to every corner of the box
    // (a hanging prop's axis), named "Axis" when there are any.
    static Lattice Block(const std::string& _name, Platform::Vec3 _size, Platform::Vec3 _base, const int _cells[3],
                         float _mass, const CarDescription::Spring& _spring,
                         const std::vector<Platform::Vec3>& _extra = {}, float _extraMass = 0.0f);
};
