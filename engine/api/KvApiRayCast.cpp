// The world ray cast of the handle API.
#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

// Finds the world, casts one ray through KvWorldOps::RayCast and copies the result out: _hit is
// written whenever the world exists, the other four outputs only on a hit.
int32_t KvWorldRayCast(int32_t _worldID, const Vec3& _origin, const Vec3& _direction, float _distance,
                       int32_t _skipObjectID, int32_t& _hit, int32_t& _hitObjectID, Vec3& _hitPoint, Vec3& _hitNormal,
                       int32_t& _hitFace) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return KvNoWorld;
    uint32_t objectID, face;
    Vec3 point, normal;
    const bool hit =
        KvWorldOps::RayCast(w, _origin, _direction, _distance, uint32_t(_skipObjectID), objectID, point, normal, face);
    _hit = Flag(hit);
    // On a miss the locals above may hold nothing usable, so they stay unread.
    if (hit) {
        _hitObjectID = int32_t(objectID);
        _hitPoint = point;
        _hitNormal = normal;
        _hitFace = int32_t(face);
    }
    return KvOk;
}

} // namespace Lattix
