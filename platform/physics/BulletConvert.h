#pragma once

// Internal to the physics bridge: the value types to Bullet's and back.

#include <btBulletDynamicsCommon.h>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

namespace Platform {

inline btVector3 ToBullet(Vec3 _v) { return {_v.x, _v.y, _v.z}; }
inline btQuaternion ToBullet(Quat _q) { return {_q.x, _q.y, _q.z, _q.w}; }
inline btTransform ToBullet(Vec3 _position, Quat _rotation) {
    return btTransform(ToBullet(_rotation), ToBullet(_position));
}
inline Vec3 FromBullet(const btVector3& _v) { return {_v.x(), _v.y(), _v.z()}; }
inline Quat FromBullet(const btQuaternion& _q) { return {_q.x(), _q.y(), _q.z(), _q.w()}; }

} // namespace Platform
