#pragma once

#include <cstdint>

#include "engine/collision/IKvSupport.h"
#include "engine/collision/KvGjkPoint.h"
#include "engine/math/KvVec.h"
#include "engine/containers/KvHandle.h"
#include "platform/base/Vec3.h"

namespace Lattix {

// The expanding polytope: a convex polytope inside the Minkowski difference A - B, grown
// face by face towards its surface once a closest-feature query finds the origin enclosed.
// One fixed-size half-edge mesh on the caller's stack; zero-fill it before `Init`.
struct KvEpa {
    // A half-edge, directed p0 to p1.
    struct Edge {
        uint32_t p0;
        uint32_t p1;
        uint32_t next; // next half-edge of the same face, counter-clockwise seen from outside
        uint32_t twin; // the opposite half-edge in the neighbouring face
        uint32_t face; // owning face
    };

    // A triangle; its vertices are edges[eK].p0.
    struct Face {
        Platform::Vec3 n; // unit outward normal (estimate-normalised)
        float d;          // plane offset, n.x + d = 0 on the plane; -d is the origin's distance
        uint32_t e0;
        uint32_t e1;
        uint32_t e2;
    };

    static constexpr uint32_t MaxPoints = 20;
    static constexpr uint32_t MaxEdges = 100;
    static constexpr uint32_t MaxFaces = 50;
    static constexpr int32_t FlipsPerSplit = 256;

    KvGjkPoint pointData[MaxPoints];
    Edge edgeData[MaxEdges];
    Face faceData[MaxFaces];
    uint32_t queue[MaxFaces]; // face indices, nearest first (descending d)
    uint32_t pcount;
    uint32_t ecount;
    uint32_t fcount; // also the length of `queue`
    Face face;       // copy of the face expanded last: the result
    int32_t flipBudget;

    KvGjkPoint* points() { return pointData; }
    const KvGjkPoint* points() const { return pointData; }
    Edge* edges() { return edgeData; }
    const Edge* edges() const { return edgeData; }
    Face* faces() { return faceData; }
    const Face* faces() const { return faceData; }

    // The tetrahedron (a, b, c, d) of an enclosing simplex, a the newest point, with its four
    // faces queued nearest first.
    void Init(const KvGjkPoint& _a, const KvGjkPoint& _b, const KvGjkPoint& _c, const KvGjkPoint& _d);

    // Splits face `_f` at the new support point `_p`; true (nothing changed) when `_p` is
    // already a vertex or the polytope is full.
    bool Update(uint32_t _f, const KvGjkPoint& _p);

    void UpdateFace(uint32_t _f);

    // Flips edge `_e` and its neighbours while the polytope is not convex across them.
    void CheckConvex(uint32_t _e);

    const Platform::Vec3& FaceNormal(uint32_t _f) const { return faceData[_f].n; }

    void SortFaces();

    // Expands the tetrahedron (w, b, c, d) towards the surface of A - B until a support point
    // repeats or the polytope is full; `face` then holds the face expanded last. False when a
    // support mapping names no vertex (an empty or all-NaN point set): there is no result.
    template <IKvSupport TA, IKvSupport TB>
    bool Search(const TA& _supportA, const TB& _supportB, const KvGjkPoint& _w, const KvGjkPoint& _b,
                const KvGjkPoint& _c, const KvGjkPoint& _d) {
        Init(_w, _b, _c, _d);
        while (true) {
            const uint32_t f = queue[0];
            const Platform::Vec3 n = FaceNormal(f);
            const uint32_t iA = _supportA.Support(n);
            const uint32_t iB = _supportB.Support((-n));
            if (iA == KvNone || iB == KvNone) return false;
            const KvGjkPoint q{(_supportA.Vertex(iA) - _supportB.Vertex(iB)), 0.0f, iA, iB};
            if (Update(f, q)) return true;
        }
    }
};

} // namespace Lattix
