#pragma once

// Internal to the physics bridge: what a collider builds for Bullet.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/base/Vec3.h"
#include "platform/base/TerrainData.h"

namespace Platform {

// A collider's Bullet shape with the data it reads (declared first, so that it
// outlives the shape).
struct ColliderShape {
    std::vector<btScalar> vertices; // a triangle mesh's vertices, xyz, at world scale
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::shared_ptr<const TerrainData> terrain;

    std::unique_ptr<btCollisionShape> shape;
    // The shape's origin in the collider object's frame, before the object's scale.
    Vec3 offset{0.0f, 0.0f, 0.0f};
    // Cubic metres at world scale; a rigid body shares its mass by it.
    float volume = 0.0f;
};

} // namespace Platform
