#pragma once

#include "platform/base/Vec3.h"

namespace Platform {

class Collider;
class GameObject;
class RigidBody;

// One hit of a ray or sphere cast. The pointers are the scene's own objects: like any
// plain reference they stay valid until the end of the frame.
struct RaycastHit {
    // Where the ray met the collider's surface, world space.
    Vec3 point{0.0f, 0.0f, 0.0f};
    // The surface normal there, facing the caster.
    Vec3 normal{0.0f, 0.0f, 0.0f};
    // How far the ray or sphere travelled from its origin, metres.
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The rigid body the collider belongs to; null for a static collider.
    RigidBody* rigidBody = nullptr;

    // The collider's object; null for an empty hit.
    GameObject* gameObject() const;
};

} // namespace Platform
