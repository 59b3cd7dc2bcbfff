#pragma once

#include <cstdint>

#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"

namespace Lattix {

struct KvTruss;
struct KvWorld;

// The moving state of one object's soft body. Only the part the world record
// and the handle API read is here so far; the dynamics fill in the rest.
struct KvTrussInstance {
    KvTruss* truss;  // shared record, not owned
    KvWorld* world;  // owning world, not owned
    uint32_t objectID;
    float currTime;  // seconds spent below the sleep speed
    Platform::Vec3 linear;  // centre-of-mass velocity after the last integration
    Platform::Vec3 angular; // angular velocity after the last integration
    Platform::Mat4 interpolated; // object transform for rendering
    uint32_t renderStamp;        // snapshot this instance was last copied into
    Platform::Mat4 renderInterpolated;
    Platform::Vec3 renderLinear, renderAngular;

    static KvTrussInstance* Spawn(KvTruss* _truss, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvTrussInstance* _instance);
};

} // namespace Lattix
