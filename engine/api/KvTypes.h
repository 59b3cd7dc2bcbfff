#pragma once

#include <cstdint>

namespace Lattix {

// The type codes that cross the API as plain integers (KvShapeGetType,
// KvRigidSetType) and that the core's records keep.

// Shape type codes.
enum KvShapeType : uint32_t {
    KvShapeUnbound = 0,
    KvShapeTruss = 1,
    KvShapeMesh = 2,
    KvShapeTerrain = 3,
    KvShapeConvex = 4,
};

// How a rigid body takes part in the solvers.
enum KvRigidType : uint32_t {
    KvRigidReactions = 0,  // infinite mass: it only stores the reactions on it
    KvRigidFiniteMass = 1, // its mass and inertia enter the solvers
    KvRigidTwoWay = 2,     // coupled both ways: the solvers move it too
};

} // namespace Lattix
