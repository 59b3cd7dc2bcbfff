/*
 * Forwards a ray cast to the world when one exists and otherwise reports a miss.
 */
#include "runtime/components/KvPhysics.h"

#include "runtime/components/KvWorld.h"

bool KvPhysics::RayCast(Platform::Vec3 _origin, Platform::Vec3 _direction, float _distance, const KvBody* _skip,
                        KvBody*& _body, Platform::Vec3& _point, Platform::Vec3& _normal, int32_t& _face) {
    // Checked first because instance() would create a world on first use.
    if (KvWorld::created())
        return KvWorld::instance().RayCast(_origin, _direction, _distance, _skip, _body, _point, _normal, _face);
    _body = nullptr;
    _point = {0.0f, 0.0f, 0.0f};
    _normal = {0.0f, 0.0f, 0.0f};
    _face = -1;
    return false;
}
