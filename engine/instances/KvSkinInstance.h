#pragma once

#include <cstdint>

namespace Lattix {

struct KvSkin;
struct KvWorld;

// Bone frames and skinned output of one object's skin; the blend comes with
// skinning.
struct KvSkinInstance {
    KvWorld* world; // owning world, not owned
    KvSkin* skin;   // shared record, not owned
    uint32_t objectID;

    static KvSkinInstance* Spawn(KvSkin* _skin, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvSkinInstance* _instance);
};

} // namespace Lattix
