// Spawning and destroying skin instances: every instance holds its shared
// record for as long as it lives, so the record outlives an API destroy while
// in use.
#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvSkinInstance.h"
#include "engine/records/KvSkin.h"

namespace Lattix {

KvSkinInstance* KvSkinInstance::Spawn(KvSkin* _skin, KvWorld* _world, uint32_t _objectID) {
    KvSkinInstance* instance = KvMemory::New<KvSkinInstance>();
    instance->skin = _skin;
    instance->world = _world;
    instance->objectID = _objectID;
    KvRecordRetain(_skin);
    return instance;
}

void KvSkinInstance::Destroy(KvSkinInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->skins, _instance->skin);
    KvMemory::Delete(_instance);
}

} // namespace Lattix
