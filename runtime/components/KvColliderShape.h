#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/base/TerrainData.h"

namespace Platform {
class GameObject;
}

// The collision geometry of a rigid or static body: what kind it is and where
// its data comes from (the body's own fields, or the engine collider on its
// object for Inherit), and the engine resource it becomes on the body's shape.
struct KvColliderShape {
    enum class Kind { None, Mesh, Terrain, Convex, Box, Capsule, Sphere };

    Kind kind = Kind::None;
    std::shared_ptr<const Platform::Mesh> mesh;
    std::shared_ptr<const Platform::TerrainData> terrain;
    Platform::Vec3 center{0.0f, 0.0f, 0.0f};
    // Box size; capsule (radius, height, radius); sphere (radius, radius, radius).
    Platform::Vec3 size{1.0f, 1.0f, 1.0f};
    int32_t direction = 1;

    // A shape from a body's own fields.
    static KvColliderShape Explicit(Kind _kind, std::shared_ptr<const Platform::Mesh> _mesh,
                                    std::shared_ptr<const Platform::TerrainData> _terrain, Platform::Vec3 _center,
                                    Platform::Vec3 _size, int32_t _direction);
    // The shape of the engine collider on `_object` (the first one that is not a
    // trigger); None when it has none of a known kind.
    static KvColliderShape Inherit(const Platform::GameObject& _object);
    // Whether `_object` has an engine collider that Inherit would read.
    static bool HasCollider(const Platform::GameObject& _object);

    // Makes the engine resource and binds it to `_shape`; the handle, -1 when
    // the kind has no geometry (or a mesh kind has no mesh).
    int32_t Bind(int32_t _shape) const;
    // Lets go of a resource Bind made for `_kind`: shared ones are released,
    // private convexes destroyed.
    static void Release(Kind _kind, int32_t _collider);
};
