#pragma once

namespace Platform {

// Makes the physics bridge's components known to scene and template files by
// their type names: "RigidBody", "BoxCollider", "SphereCollider",
// "CapsuleCollider", "MeshCollider", "TerrainCollider".
class PhysicsComponentTypes {
public:
    static void Register();
};

} // namespace Platform
