/*
 * Reaches the hit object through the collider, so an empty hit gives null.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace Platform {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

} // namespace Platform
