#pragma once

#include <cstdint>

#include "engine/records/KvRecordLife.h"
#include "platform/base/Mat3.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// Mass properties of a rigid body, in its own frame.
struct KvRigid {
    uint32_t ID;
    uint32_t type;         // 0 reactions only, 1 finite mass to the solvers, 2 coupled both ways
    float mass;            // kg
    Platform::Vec3 com;    // centre of mass, body frame
    Platform::Mat3 inertia; // inertia tensor, body frame
    KvRecordLife life;

    void Init() {
        type = 0;
        mass = 0.0f;
        com = Platform::Vec3{0.0f, 0.0f, 0.0f};
        inertia = Platform::Mat3{};
    }
    void Dispose() {}
};

} // namespace Lattix
