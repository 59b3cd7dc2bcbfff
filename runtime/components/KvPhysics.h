#pragma once

#include <cstdint>

#include "platform/base/Vec3.h"

class KvBody;

// The soft-body world's queries for game code.
class KvPhysics {
public:
    // The world component's ray cast; without one a miss: no body, zero point
    // and normal, face -1.
    static bool RayCast(Platform::Vec3 _origin, Platform::Vec3 _direction, float _distance, const KvBody* _skip,
                        KvBody*& _body, Platform::Vec3& _point, Platform::Vec3& _normal, int32_t& _face);
};
