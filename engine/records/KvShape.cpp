/*
 * Ties a collision shape to its resource record and derives neighbour tables from the resource's
 * triangles. Bind takes a hold on the record and then builds the tables, which are a snapshot:
 * later changes to the faces show up only after BuildAdjacency runs again. ResourceBounds reads
 * the record afresh through its handle at each call. Dispose frees the tables and gives the hold
 * back, which may free a record already destroyed through the API.
 */
#include "engine/records/KvShape.h"

#include <cmath>

#include "engine/containers/KvGlobals.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvTerrain.h"
#include "engine/records/KvTruss.h"

namespace Lattix {

namespace {

// The returned pointer has lost its type, so Dispose has to cast it by the same shape type that
// chose the pool in Bind.
template <typename R>
void* Hold(KvPool<KvPtr<R>>& _pool, uint32_t _id) {
    R* record = _pool.Get(_id).P;
    KvRecordRetain(record);
    return record;
}

// An empty point set, with centre 0 and size -infinity, comes out inverted: minimum +infinity,
// maximum -infinity.
KvBounds CentredBox(const Platform::Vec3& _centre, const Platform::Vec3& _size) {
    return KvBounds(_centre.x - _size.x * 0.5f, _centre.y - _size.y * 0.5f, _centre.z - _size.z * 0.5f, 0.0f,
                    _centre.x + _size.x * 0.5f, _centre.y + _size.y * 0.5f, _centre.z + _size.z * 0.5f, 0.0f);
}

} // namespace

void KvShape::Bind(uint32_t _type, uint32_t _resourceID) {
    KvGlobals* g = KvGlobals::Get();
    type = _type;
    resourceID = _resourceID;
    // A bound shape holds its resource: shape instances reach it by handle.
    switch (type) {
    case KvShapeTruss: resource = Hold(g->trusses, resourceID); break;
    case KvShapeMesh: resource = Hold(g->meshes, resourceID); break;
    case KvShapeTerrain: resource = Hold(g->terrains, resourceID); break;
    case KvShapeConvex: resource = Hold(g->convexes, resourceID); break;
    default: break;
    }
    BuildAdjacency();
}

void KvShape::BuildAdjacency() {
    KvGlobals* g = KvGlobals::Get();
    if (type == KvShapeTruss) {
        const KvTruss* truss = g->trusses.Get(resourceID).P;
        BuildAdjacency(truss->faceNodes.Ptr, truss->FaceCount());
    } else if (type == KvShapeMesh) {
        const KvMesh* mesh = g->meshes.Get(resourceID).P;
        BuildAdjacency(mesh->faceVertices.Ptr, mesh->FaceCount());
    } else {
        // Other shape types have no face list here; zero faces just empties the three tables.
        BuildAdjacency(nullptr, 0);
    }
}

void KvShape::BuildAdjacency(const uint32_t* _faces, int32_t _faceCount) {
    edgeNeighbs.Clear();
    vertexNeighbs.Clear();
    vertexNeighbsOffset.Clear();

    // Fills three entries per face, so edge e of face f is entry 3 * f + e. Each edge scans the
    // faces from the start, which makes the cost grow with the square of the face count.
    for (int32_t f = 0; f < _faceCount; ++f) {
        const uint32_t* face = _faces + 3 * f;
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = face[e], b = face[(e + 1) % 3];
            uint32_t far = 0xFFFFFFFFu;
            for (int32_t g = 0; g < _faceCount && far == 0xFFFFFFFFu; ++g) {
                const uint32_t* other = _faces + 3 * g;
                for (int k = 0; k < 3; ++k) {
                    // A neighbour with the same winding runs the shared edge backwards. With faces
                    // (0,1,2) and (2,1,3), edge 1 to 2 of the first face matches 2 to 1 in the
                    // second, so far becomes 3. The first match wins, and an open edge keeps
                    // 0xFFFFFFFF.
                    if (other[k] == b && other[(k + 1) % 3] == a) {
                        far = other[(k + 2) % 3];
                        break;
                    }
                }
            }
            edgeNeighbs.Add(far);
        }
    }

    // One scratch list serves all corners. For faces (0,1,2) and (2,1,3), the first face's corners
    // get the lists {}, {3} and {3}, stored with terminators at offsets 0, 1 and 3.
    KvArray<uint32_t> list{};
    for (int32_t f = 0; f < _faceCount; ++f) {
        const uint32_t* face = _faces + 3 * f;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = face[c], d = face[(c + 1) % 3], o = face[(c + 2) % 3];
            list.Clear();
            for (int32_t g = 0; g < _faceCount; ++g) {
                const uint32_t* other = _faces + 3 * g;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t x = other[k], y = other[(k + 1) % 3];
                    if (x != v && y != v) continue;
                    // The face's own other two corners, d and o, are left out, whichever way round
                    // the edge runs.
                    if (x == v && (y == d || y == o)) continue;
                    if (y == v && (x == d || x == o)) continue;
                    const uint32_t end = x == v ? y : x;
                    // Two faces sharing an edge both report its far end, so duplicates are
                    // dropped.
                    if (list.IndexOf(end) < 0) list.Add(end);
                }
            }
            // The offset is taken before the list is appended; a corner without neighbours still
            // gets a terminator of its own.
            vertexNeighbsOffset.Add(uint32_t(vertexNeighbs.Length));
            for (int32_t i = 0; i < list.Length; ++i) vertexNeighbs.Add(list[i]);
            vertexNeighbs.Add(0xFFFFFFFFu);
        }
    }
    list.Dispose();
}

KvBounds KvShape::ResourceBounds() const {
    KvGlobals* g = KvGlobals::Get();
    switch (type) {
    case KvShapeMesh: {
        const KvMesh* mesh = g->meshes.Get(resourceID).P;
        return CentredBox(mesh->centre, mesh->size);
    }
    case KvShapeConvex: {
        const KvConvex* convex = g->convexes.Get(resourceID).P;
        return CentredBox(convex->centre, convex->size);
    }
    case KvShapeTerrain: {
        // The box spans from the origin to the extents on each axis, whatever their sign: an
        // extent of -3 gives -3 to 0. A NaN extent counts as 0.
        const Platform::Vec3 e = g->terrains.Get(resourceID).P->extents;
        const float ex = std::isnan(e.x) ? 0.0f : e.x;
        const float ey = std::isnan(e.y) ? 0.0f : e.y;
        const float ez = std::isnan(e.z) ? 0.0f : e.z;
        return KvBounds(ex < 0.0f ? ex : 0.0f, ey < 0.0f ? ey : 0.0f, ez < 0.0f ? ez : 0.0f, 0.0f,
                        ex > 0.0f ? ex : 0.0f, ey > 0.0f ? ey : 0.0f, ez > 0.0f ? ez : 0.0f, 0.0f);
    }
    // A truss also ends up here and gets a zero box at the origin.
    default: return KvBounds(0, 0, 0, 0, 0, 0, 0, 0);
    }
}

void KvShape::Dispose() {
    matters.Dispose();
    edgeNeighbs.Dispose();
    vertexNeighbs.Dispose();
    vertexNeighbsOffset.Dispose();
    KvGlobals* g = KvGlobals::Get();
    // Releases through the stored pointer, not the handle, because the pool may have been emptied
    // and could no longer find the record.
    switch (type) {
    case KvShapeTruss: KvRecordRelease(g->trusses, static_cast<KvTruss*>(resource)); break;
    case KvShapeMesh: KvRecordRelease(g->meshes, static_cast<KvMesh*>(resource)); break;
    case KvShapeTerrain: KvRecordRelease(g->terrains, static_cast<KvTerrain*>(resource)); break;
    case KvShapeConvex: KvRecordRelease(g->convexes, static_cast<KvConvex*>(resource)); break;
    default: break;
    }
    resource = nullptr;
    // With the type reset, a second Dispose takes the default case and does not release the hold
    // twice.
    type = KvShapeUnbound;
}

} // namespace Lattix
