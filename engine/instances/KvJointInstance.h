#pragma once

#include <cstdint>

namespace Lattix {

struct KvJoint;
struct KvWorld;

// One joint between an object's soft body and a base object; the snap solve
// comes with the joint dynamics.
struct KvJointInstance {
    KvJoint* joint; // shared record, not owned
    KvWorld* world; // owning world, not owned
    uint32_t objectID;
    uint32_t baseID;

    static KvJointInstance* Spawn(KvJoint* _joint, KvWorld* _world, uint32_t _objectID, uint32_t _baseID);
    static void Destroy(KvJointInstance* _instance);
};

} // namespace Lattix
