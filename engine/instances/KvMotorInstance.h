#pragma once

#include <cstdint>

namespace Lattix {

struct KvMotor;
struct KvWorld;

// One motor between an object's soft body and a base object; the drive comes
// with the motor dynamics.
struct KvMotorInstance {
    KvMotor* motor; // shared record, not owned
    KvWorld* world; // owning world, not owned
    uint32_t objectID;
    uint32_t baseID;

    static KvMotorInstance* Spawn(KvMotor* _motor, KvWorld* _world, uint32_t _objectID, uint32_t _baseID);
    static void Destroy(KvMotorInstance* _instance);
};

} // namespace Lattix
