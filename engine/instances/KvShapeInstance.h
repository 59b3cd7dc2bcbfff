#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/trees/KvAATree.h"
#include "engine/trees/KvBounds.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvShape;
struct KvWorld;
struct KvTrussInstance;
struct KvRigidInstance;
struct KvMesh;
struct KvTerrain;
struct KvConvex;

// The collision state of one object's shape: its points in world space, a
// tree over its triangles and the object's box in the world. Moving shapes
// sweep their boxes over the next substep's motion.
struct KvShapeInstance {
    KvArray<Platform::Vec4> vertices; // world points: truss nodes, mesh vertices or convex points
    KvArray<uint32_t> faceTreeID;     // per triangle, its leaf in `tree`
    KvShape* shape;                   // shared record, not owned
    KvWorld* world;                   // owning world, not owned
    uint32_t objectID;
    KvAATree tree; // leaves: triangle index; margin 0.05, a mesh's 0.01
    float shift;   // largest distance a point moves in one substep, m

    static KvShapeInstance* Spawn(KvShape* _shape, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvShapeInstance* _instance);
    // Builds points, tree and the object's box (grown by the margin once).
    void Construct(KvShape* _shape, KvWorld* _world, uint32_t _objectID);
    // After the substep's integration: points, swept leaves and the object's box.
    void Update(float _dT);

    uint32_t Type() const;
    float Margin() const;
    Platform::Mat4& GetTransform();
    KvBounds& GetBounds();
    KvTrussInstance* GetTruss();
    KvRigidInstance* GetRigid();
    KvMesh* GetMesh() const;
    KvTerrain* GetTerrain() const;
    KvConvex* GetConvex() const;
    // The matter handle of a triangle's matter index; KvNone without matters.
    uint32_t GetMatter(uint32_t _matter) const;
    // A world direction on the object's axes.
    Platform::Vec3 LocalNormal(const Platform::Vec3& _n);
    // Whether a contact normal may act on a triangle's corner or edge.
    bool CheckVertexRegion(uint32_t _face, uint32_t _vertex, const Platform::Vec3& _normal);
    bool CheckEdgeRegion(uint32_t _face, uint32_t _edge, const Platform::Vec3& _normal);

    KvBounds FaceBounds(uint32_t _a, uint32_t _b, uint32_t _c) const;
    static KvBounds Grow(const KvBounds& _box, float _margin);
    static KvBounds SweptFace(const Platform::Vec4& _p0, const Platform::Vec4& _p1, const Platform::Vec4& _p2,
                              const Platform::Vec4& _d0, const Platform::Vec4& _d1, const Platform::Vec4& _d2,
                              float _margin);
    static Platform::Vec4 BigMin();

private:
    void BuildFaces(const uint32_t* _faces, int32_t _count);
    void SweepFaces(const uint32_t* _faces, const KvArray<Platform::Vec4>& _velocity, float _dT);
    // Places the points of a mesh or convex by the object's transform; with a
    // rigid body also their velocities (into `_velocity`) and swept ends, and
    // answers the largest squared speed.
    float PlacePoints(const KvArray<Platform::Vec4>& _local, KvBounds& _box, KvRigidInstance* _rigid,
                      KvArray<Platform::Vec4>* _velocity, float _dT);
    KvBounds TerrainBox();
};

} // namespace Lattix
