#pragma once

#include <cstdint>

#include "engine/trees/KvAATree.h"
#include "engine/trees/KvBounds.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvWorld;
struct KvShapeInstance;
struct KvTerrain;

// The nearest hit of a ray in a world: the broad-phase tree over object boxes,
// then each candidate's triangle tree (soft bodies and meshes, front faces
// only) or height-field cells. Convex and unbound shapes are never hit.
// Read-only; nothing allocates. A hit counts only where it lies on the
// segment: 0 <= t <= distance along the unit direction from the origin.
struct KvRayCast {
    // One triangle-tree query.
    struct FaceQuery {
        const Platform::Vec4* vertices; // the shape instance's world points
        const uint32_t* faces;          // three point indices per triangle
        Platform::Vec3 a, b;            // segment start and end
        float best;                     // distance of the nearest hit so far
        Platform::Vec3 point, normal;   // nearest hit, unit normal
        uint32_t face;
        bool hit;
        Platform::Vec3 unit; // the ray's unit direction
        float distance;      // the segment's length along `unit`
    };

    // One world query.
    struct WorldQuery {
        KvWorld* world;
        Platform::Vec3 origin, direction; // as the caller passed them
        Platform::Vec3 a, b;              // segment start and end
        float distance;
        float best;
        uint32_t skip; // object to ignore
        uint32_t objectID;
        uint32_t face;
        Platform::Vec3 point, normal;
        bool hit;
    };

    // Misses leave `_objectID` and `_face` KvNone and the vectors zero.
    static bool World(KvWorld* _world, const Platform::Vec3& _origin, const Platform::Vec3& _direction, float _distance,
                      uint32_t _skipObjectID, uint32_t& _objectID, Platform::Vec3& _point, Platform::Vec3& _normal,
                      uint32_t& _face);
    static void QueryWorld(const KvAATree& _tree, uint32_t _node, WorldQuery& _q);
    // One shape; a miss leaves the vectors zero and `_face` KvNone.
    static bool Shape(KvShapeInstance* _si, const Platform::Vec3& _origin, const Platform::Vec3& _direction,
                      float _distance, Platform::Vec3& _point, Platform::Vec3& _normal, uint32_t& _face);
    static void QueryFaces(const KvAATree& _tree, uint32_t _node, FaceQuery& _q);
    // Walks the height-field cells from the origin to `_b`; the first cell that
    // holds a hit decides. `_face` is the cell's low-corner sample index.
    static bool Terrain(KvShapeInstance* _si, const Platform::Vec3& _origin, const Platform::Vec3& _direction,
                        float _distance, const Platform::Vec3& _a, const Platform::Vec3& _b, Platform::Vec3& _point,
                        Platform::Vec3& _normal, uint32_t& _face);
    static bool TerrainTriangle(const KvTerrain& _tr, const Platform::Vec3& _o, uint32_t _i0, uint32_t _i1,
                                uint32_t _i2, const Platform::Vec3& _a, const Platform::Vec3& _b, float _margin,
                                Platform::Vec3& _point, Platform::Vec3& _normal);
    // Whether the line through p and q crosses the front of the triangle inside
    // it; `_s` weighs c and `_t` weighs b. Back and edge-on faces leave both unwritten.
    static bool TriangleSegment(const Platform::Vec3& _a, const Platform::Vec3& _b, const Platform::Vec3& _c,
                                const Platform::Vec3& _p, const Platform::Vec3& _q, float& _s, float& _t);
    // Whether the ray from `_a` towards `_b` meets the box; `_tEnter` unclamped.
    static bool Slab(const Platform::Vec3& _a, const Platform::Vec3& _b, const Platform::Vec4& _mn,
                     const Platform::Vec4& _mx, float& _tEnter);
    // Whether `_p` lies on the segment of length `_distance` from `_origin` along `_unit`.
    static bool OnSegment(const Platform::Vec3& _origin, const Platform::Vec3& _unit, float _distance,
                          const Platform::Vec3& _p);
    // The direction scaled to unit length by a plain square root and division.
    static Platform::Vec3 Unit(const Platform::Vec3& _direction);
    // The grid cell of a grid coordinate `_u` (0 to 1 over `_cells` cells).
    // Cells outside the grid are never tested, so a coordinate beyond it is
    // taken to the first cell outside on its side (NaN to the low side): the
    // walk keeps its direction and its length stays within the grid's.
    static int64_t Cell(float _u, float _cells);
};

} // namespace Lattix
