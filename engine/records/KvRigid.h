#pragma once

#include <cstdint>

#include "engine/api/KvTypes.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Mat3.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// Mass properties of a rigid body, in its own frame.
struct KvRigid {
    uint32_t ID;
    uint32_t type;         // KvRigidType
    float mass;            // kg
    Platform::Vec3 com;    // centre of mass, body frame
    Platform::Mat3 inertia; // inertia tensor, body frame
    KvRecordLife life;

    void Init() {
        type = KvRigidReactions;
        mass = 0.0f;
        com = Platform::Vec3{0.0f, 0.0f, 0.0f};
        inertia = Platform::Mat3{};
    }
    void Dispose() {}
};

} // namespace Lattix
