#pragma once

#include <cstdint>

namespace Lattix {

struct KvShape;
struct KvWorld;

// The per-world collision state of one object's shape. Points, triangle tree
// and the object box come with the shape dynamics; until then the object keeps
// the point box it was created with.
struct KvShapeInstance {
    KvShape* shape; // shared record, not owned
    KvWorld* world; // owning world, not owned
    uint32_t objectID;

    static KvShapeInstance* Spawn(KvShape* _shape, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvShapeInstance* _instance);
};

} // namespace Lattix
