#include "engine/collision/KvEpa.h"

#include "engine/collision/KvGeom.h"
#include "engine/collision/KvGjk.h"
#include "engine/collision/LibcxxSort.h"
#include "engine/math/KvMath.h"

namespace Lattix {

using Platform::Vec3;

namespace {

// Half-edges of the initial tetrahedron: p0, p1, next, twin, face. Face k holds edges
// 3k .. 3k+2, so the faces are (0,1,2), (0,2,3), (0,3,1), (3,2,1).
constexpr KvEpa::Edge TetrahedronEdges[12] = {
    {0, 1, 1, 8, 0}, {1, 2, 2, 10, 0}, {2, 0, 0, 3, 0}, {0, 2, 4, 2, 1},  {2, 3, 5, 9, 1},  {3, 0, 3, 6, 1},
    {0, 3, 7, 5, 2}, {3, 1, 8, 11, 2}, {1, 0, 6, 0, 2}, {3, 2, 10, 4, 3}, {2, 1, 11, 1, 3}, {1, 3, 9, 7, 3},
};

} // namespace

void KvEpa::Init(const KvGjkPoint& _a, const KvGjkPoint& _b, const KvGjkPoint& _c, const KvGjkPoint& _d) {
    pointData[0] = _a;
    pointData[1] = _b;
    pointData[2] = _c;
    pointData[3] = _d;
    pcount = 4;
    ecount = 12;
    fcount = 4;
    for (uint32_t i = 0; i < 12; ++i) edgeData[i] = TetrahedronEdges[i];
    for (uint32_t k = 0; k < 4; ++k) {
        faceData[k].e0 = 3 * k;
        faceData[k].e1 = 3 * k + 1;
        faceData[k].e2 = 3 * k + 2;
        UpdateFace(k);
        queue[k] = k;
    }
    LibcxxSort::Sort(queue, queue + fcount, faceData);
}

void KvEpa::UpdateFace(uint32_t _f) {
    Face& f = faceData[_f];
    const Vec3& q0 = pointData[edgeData[f.e0].p0].p;
    const Vec3& q1 = pointData[edgeData[f.e1].p0].p;
    const Vec3& q2 = pointData[edgeData[f.e2].p0].p;
    const Vec3 normal = KvMath::cross((q1 - q0), (q2 - q0));
    f.n = (normal * KvMath::rsqrt_est(KvMath::dot(normal, normal)));
    f.d = (-(q0.y * f.n.y) - q0.x * f.n.x) - q0.z * f.n.z;
}

bool KvEpa::Update(uint32_t _f, const KvGjkPoint& _p) {
    face = faceData[_f];
    for (uint32_t i = 0; i < pcount; ++i) {
        if (KvGjk::Same(pointData[i], _p)) return true;
    }
    if (fcount + 2 >= MaxFaces || ecount + 6 >= MaxEdges || pcount + 1 >= MaxPoints) return true;

    // Split face f = (V0, V1, V2) at the new point P into (P, V1, V2), (V0, V1, P), (V2, V0, P).
    const uint32_t e0 = faceData[_f].e0;
    const uint32_t e1 = faceData[_f].e1;
    const uint32_t e2 = faceData[_f].e2;
    const uint32_t v0 = edgeData[e0].p0;
    const uint32_t v1 = edgeData[e1].p0;
    const uint32_t v2 = edgeData[e2].p0;
    const uint32_t p = pcount;
    const uint32_t e = ecount;
    const uint32_t f1 = fcount;
    const uint32_t f2 = f1 + 1;
    const uint32_t outer0 = edgeData[e0].twin;
    const uint32_t outer2 = edgeData[e2].twin;
    pointData[p] = _p;
    fcount += 2;
    ecount += 6;
    pcount += 1;

    edgeData[e0].p0 = p;
    edgeData[e0].twin = e + 1;
    edgeData[e2].p1 = p;
    edgeData[e2].twin = e + 5;
    edgeData[e] = Edge{v0, v1, e + 1, outer0, f1};
    edgeData[e + 1] = Edge{v1, p, e + 2, e0, f1};
    edgeData[e + 2] = Edge{p, v0, e, e + 4, f1};
    edgeData[e + 3] = Edge{v2, v0, e + 4, outer2, f2};
    edgeData[e + 4] = Edge{v0, p, e + 5, e + 2, f2};
    edgeData[e + 5] = Edge{p, v2, e + 3, e2, f2};
    edgeData[outer0].twin = e;
    edgeData[outer2].twin = e + 3;
    faceData[f1] = Face{{0.0f, 0.0f, 0.0f}, 0.0f, e, e + 1, e + 2};
    faceData[f2] = Face{{0.0f, 0.0f, 0.0f}, 0.0f, e + 3, e + 4, e + 5};

    UpdateFace(_f);
    UpdateFace(f1);
    UpdateFace(f2);

    // The edges opposite the new point are the ones that may have turned concave.
    flipBudget = FlipsPerSplit;
    CheckConvex(e);
    CheckConvex(e + 3);
    CheckConvex(e1);

    queue[fcount - 2] = f1;
    queue[fcount - 1] = f2;
    LibcxxSort::Sort(queue, queue + fcount, faceData);
    return false;
}

void KvEpa::CheckConvex(uint32_t _e) {
    uint32_t e = _e;
    while (true) {
        // e = a -> b in F, t = b -> a in G; c and x are the corners of F and G opposite the edge.
        const uint32_t t = edgeData[e].twin;
        const uint32_t en = edgeData[e].next;
        const uint32_t enn = edgeData[en].next;
        const uint32_t tn = edgeData[t].next;
        const uint32_t tnn = edgeData[tn].next;
        const uint32_t faceF = edgeData[e].face;
        const uint32_t faceG = edgeData[t].face;
        const uint32_t b = edgeData[e].p1;
        const uint32_t c = edgeData[en].p1;
        const uint32_t x = edgeData[tn].p1;

        // Negated so that a NaN also counts as convex.
        if (!(KvMath::dot((pointData[x].p - pointData[b].p), faceData[faceF].n) > KvGeom::Epsilon)) return;
        flipBudget -= 1;
        if (flipBudget < 0) return;

        // Flip the diagonal a-b to c-x: e = a -> x, en = x -> c, t = b -> c, tn = c -> x, so
        // F = (a, x, c) and G = (b, c, x) with their next links and edge lists unchanged.
        const uint32_t outerEn = edgeData[en].twin;
        const uint32_t outerTn = edgeData[tn].twin;
        edgeData[e].p1 = x;
        edgeData[e].twin = outerTn;
        edgeData[en].p0 = x;
        edgeData[en].twin = tn;
        edgeData[t].p1 = c;
        edgeData[t].twin = outerEn;
        edgeData[tn].p0 = c;
        edgeData[tn].twin = en;
        edgeData[outerEn].twin = t;
        edgeData[outerTn].twin = e;

        UpdateFace(faceF);
        UpdateFace(faceG);
        CheckConvex(e);
        CheckConvex(t);
        CheckConvex(enn);
        e = tnn;
    }
}

void KvEpa::SortFaces() { LibcxxSort::Sort(queue, queue + fcount, faceData); }

} // namespace Lattix
