/*
 * Turns a description of collision geometry into an engine resource and lets go of it again. A
 * description comes from Explicit, which takes the values as given, or from Inherit, which
 * translates the platform collider found on an object. Bind then makes the resource its kind calls
 * for and sets it on a shape, and Release must later get the same kind together with the handle
 * Bind returned. Boxes, capsules and spheres all become convexes, so their measures travel packed
 * in size.
 */
#include "runtime/components/KvColliderShape.h"

#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/GameObject.h"
#include "runtime/native/KvNative.h"

namespace {

// Only the first collider that is no trigger counts: with a trigger box, a sphere and a mesh, in
// that order, the sphere is taken and the mesh is never looked at.
const Platform::Collider* SolidCollider(const Platform::GameObject& _object) {
    for (const Platform::Collider* collider : _object.GetComponents<Platform::Collider>())
        if (!collider->isTrigger()) return collider;
    return nullptr;
}

// A render-mesh form of a mesh collider's triangles, for the engine's mesh and convex records.
std::shared_ptr<const Platform::Mesh> MeshOf(const Platform::MeshCollider& _collider) {
    // Each call builds a new mesh, so calling Inherit twice on the same object gives two separate
    // Mesh objects.
    auto mesh = std::make_shared<Platform::Mesh>(_collider.gameObject().name + " (collider)");
    mesh->SetVertices(_collider.vertices());
    std::vector<uint32_t> indices(_collider.indices().begin(), _collider.indices().end());
    mesh->SetTriangles(indices);
    return mesh;
}

} // namespace

// Checks nothing: fields that do not matter for the kind are kept, and Bind ignores them.
KvColliderShape KvColliderShape::Explicit(Kind _kind, std::shared_ptr<const Platform::Mesh> _mesh,
                                          std::shared_ptr<const Platform::TerrainData> _terrain, Platform::Vec3 _center,
                                          Platform::Vec3 _size, int32_t _direction) {
    KvColliderShape shape;
    shape.kind = _kind;
    shape.mesh = std::move(_mesh);
    shape.terrain = std::move(_terrain);
    shape.center = _center;
    shape.size = _size;
    shape.direction = _direction;
    return shape;
}

bool KvColliderShape::HasCollider(const Platform::GameObject& _object) { return SolidCollider(_object) != nullptr; }

KvColliderShape KvColliderShape::Inherit(const Platform::GameObject& _object) {
    KvColliderShape shape;
    const Platform::Collider* collider = SolidCollider(_object);
    // A cast of a null collider gives null, so an object without a solid collider falls through
    // every branch and keeps Kind::None.
    if (auto* mesh = dynamic_cast<const Platform::MeshCollider*>(collider)) {
        // The triangles are the same either way; the convex flag only decides which engine record
        // they become.
        shape.kind = mesh->convex() ? Kind::Convex : Kind::Mesh;
        shape.mesh = MeshOf(*mesh);
    } else if (auto* terrain = dynamic_cast<const Platform::TerrainCollider*>(collider)) {
        shape.kind = Kind::Terrain;
        shape.terrain = terrain->terrainData();
    } else if (auto* box = dynamic_cast<const Platform::BoxCollider*>(collider)) {
        shape.kind = Kind::Box;
        shape.center = box->center();
        shape.size = box->size();
    } else if (auto* capsule = dynamic_cast<const Platform::CapsuleCollider*>(collider)) {
        shape.kind = Kind::Capsule;
        shape.center = capsule->center();
        // Bind reads the radius from x and the height from y: radius 0.5 and height 2 are stored
        // as (0.5, 2, 0.5).
        shape.size = {capsule->radius(), capsule->height(), capsule->radius()};
        shape.direction = capsule->direction();
    } else if (auto* sphere = dynamic_cast<const Platform::SphereCollider*>(collider)) {
        shape.kind = Kind::Sphere;
        shape.center = sphere->center();
        shape.size = {sphere->radius(), sphere->radius(), sphere->radius()};
    }
    return shape;
}

// The handle belongs to the caller, who passes it to Release. A mesh, convex or terrain kind
// without its data makes nothing and leaves the shape without geometry.
int32_t KvColliderShape::Bind(int32_t _shape) const {
    int32_t collider = -1;
    switch (kind) {
    case Kind::Mesh:
        if (!mesh) break;
        collider = KvNative::CreateMesh(*mesh);
        KvNative::ShapeSetMesh(_shape, collider);
        break;
    case Kind::Terrain:
        if (!terrain) break;
        collider = KvNative::CreateTerrain(*terrain);
        KvNative::ShapeSetTerrain(_shape, collider);
        break;
    case Kind::Convex:
        if (!mesh) break;
        collider = KvNative::CreateConvex(*mesh);
        KvNative::ShapeSetConvex(_shape, collider);
        break;
    case Kind::Box:
        collider = KvNative::CreateConvex(center, size);
        KvNative::ShapeSetConvex(_shape, collider);
        break;
    case Kind::Capsule:
        // The arguments choose the CreateConvex form: radius, height and axis for a capsule, the
        // whole size vector for a box, and a single radius for a sphere.
        collider = KvNative::CreateConvex(center, size.x, size.y, direction);
        KvNative::ShapeSetConvex(_shape, collider);
        break;
    case Kind::Sphere:
        collider = KvNative::CreateConvex(center, size.x);
        KvNative::ShapeSetConvex(_shape, collider);
        break;
    case Kind::None:
        break;
    }
    return collider;
}

// The handle alone does not tell how to let go of it: Kind::Convex and Kind::Box are both convexes
// on the shape, but the first is shared and gives back one hold, while the second belongs to one
// shape and is destroyed.
void KvColliderShape::Release(Kind _kind, int32_t _collider) {
    switch (_kind) {
    case Kind::Mesh:
        KvNative::ReleaseMesh(_collider);
        break;
    case Kind::Terrain:
        KvNative::ReleaseTerrain(_collider);
        break;
    case Kind::Convex:
        KvNative::ReleaseConvex(_collider);
        break;
    case Kind::Box:
    case Kind::Capsule:
    case Kind::Sphere:
        // The check skips a convex that no longer exists.
        if (KvNative::ConvexExists(_collider)) KvNative::DestroyConvex(_collider);
        break;
    case Kind::None:
        break;
    }
}
