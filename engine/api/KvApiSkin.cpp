// Skinning through the handle API: deriving a skin's binding and reading an
// object's skinned vertices.
#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/records/KvSkin.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

// The truss and mesh IDs go to the skin as given, with no lookup here, so KvOk says only that the
// skin itself was found. Any nonzero `_build` counts as true.
int32_t KvSkinSetup(int32_t _skinID, int32_t _trussID, int32_t _meshID, int32_t _build) {
    KvSkin* skin = FindRecord(KvGlobals::Get()->skins, _skinID);
    if (!skin) return KvNoSkin;
    skin->Setup(uint32_t(_trussID), uint32_t(_meshID), _build != 0);
    return KvOk;
}

int32_t KvWorldObjectComputeSkinning(int32_t _worldID, int32_t _objectID, Vec3* _positions, Vec3* _normals,
                                     Vec4* _tangents, int32_t _offset, int32_t _count) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    KvObject* o = FindObject(w, _objectID);
    if (!o) return KvNoObject;
    // An object whose skin ID names no live skin answers KvNoSkin, and this call then leaves the
    // three output arrays untouched.
    if (!w->skins.Exists(o->skinID)) return KvNoSkin;
    KvWorldOps::ComputeSkinning(w, uint32_t(_objectID), _positions, _normals, _tangents, _offset, _count);
    return KvOk;
}

} // namespace Lattix
