/*
 * Keeps one object's collision geometry in world space: points, a tree of triangle boxes for
 * trusses and meshes, and the object's box in the world. Construct builds all of this once, and
 * Update refreshes it after the body has moved, so that the boxes also cover the coming motion.
 * Points are placed first, because the leaf boxes are computed from them. The region checks work
 * apart from this state: they test a contact normal against the neighbour tables of the shape
 * record, using truss node positions or the mesh's own points.
 */
#include "engine/instances/KvShapeInstance.h"

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

namespace {

constexpr float FloatMax = 3.4028235e38f;

// Min and max start inverted, so a box of no points overlaps nothing.
KvBounds Empty() {
    return KvBounds(FloatMax, FloatMax, FloatMax, FloatMax, -FloatMax, -FloatMax, -FloatMax, -FloatMax);
}

// Adds a point to a box; a NaN component leaves that component as it was.
[[gnu::always_inline]] inline void Include(KvBounds& _box, const Vec4& _p) {
    _box = KvBounds::Enclose(_box, KvBounds(_p.x, _p.y, _p.z, _p.w, _p.x, _p.y, _p.z, _p.w));
}

// Whether `_n` may act on edge `_edge` of triangle `_face`: the far corner of
// the neighbour across it must not lie above the edge along `_n`.
bool EdgeRegion(const Vec4* _position, const uint32_t* _faces, uint32_t _face, uint32_t _edge, uint32_t _far,
                const Vec3& _n, float _tolerance) {
    // The double cross product is the part of w perpendicular to the edge, times the edge's
    // squared length. For an edge from (0, 0, 0) to (2, 0, 0) and _n (0, 0, 1), a far corner at
    // (1, 1, -1) gives -4 and passes, while one at (1, 1, 1) gives 4 and fails.
    const Vec3 p0 = KvXyz(_position[_faces[3 * _face + _edge]]);
    const Vec3 p1 = KvXyz(_position[_faces[3 * _face + (_edge + 1) % 3]]);
    // A border edge has no neighbour; taking p1 makes w equal e, the product zero, and the test
    // pass.
    const Vec3 q = _far == KvNone ? p1 : KvXyz(_position[_far]);
    const Vec3 e = p1 - p0;
    const Vec3 w = q - p0;
    return KvMath::dot(_n, KvMath::cross(e, KvMath::cross(w, e))) <= _tolerance;
}

// Whether `_n` may act on a corner: none of the points joined to it may lie
// above it along `_n`.
bool VertexRegion(const Vec4* _position, const KvShape& _shape, uint32_t _corner, uint32_t _k, const Vec3& _n,
                  float _tolerance) {
    const Vec3 p = KvXyz(_position[_corner]);
    // The list must end in KvNone, which is the only thing that stops the loop; an empty list
    // accepts the normal. _k selects the triangle's corner in the tables, whereas _corner is the
    // index of its point.
    for (uint32_t j = _shape.vertexNeighbsOffset[_k]; _shape.vertexNeighbs[j] != KvNone; ++j) {
        if (KvMath::dot(_n, KvXyz(_position[_shape.vertexNeighbs[j]]) - p) > _tolerance) return false;
    }
    return true;
}

} // namespace

KvShapeInstance* KvShapeInstance::Spawn(KvShape* _shape, KvWorld* _world, uint32_t _objectID) {
    KvShapeInstance* instance = KvMemory::New<KvShapeInstance>();
    instance->Construct(_shape, _world, _objectID);
    KvRecordRetain(_shape);
    return instance;
}

void KvShapeInstance::Destroy(KvShapeInstance* _instance) {
    if (!_instance) return;
    _instance->vertices.Dispose();
    _instance->faceTreeID.Dispose();
    _instance->tree.Dispose();
    // Needs the shape pointer, so it comes before the instance is deleted.
    KvRecordRelease(KvGlobals::Get()->shapes, _instance->shape);
    KvMemory::Delete(_instance);
}

void KvShapeInstance::Construct(KvShape* _shape, KvWorld* _world, uint32_t _objectID) {
    shape = _shape;
    world = _world;
    objectID = _objectID;
    tree = KvAATree::Create(0.05f);
    shift = 0.0f;

    KvBounds box = Empty();
    switch (Type()) {
    case KvShapeTruss: {
        const KvTruss* truss = static_cast<const KvTruss*>(shape->resource);
        const KvTrussInstance* body = GetTruss();
        const Vec4 origin = GetTransform().c3;
        vertices.Resize(truss->NodeCount());
        for (int32_t i = 0; i < vertices.Length; ++i) {
            // Truss nodes are stored relative to the object's origin and are only shifted, never
            // turned: origin (10, 0, 0) and node (1, 2, 0) give (11, 2, 0).
            vertices[i] = origin + body->position[i];
            Include(box, vertices[i]);
        }
        BuildFaces(truss->faceNodes.Ptr, truss->FaceCount());
        tree.Balance();
        break;
    }
    case KvShapeMesh: {
        const KvMesh* mesh = GetMesh();
        // Set before BuildFaces, so that every leaf is added under the mesh's margin.
        tree.margin = 0.01f;
        vertices.Resize(mesh->VertexCount());
        PlacePoints(mesh->position, box, nullptr, nullptr, 0.0f);
        BuildFaces(mesh->faceVertices.Ptr, mesh->FaceCount());
        tree.Balance();
        break;
    }
    case KvShapeTerrain:
        // A terrain gets a box only; its vertices and tree stay unfilled.
        box = TerrainBox();
        break;
    case KvShapeConvex: {
        const KvConvex* convex = GetConvex();
        vertices.Resize(convex->position.Length);
        PlacePoints(convex->position, box, nullptr, nullptr, 0.0f);
        // The convex has a margin of its own, which adds to the shape's margin applied at the end.
        box = Grow(box, convex->margin);
        break;
    }
    // An unhandled type keeps the inverted box, which overlaps nothing.
    default:
        break;
    }
    GetBounds() = Grow(box, Margin());
}

void KvShapeInstance::BuildFaces(const uint32_t* _faces, int32_t _count) {
    faceTreeID.Resize(_count);
    for (int32_t i = 0; i < _count; ++i) {
        // Reads the world points, so these must be placed before the leaves are built. The leaf
        // carries the triangle's index and faceTreeID leads back from triangle to leaf; both rely
        // on the face order staying fixed.
        const KvBounds box = FaceBounds(_faces[3 * i], _faces[3 * i + 1], _faces[3 * i + 2]);
        faceTreeID[i] = tree.Add(uint32_t(i), Grow(box, Margin()));
    }
}

// Each triangle's leaf covers the triangle now and after the next substep's motion.
void KvShapeInstance::SweepFaces(const uint32_t* _faces, const KvArray<Vec4>& _velocity, float _dT) {
    for (int32_t i = 0; i < faceTreeID.Length; ++i) {
        const uint32_t a = _faces[3 * i], b = _faces[3 * i + 1], c = _faces[3 * i + 2];
        // Velocities are indexed like the vertices and become displacements here: a corner at x =
        // 1 moving at 5 m/s over 0.01 s makes the leaf span 1 to 1.05 before the margin.
        const KvBounds box = SweptFace(vertices[a], vertices[b], vertices[c], _velocity[a] * _dT, _velocity[b] * _dT,
                                       _velocity[c] * _dT, Margin());
        tree.UpdateVolume(faceTreeID[i], box);
    }
    // Runs once, after every leaf has its new box.
    tree.UpdateVolumes();
}

float KvShapeInstance::PlacePoints(const KvArray<Vec4>& _local, KvBounds& _box, KvRigidInstance* _rigid,
                                   KvArray<Vec4>* _velocity, float _dT) {
    const Mat4& transform = GetTransform();
    float fastest = 0.0f;
    for (int32_t j = 0; j < vertices.Length; ++j) {
        vertices[j] = KvMath::mul(transform, _local[j]);
        Include(_box, vertices[j]);
        // Without a rigid body the box covers only the standing points, and the speed returned is
        // 0.
        if (!_rigid) continue;
        // The velocity depends on where the point is in the world, so the point has to be placed
        // first.
        const Vec3 u = _rigid->PointVelocity(KvXyz(vertices[j]));
        if (_velocity) (*_velocity)[j] = KvDirection(u);
        Include(_box, vertices[j] + KvDirection(u) * _dT);
        // Squares are enough to find the fastest point; the caller takes a single root at the end.
        const float uu = KvMath::dot(u, u);
        if (uu > fastest) fastest = uu;
    }
    return fastest;
}

KvBounds KvShapeInstance::TerrainBox() {
    const Vec4 origin = GetTransform().c3;
    KvBounds box = Empty();
    Include(box, origin);
    // Origin and extents are opposite corners, so the box ignores any rotation of the object. A
    // negative extent still works, because each point widens both ends.
    Include(box, origin + KvDirection(GetTerrain()->extents));
    return box;
}

void KvShapeInstance::Update(float _dT) {
    KvBounds box = Empty();
    switch (Type()) {
    case KvShapeTruss: {
        const KvTruss* truss = static_cast<const KvTruss*>(shape->resource);
        const KvTrussInstance* body = GetTruss();
        const Vec4 origin = GetTransform().c3;
        float fastest = 0.0f;
        for (int32_t i = 0; i < vertices.Length; ++i) {
            const Vec4& v = body->velocity[i];
            vertices[i] = origin + body->position[i];
            Include(box, vertices[i]);
            Include(box, vertices[i] + v * _dT);
            const float vv = KvMath::dot3(v, v);
            if (vv > fastest) fastest = vv;
        }
        // An upper limit for every node: a largest squared speed of 25 over 0.01 s gives 5 * 0.01
        // = 0.05 m.
        shift = KvMath::sqrt(fastest) * _dT;
        SweepFaces(truss->faceNodes.Ptr, body->velocity, _dT);
        break;
    }
    case KvShapeMesh: {
        const KvMesh* mesh = GetMesh();
        KvRigidInstance* rigid = GetRigid();
        if (rigid) {
            // A rigid body has no velocity per vertex as a truss does, so a temporary array holds
            // them for the sweep. PlacePoints has to fill it before SweepFaces reads it, and it is
            // freed by hand below.
            KvArray<Vec4> velocity{};
            velocity.Resize(vertices.Length);
            shift = KvMath::sqrt(PlacePoints(mesh->position, box, rigid, &velocity, _dT)) * _dT;
            SweepFaces(mesh->faceVertices.Ptr, velocity, _dT);
            velocity.Dispose();
        } else {
            // A static mesh re-inserts only the leaves whose triangle left its fattened box.
            PlacePoints(mesh->position, box, nullptr, nullptr, _dT);
            const uint32_t* faces = mesh->faceVertices.Ptr;
            for (int32_t i = 0; i < faceTreeID.Length; ++i) {
                const KvBounds face = FaceBounds(faces[3 * i], faces[3 * i + 1], faces[3 * i + 2]);
                tree.Update(faceTreeID[i], Grow(face, Margin()));
            }
        }
        break;
    }
    case KvShapeConvex: {
        const KvConvex* convex = GetConvex();
        KvRigidInstance* rigid = GetRigid();
        const float fastest = PlacePoints(convex->position, box, rigid, nullptr, _dT);
        // Without a rigid body shift keeps its value, which is 0 from Construct if there never was
        // one.
        if (rigid) shift = KvMath::sqrt(fastest) * _dT;
        box = Grow(box, convex->margin);
        break;
    }
    case KvShapeTerrain:
        box = TerrainBox();
        break;
    default:
        break;
    }
    // A tenth wider than the margin on the swept leaves: with a margin of 0.1 they grow by 0.1 and
    // this box by 0.11.
    GetBounds() = Grow(box, 1.1f * Margin());
}

uint32_t KvShapeInstance::Type() const { return shape->type; }

float KvShapeInstance::Margin() const { return shape->margin; }

Mat4& KvShapeInstance::GetTransform() { return world->ObjectTransform(objectID); }

KvBounds& KvShapeInstance::GetBounds() { return world->ObjectBounds(objectID); }

// Looks the truss up without asking whether it exists, so call it only for an object that has one.
KvTrussInstance* KvShapeInstance::GetTruss() {
    return world->trusses.Get(world->objects.Get(objectID).trussID).instance;
}

KvRigidInstance* KvShapeInstance::GetRigid() {
    const uint32_t rigidID = world->objects.Get(objectID).rigidID;
    // Null is an ordinary answer here: Update then treats the shape as not moving by itself.
    return world->rigids.Exists(rigidID) ? world->rigids.Get(rigidID).instance : nullptr;
}

// The bound record, which the shape holds for as long as it lives.
KvMesh* KvShapeInstance::GetMesh() const { return static_cast<KvMesh*>(shape->resource); }

// The cast is unchecked and holds only while Type() names this kind of resource; the same goes for
// the other resource getters.
KvTerrain* KvShapeInstance::GetTerrain() const { return static_cast<KvTerrain*>(shape->resource); }

KvConvex* KvShapeInstance::GetConvex() const { return static_cast<KvConvex*>(shape->resource); }

uint32_t KvShapeInstance::GetMatter(uint32_t _matter) const {
    const uint32_t count = uint32_t(shape->matters.Length);
    // Indices past the end wrap round: with three matters, index 7 picks matter 1. The test for
    // zero also keeps the remainder from dividing by zero.
    return count == 0 ? KvNone : shape->matters[_matter % count];
}

Vec3 KvShapeInstance::LocalNormal(const Vec3& _n) {
    const Mat4& m = GetTransform();
    // Multiplies by the transposed axes, which undoes a pure rotation: with c0 at (0, 1, 0), the
    // world direction (0, 1, 0) becomes (1, 0, 0). Scaled axes would scale the result.
    return Vec3{KvMath::dot(_n, KvXyz(m.c0)), KvMath::dot(_n, KvXyz(m.c1)), KvMath::dot(_n, KvXyz(m.c2))};
}

bool KvShapeInstance::CheckVertexRegion(uint32_t _face, uint32_t _vertex, const Vec3& _normal) {
    const uint32_t k = 3 * _face + _vertex;
    switch (Type()) {
    case KvShapeTruss: {
        const KvTruss* truss = static_cast<const KvTruss*>(shape->resource);
        // Node positions already lie along the world axes, so the normal is used as it comes. The
        // tolerance is a height along the normal if that has unit length: a neighbour 0.01 above
        // the corner refuses it.
        return VertexRegion(GetTruss()->position.Ptr, *shape, truss->faceNodes[k], k, _normal, 0.001f);
    }
    case KvShapeMesh: {
        const KvMesh* mesh = GetMesh();
        // Turning the one normal into the mesh's axes saves transforming every neighbouring point.
        return VertexRegion(mesh->position.Ptr, *shape, mesh->faceVertices[k], k, LocalNormal(_normal), KvEpsilon);
    }
    default:
        // Other types have no neighbour test here, so every normal is accepted.
        return true;
    }
}

bool KvShapeInstance::CheckEdgeRegion(uint32_t _face, uint32_t _edge, const Vec3& _normal) {
    switch (Type()) {
    case KvShapeTruss: {
        const KvTruss* truss = static_cast<const KvTruss*>(shape->resource);
        // The tolerance applies to a height times the squared edge length, so it tightens as edges
        // grow: for a 0.1 m edge, 0.0001 allows 0.01 m, and for a 1 m edge 0.0001 m.
        return EdgeRegion(GetTruss()->position.Ptr, truss->faceNodes.Ptr, _face, _edge,
                          shape->edgeNeighbs[3 * _face + _edge], _normal, 0.0001f);
    }
    case KvShapeMesh: {
        const KvMesh* mesh = GetMesh();
        return EdgeRegion(mesh->position.Ptr, mesh->faceVertices.Ptr, _face, _edge,
                          shape->edgeNeighbs[3 * _face + _edge], LocalNormal(_normal), KvEpsilon);
    }
    default:
        return true;
    }
}

KvBounds KvShapeInstance::FaceBounds(uint32_t _a, uint32_t _b, uint32_t _c) const {
    KvBounds box = Empty();
    Include(box, vertices[_a]);
    Include(box, vertices[_b]);
    Include(box, vertices[_c]);
    return box;
}

KvBounds KvShapeInstance::Grow(const KvBounds& _box, float _margin) { return KvBounds::Fatten(_box, _margin); }

KvBounds KvShapeInstance::SweptFace(const Vec4& _p0, const Vec4& _p1, const Vec4& _p2, const Vec4& _d0, const Vec4& _d1,
                                    const Vec4& _d2, float _margin) {
    // Holds the triangle throughout a straight move, since each corner stays between its two ends.
    // The _d arguments are displacements, not velocities.
    KvBounds box = Empty();
    Include(box, _p0);
    Include(box, _p1);
    Include(box, _p2);
    Include(box, _p0 + _d0);
    Include(box, _p1 + _d1);
    Include(box, _p2 + _d2);
    return Grow(box, _margin);
}

Vec4 KvShapeInstance::BigMin() { return Vec4{FloatMax, FloatMax, FloatMax, FloatMax}; }

} // namespace Lattix
