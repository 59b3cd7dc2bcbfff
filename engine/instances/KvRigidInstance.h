#pragma once

#include <cstdint>

#include "platform/base/Mat4.h"

namespace Lattix {

struct KvRigid;
struct KvWorld;

// The moving state of one object's rigid body. Only the part the world record
// and the handle API read is here so far; the dynamics fill in the rest.
struct KvRigidInstance {
    KvRigid* rigid; // shared record, not owned
    KvWorld* world; // owning world, not owned
    uint32_t objectID;
    float currTime; // seconds spent at rest
    Platform::Mat4 interpolated;
    Platform::Mat4 renderInterpolated;

    static KvRigidInstance* Spawn(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvRigidInstance* _instance);
};

} // namespace Lattix
