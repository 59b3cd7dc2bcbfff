/*
 * Binds six concrete physics components to the names that scene and template files use for them;
 * the strings are lookup keys, so changing one changes which file entries find their type, and the
 * abstract Collider base has no entry.
 */
#include "platform/physics/PhysicsComponentTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void PhysicsComponentTypes::Register() {
    ComponentRegistry::Register<RigidBody>("RigidBody");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<TerrainCollider>("TerrainCollider");
}

} // namespace Platform
