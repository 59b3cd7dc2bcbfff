// Contact generation: A's triangle faces against B's faces, heightmap triangles or point
// cloud. Dual tree walks find the candidate pairs, box and plane gaps reject most of them,
// GJK (with EPA on overlap) names the closest features, and features meeting face to face,
// edge to face or face to edge are clipped against each other into several points.
#include <cmath>

#include "engine/collision/KvConvexSupport.h"
#include "engine/collision/KvFaceSupport.h"
#include "engine/collision/KvGeom.h"
#include "engine/collision/KvGjk.h"
#include "engine/contacts/KvContact.h"
#include "engine/containers/KvHandle.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMatter.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"
#include "engine/records/KvTruss.h"

namespace Lattix {

using Platform::Vec3;

namespace {

constexpr float Epsilon = KvGeom::Epsilon;
constexpr float NearOne = 0.99999988f;      // 1 - 2^-23
constexpr float MarginFactor = 0.9f;        // share of the two margins a contact keeps
constexpr float ReachPad = 0.01f;           // contacts reach this far beyond the motion
constexpr float SeparationPad = 0.001f;     // extra room of the cheap separation test
constexpr float AntiParallel = -0.999f;     // faces this opposed meet face to face
constexpr float CentroidFactor = 0.333333f; // not exactly a third: part of the result bits
constexpr float MinNormalSquared = 1e-12f;  // a plane test needs a face with an area

// The closest-feature direction of touching coplanar triangles can come out
// of the polytope far from unit length (or not finite); pushing along it would
// blow the body apart, so such a pair gives no point this substep.
bool UsableNormal(const Vec3& _n) {
    // The squared length must lie between 0.9 and 1.1, a length of roughly 0.95 to 1.05. A NaN
    // fails both comparisons and so counts as unusable.
    const float lengthSquared = KvMath::dot(_n, _n);
    return lengthSquared > 0.9f && lengthSquared < 1.1f;
}

// The cast is unchecked: the shape must be a truss. Compute establishes this for A before anything
// else runs, and for B before the truss against truss walk.
const KvTruss& TrussOf(const KvShapeInstance& _s) { return *static_cast<const KvTruss*>(_s.shape->resource); }

// A face's matter slot, its corner indices and their positions in the shape's points.
uint32_t Corners(const KvShapeInstance& _s, const KvArray<uint32_t>& _faceCorners, const KvArray<uint32_t>& _faceMatter,
                 uint32_t _face, uint32_t* _corners, Vec3* _positions) {
    // Three consecutive entries belong to a face. The corners are filled even when the returned
    // slot is KvNone, the value on which callers drop the face.
    for (uint32_t k = 0; k < 3; ++k) {
        _corners[k] = _faceCorners[3 * _face + k];
        _positions[k] = KvXyz(_s.vertices[_corners[k]]);
    }
    return _faceMatter[_face];
}

uint32_t TrussCorners(const KvShapeInstance& _s, uint32_t _face, uint32_t* _corners, Vec3* _positions) {
    const KvTruss& truss = TrussOf(_s);
    return Corners(_s, truss.faceNodes, truss.faceMatter, _face, _corners, _positions);
}

// The number of the edge joining two corners, as the shape's edge neighbours count them.
uint32_t EdgeNumber(uint32_t _i, uint32_t _j) {
    // Corners 0 and 1 give edge 0, corners 1 and 2 give edge 1, and corners 0 and 2 give edge 2,
    // in either order. The closing edge needs its own case because its lower corner is 0 as well.
    const uint32_t lo = _i < _j ? _i : _j;
    const uint32_t hi = _i < _j ? _j : _i;
    return lo == 0 && hi == 2 ? 2u : lo;
}

Vec3 Centroid(const Vec3* _p) { return ((_p[0] + _p[1]) + _p[2]) * CentroidFactor; }

} // namespace

// The stream is emptied before the first early return, so a pair whose A is no truss, or whose B
// has a type not listed here, ends up with no points instead of those of the last call. From here
// each branch walks the trees down to face pairs, and the surviving pairs end in Emit.
void KvContact::Compute(float _dT) {
    (void)_dT;
    data.Clear();
    KvShapeInstance* a = ShapeA();
    if (a->Type() != KvShapeTruss) return;
    KvShapeInstance* b = ShapeB();
    switch (b->Type()) {
    case KvShapeTruss:
        TrussTrussContact(*a, *b);
        break;
    case KvShapeMesh:
        TrussMeshContact(*a, *b);
        break;
    case KvShapeTerrain:
        TrussTerrainContact(*a, *b);
        break;
    case KvShapeConvex:
        TrussConvexContact(*a, *b);
        break;
    default:
        break;
    }
}

void KvContact::TrussTrussContact(KvShapeInstance& _a, KvShapeInstance& _b) {
    // The two shifts add up to how far the shapes may close in on each other; FaceFaceContact adds
    // ReachPad and accepts separations up to that sum.
    const float shift = _a.shift + _b.shift;
    // KvNone is no node index, so a tree without a root must stop here, before the walk asks for
    // its volume.
    if (_a.tree.rootID == KvNone || _b.tree.rootID == KvNone) return;
    PairsTT(_a, _b, _a.tree.rootID, _b.tree.rootID, shift);
}

void KvContact::TrussMeshContact(KvShapeInstance& _a, KvShapeInstance& _b) {
    const float shift = _a.shift + _b.shift;
    if (_a.tree.rootID == KvNone || _b.tree.rootID == KvNone) return;
    // The plane margin depends on the two shapes alone, so it is worked out once and handed down
    // the whole walk. It is the same share of the margins that FaceFaceContact subtracts.
    const float planeMargin = (_b.Margin() + _a.Margin()) * MarginFactor;
    PairsTM(_a, _b, _a.tree.rootID, _b.tree.rootID, shift, planeMargin, _b.GetRigid() != nullptr);
}

void KvContact::TrussConvexContact(KvShapeInstance& _a, KvShapeInstance& _b) {
    const float shift = _a.shift + _b.shift;
    if (_a.tree.rootID == KvNone) return;
    // B has no tree to descend here: its bounds are taken once and A's tree is walked against that
    // single box.
    const KvBounds box = _b.GetBounds();
    QueryConvex(_a, _b, _a.tree.rootID, box, shift, _b.GetRigid() != nullptr);
}

// Walks both trees together. When the boxes overlap, the node that is not a leaf is opened, or
// both are; two leaves go to the face test. The visiting order decides the order of the records
// and, since AddUnique keeps the first of equal pairs, also which one survives.
void KvContact::PairsTT(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _nodeA, uint32_t _nodeB, float _shift) {
    const KvAATree& ta = _a.tree;
    const KvAATree& tb = _b.tree;
    // A miss drops every pair below these two nodes at once.
    while (KvBounds::Overlap(ta.Volume(_nodeA), tb.Volume(_nodeB))) {
        const bool leafA = ta.IsLeaf(_nodeA);
        const bool leafB = tb.IsLeaf(_nodeB);
        if (leafA && leafB) {
            TrussTrussFaces(_a, _b, ta.Data(_nodeA), tb.Data(_nodeB), _shift);
            return;
        }
        // B cannot be opened further, so only A descends: one child by recursion, the other by
        // going round the loop, which spares a stack frame.
        if (leafB) {
            PairsTT(_a, _b, ta.Child0(_nodeA), _nodeB, _shift);
            _nodeA = ta.Child1(_nodeA);
        } else if (leafA) {
            PairsTT(_a, _b, _nodeA, tb.Child0(_nodeB), _shift);
            _nodeB = tb.Child1(_nodeB);
        } else {
            // Two inner nodes make four child pairs. Three are recursed into and the fourth
            // becomes the loop's next pair, so both node variables may be changed only after the
            // last recursive call.
            PairsTT(_a, _b, ta.Child0(_nodeA), tb.Child0(_nodeB), _shift);
            PairsTT(_a, _b, ta.Child1(_nodeA), tb.Child0(_nodeB), _shift);
            PairsTT(_a, _b, ta.Child0(_nodeA), tb.Child1(_nodeB), _shift);
            _nodeA = ta.Child1(_nodeA);
            _nodeB = tb.Child1(_nodeB);
        }
    }
}

// Same walk as PairsTT, with one more rejection once B is down to a single face: the boxes of a
// slanted triangle overlap much that its plane does not come near.
void KvContact::PairsTM(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _nodeA, uint32_t _nodeB, float _shift,
                        float _planeMargin, bool _rigid) {
    const KvAATree& ta = _a.tree;
    const KvAATree& tb = _b.tree;
    const KvMesh& mesh = *_b.GetMesh();
    while (KvBounds::Overlap(ta.Volume(_nodeA), tb.Volume(_nodeB))) {
        const bool leafA = ta.IsLeaf(_nodeA);
        const bool leafB = tb.IsLeaf(_nodeB);
        if (leafA && leafB) {
            TrussMeshFaces(_a, _b, ta.Data(_nodeA), tb.Data(_nodeB), _shift, _rigid);
            return;
        }
        if (leafB) {
            // A subtree wholly on one side of the mesh face's plane cannot touch it.
            const uint32_t* v = mesh.faceVertices.Ptr + 3 * tb.Data(_nodeB);
            const Vec3 p0 = KvXyz(_b.vertices[v[0]]);
            const Vec3 normal = KvMath::cross((KvXyz(_b.vertices[v[1]]) - p0), (KvXyz(_b.vertices[v[2]]) - p0));
            // The test is repeated at each level because A's volume shrinks on the way down; a
            // subtree that passes as a whole may still lose one of its children here.
            if (!KvGeom::PlaneBoundsTest(p0, normal, ta.Volume(_nodeA), _planeMargin)) return;
            PairsTM(_a, _b, ta.Child0(_nodeA), _nodeB, _shift, _planeMargin, _rigid);
            _nodeA = ta.Child1(_nodeA);
        } else if (leafA) {
            PairsTM(_a, _b, _nodeA, tb.Child0(_nodeB), _shift, _planeMargin, _rigid);
            _nodeB = tb.Child1(_nodeB);
        } else {
            // As in PairsTT, the pair of second children is left to the loop.
            PairsTM(_a, _b, ta.Child0(_nodeA), tb.Child0(_nodeB), _shift, _planeMargin, _rigid);
            PairsTM(_a, _b, ta.Child1(_nodeA), tb.Child0(_nodeB), _shift, _planeMargin, _rigid);
            PairsTM(_a, _b, ta.Child0(_nodeA), tb.Child1(_nodeB), _shift, _planeMargin, _rigid);
            _nodeA = ta.Child1(_nodeA);
            _nodeB = tb.Child1(_nodeB);
        }
    }
}

void KvContact::TrussTrussFaces(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, uint32_t _faceB,
                                float _shift) {
    uint32_t ai[3], bi[3];
    Vec3 pa[3], pb[3];
    const uint32_t slotA = TrussCorners(_a, _faceA, ai, pa);
    // A face without a matter slot takes no part in contacts, so it is dropped before the costlier
    // distance query.
    if (slotA == KvNone) return;
    const uint32_t slotB = TrussCorners(_b, _faceB, bi, pb);
    if (slotB == KvNone) return;
    Features f;
    if (!FaceFaceContact(pa, _a.Margin(), pb, _b.Margin(), _shift, f)) return;
    // Gen only points at the local corner arrays and at the lists in f, so it must not outlive
    // this call. The two zeros are friction values that CombineFriction fills in next.
    Gen g{ai, f.listA, bi, f.listB, f.n, f.d, 0.0f, 0.0f, GenSoftB, false};
    KvMatter::CombineFriction(_a.GetMatter(slotA), _b.GetMatter(slotB), g.f0, g.f1);
    ProcessFeatures(g, pa, pb, f.countA, f.weightA, f.countB, f.weightB);
}

void KvContact::TrussMeshFaces(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, uint32_t _faceB, float _shift,
                               bool _rigid) {
    uint32_t ai[3], bi[3];
    Vec3 pa[3], pb[3];
    const uint32_t slotA = TrussCorners(_a, _faceA, ai, pa);
    if (slotA == KvNone) return;
    const KvMesh& mesh = *_b.GetMesh();
    const uint32_t slotB = Corners(_b, mesh.faceVertices, mesh.faceMatter, _faceB, bi, pb);
    if (slotB == KvNone) return;
    Features f;
    if (!FaceFaceContact(pa, _a.Margin(), pb, _b.Margin(), _shift, f)) return;
    Gen g{ai, f.listA, bi, f.listB, f.n, f.d, 0.0f, 0.0f, _rigid ? GenRigidB : GenStaticB, false};
    // A mesh's vertex or edge acts only on normals within its region, so a body sliding
    // over a seam is not caught on the inner edge.
    if (f.countB == 1 && f.countA <= 2) {
        // The region test looks at the mesh side only. Setting countA to 0 is how a pair is
        // cancelled: ProcessFeatures returns at once on a count outside 1 to 3.
        if (!_b.CheckVertexRegion(_faceB, f.listB[0], f.n)) f.countA = 0;
    } else if (f.countB == 2) {
        // A vertex or edge of A is filtered by the edge's region. A whole face of A is not: it
        // goes on to be clipped, with a flag that makes Emit place its node contacts as face
        // points.
        if (f.countA <= 2) {
            if (!_b.CheckEdgeRegion(_faceB, EdgeNumber(f.listB[0], f.listB[1]), f.n)) f.countA = 0;
        } else if (f.countA == 3) {
            g.meshFaceEdge = true;
        }
    }
    KvMatter::CombineFriction(_a.GetMatter(slotA), _b.GetMatter(slotB), g.f0, g.f1);
    ProcessFeatures(g, pa, pb, f.countA, f.weightA, f.countB, f.weightB);
}

// Maps A's bounds to a range of heightmap cells and tests both triangles of each cell. Only the
// translation of B's transform is used, so the grid stays aligned with the world axes.
void KvContact::TrussTerrainContact(KvShapeInstance& _a, KvShapeInstance& _b) {
    const KvTerrain& terrain = *_b.GetTerrain();
    const Vec3 o = KvTranslation(_b.GetTransform());
    const KvBounds box = _a.GetBounds();
    const float shift = _a.shift + _b.shift;
    // A row of 101 samples has 100 cells. With extents of 100 each cell is one unit wide, and a
    // box from 12.3 to 14.6 gives x0 = 12 and x1 = 15.
    const float nx = float(int32_t(terrain.size[0]) - 1);
    const float nz = float(int32_t(terrain.size[1]) - 1);
    // Compared as floats before any conversion, so a far or NaN box stops here.
    const float x0 = std::floor((box.min.x - o.x) / terrain.extents.x * nx);
    // Written as a negated comparison so that NaN, which fails each comparison, also returns.
    if (!(x0 < nx)) return;
    const float x1 = std::ceil((box.max.x - o.x) / terrain.extents.x * nx);
    // A box that ends at or before the terrain's first sample has x1 of 0 or less and touches no
    // cell.
    if (!(x1 >= 1.0f)) return;
    const float z0 = std::floor((box.min.z - o.z) / terrain.extents.z * nz);
    if (!(z0 < nz)) return;
    const float z1 = std::ceil((box.max.z - o.z) / terrain.extents.z * nz);
    if (!(z1 >= 1.0f)) return;
    // TerrainTriangle passes the root on without looking at it, so an empty tree must stop here.
    if (_a.tree.rootID == KvNone) return;

    // The clamp comes before the conversion because a float outside the integer range has no
    // defined result. Both ends are inclusive cell numbers, the last being nx - 1, since cell x
    // also reads sample x + 1.
    const int32_t xs = int32_t(x0 > 0.0f ? x0 : 0.0f);
    const int32_t xe = int32_t(x1 < nx - 1.0f ? x1 : nx - 1.0f);
    const int32_t zs = int32_t(z0 > 0.0f ? z0 : 0.0f);
    const int32_t ze = int32_t(z1 < nz - 1.0f ? z1 : nz - 1.0f);
    const uint32_t row = terrain.size[0];
    const float marginB = _b.Margin();
    for (int32_t z = zs; z <= ze; ++z) {
        const uint32_t r0 = uint32_t(z) * row;
        const uint32_t r1 = uint32_t(z + 1) * row;
        for (int32_t x = xs; x <= xe; ++x) {
            const uint32_t ux = uint32_t(x);
            // Samples are numbered row by row. With 5 samples in a row, cell x = 2, z = 1 has r0 =
            // 5 and r1 = 10: the triangles are 7, 13, 8 and 7, 12, 13. They share the diagonal
            // 7-13 and have the same winding.
            const uint32_t first[3] = {r0 + ux, r1 + ux + 1, r0 + ux + 1};
            TerrainTriangle(_a, _b, o, first, shift, marginB);
            const uint32_t second[3] = {r0 + ux, r1 + ux, r1 + ux + 1};
            TerrainTriangle(_a, _b, o, second, shift, marginB);
        }
    }
}

void KvContact::TerrainTriangle(KvShapeInstance& _a, KvShapeInstance& _b, const Vec3& _origin, const uint32_t* _samples,
                                float _shift, float _marginB) {
    const KvTerrain& terrain = *_b.GetTerrain();
    const uint32_t length = uint32_t(terrain.heightmap.Length);
    // The grid size and the length of the heightmap are separate values, so each sample number is
    // checked before Point is asked for it.
    if (_samples[0] >= length || _samples[1] >= length || _samples[2] >= length) return;
    Vec3 corners[3];
    for (uint32_t k = 0; k < 3; ++k) corners[k] = _origin + terrain.Point(_samples[k]);
    Vec3 lo = corners[0], hi = corners[0];
    for (uint32_t k = 1; k < 3; ++k) {
        lo = Vec3{KvMath::Min(lo.x, corners[k].x), KvMath::Min(lo.y, corners[k].y), KvMath::Min(lo.z, corners[k].z)};
        hi = Vec3{KvMath::Max(hi.x, corners[k].x), KvMath::Max(hi.y, corners[k].y), KvMath::Max(hi.z, corners[k].z)};
    }
    // The box of the bare triangle is widened by B's margin on each side; without it a face
    // resting on the margin of a flat triangle could miss the overlap test.
    const KvBounds box(lo.x - _marginB, lo.y - _marginB, lo.z - _marginB, 0.0f, hi.x + _marginB, hi.y + _marginB,
                       hi.z + _marginB, 0.0f);
    QueryTerrain(_a, _b, _a.tree.rootID, box, _samples, corners, _shift);
}

// Descends A's tree only: the first child by recursion, the second by the loop, until a leaf face
// meets the triangle or the boxes part.
void KvContact::QueryTerrain(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _node, const KvBounds& _box,
                             const uint32_t* _samples, const Vec3* _corners, float _shift) {
    const KvAATree& ta = _a.tree;
    while (KvBounds::Overlap(ta.Volume(_node), _box)) {
        if (ta.IsLeaf(_node)) {
            TerrainFace(_a, _b, ta.Data(_node), _samples, _corners, _shift);
            return;
        }
        QueryTerrain(_a, _b, ta.Child0(_node), _box, _samples, _corners, _shift);
        _node = ta.Child1(_node);
    }
}

void KvContact::TerrainFace(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, const uint32_t* _samples,
                            const Vec3* _corners, float _shift) {
    uint32_t ai[3];
    Vec3 pa[3];
    const uint32_t slotA = TrussCorners(_a, _faceA, ai, pa);
    if (slotA == KvNone) return;
    Features f;
    if (!FaceFaceContact(pa, _a.Margin(), _corners, _b.Margin(), _shift, f)) return;
    const KvTerrain& terrain = *_b.GetTerrain();
    // Unlike the mesh case, the region tests apply whatever feature A has, a whole face included.
    // They take sample numbers, so the corner numbers in listB are first looked up in _samples.
    if (f.countB == 1) {
        if (!terrain.CheckPointRegion(_samples[f.listB[0]], f.n)) f.countA = 0;
    } else if (f.countB == 2) {
        if (!terrain.CheckEdgeRegion(_samples[f.listB[0]], _samples[f.listB[1]], f.n)) f.countA = 0;
    }
    Gen g{ai, f.listA, _samples, f.listB, f.n, f.d, 0.0f, 0.0f, GenStaticB, false};
    // The whole terrain uses matter slot 0; there is no slot per triangle.
    KvMatter::CombineFriction(_a.GetMatter(slotA), _b.GetMatter(0), g.f0, g.f1);
    ProcessFeatures(g, pa, _corners, f.countA, f.weightA, f.countB, f.weightB);
}

void KvContact::QueryConvex(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _node, const KvBounds& _box,
                            float _shift, bool _rigid) {
    const KvAATree& ta = _a.tree;
    // The box is that of the entire convex, so faces of A near an empty corner of it still get
    // through and are sorted out by the distance query in ConvexFace.
    while (KvBounds::Overlap(ta.Volume(_node), _box)) {
        if (ta.IsLeaf(_node)) {
            ConvexFace(_a, _b, ta.Data(_node), _shift, _rigid);
            return;
        }
        QueryConvex(_a, _b, ta.Child0(_node), _box, _shift, _rigid);
        _node = ta.Child1(_node);
    }
}

void KvContact::ConvexFace(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, float _shift, bool _rigid) {
    uint32_t ai[3];
    Vec3 pa[3];
    const uint32_t slotA = TrussCorners(_a, _faceA, ai, pa);
    if (slotA == KvNone) return;
    Features f;
    // The convex's own margin goes in separately from the two shape margins, because it is
    // subtracted in full while those are scaled by MarginFactor.
    if (!FaceConvexContact(pa, _a.Margin(), _b, _b.Margin(), _b.GetConvex()->margin, _shift, f)) return;
    // There is no feature list for B, so B(k) must not be called with this Gen. That holds because
    // the mode is never GenSoftB here, and Emit reads B's nodes in that mode alone.
    Gen g{ai, f.listA, nullptr, nullptr, f.n, f.d, 0.0f, 0.0f, _rigid ? GenRigidB : GenStaticB, false};
    KvMatter::CombineFriction(_a.GetMatter(slotA), _b.GetMatter(0), g.f0, g.f1);
    // The kinds are picked for their A half: outside GenSoftB, Emit turns NN into a node point, EE
    // into an edge point and FN into a face point. The zeros in B's places are not read.
    switch (f.countA) {
    case 1:
        Emit(g, KvKindNN, 0, 0, 0, 0, 1.0f, 0.0f);
        break;
    case 2:
        Emit(g, KvKindEE, 0, 1, 0, 0, f.weightA[1], 0.0f);
        break;
    case 3:
        Emit(g, KvKindFN, 0, 1, 2, 0, f.weightA[1], f.weightA[2]);
        break;
    default:
        break;
    }
}

// Runs from cheap to costly: facing, box and plane gaps, then GJK. The result counts only on true,
// although the early part of _out is always set. On true, n and d hold for the whole pair,
// whatever number of points is later made from it.
bool KvContact::FaceFaceContact(const Vec3* _a, float _marginA, const Vec3* _b, float _marginB, float _shift,
                                Features& _out) {
    _out.n = Vec3{0.0f, 0.0f, 0.0f};
    _out.d = 0.0f;
    _out.countA = 0;
    _out.countB = 0;
    const Vec3 hA = Normalize(KvMath::cross((_a[1] - _a[0]), (_a[2] - _a[0])));
    const Vec3 hB = Normalize(KvMath::cross((_b[1] - _b[0]), (_b[2] - _b[0])));
    const float facing = KvMath::dot(hA, hB);
    // The face normals must oppose each other or be at most about perpendicular; faces looking the
    // same way would touch from behind.
    if (facing > Epsilon) return false;
    // With margins of 0.02 and 0.03, m is 0.045. At a shift of 0 the reach is 0.01, so corners
    // 0.05 apart give d = 0.005 and count, while 0.06 gives 0.015 and does not.
    const float m = (_marginA + _marginB) * MarginFactor;
    const float reach = _shift + ReachPad;
    // Separated measures between bare corners, so m is added back to the limit. The pad keeps a
    // pair at the very edge of reach from being lost to rounding before GJK has measured it.
    if (Separated(_a, _b, (reach + m) + SeparationPad)) return false;

    KvGjk gjk{};
    // The difference of the centroids is the starting direction and, like v, runs from B to A.
    const float distance = gjk.Distance(KvFaceSupport(_a[0], _a[1], _a[2]), KvFaceSupport(_b[0], _b[1], _b[2]),
                                        (Centroid(_a) - Centroid(_b)));
    const Vec3 v = gjk.v;
    if (!UsableNormal(v)) return false;
    // As v runs from B to A, A's outward normal has to point against it and B's along it. A pair
    // that breaks this would be pushed out through the back of a face.
    if (KvMath::dot(hA, v) > Epsilon || KvMath::dot(hB, v) < -Epsilon) return false;
    _out.n = v;
    _out.d = distance - m;
    // The negated form also turns away a NaN separation.
    if (!(_out.d <= reach)) return false;
    // A dot product below -0.999 means the faces are within about 2.6 degrees of parallel. The
    // nearest points are then hardly unique and a single vertex or edge would hold the contact
    // badly.
    if (facing < AntiParallel) {
        // Parallel faces meet over an area: clip them whole.
        _out.countA = _out.countB = 3;
        // The corner lists become 0, 1, 2. The weights may stay zero because ClipFaceFace derives
        // its own and does not read them.
        for (uint32_t k = 0; k < 3; ++k) {
            _out.listA[k] = _out.listB[k] = k;
            _out.weightA[k] = _out.weightB[k] = 0.0f;
        }
    } else {
        // v, the distance and the features all come from the same gjk object, so they describe its
        // last Distance call.
        _out.countA = gjk.GetFeature(0, _out.listA, _out.weightA);
        _out.countB = gjk.GetFeature(1, _out.listB, _out.weightB);
    }
    return true;
}

// Same steps as FaceFaceContact without the cheap separation test and without features for B:
// countB stays 0, and the caller uses A's side only.
bool KvContact::FaceConvexContact(const Vec3* _a, float _marginA, const KvShapeInstance& _b, float _marginB,
                                  float _convexMargin, float _shift, Features& _out) {
    _out.n = Vec3{0.0f, 0.0f, 0.0f};
    _out.d = 0.0f;
    _out.countA = 0;
    _out.countB = 0;
    const Vec3 fn = KvMath::cross((_a[1] - _a[0]), (_a[2] - _a[0]));
    KvGjk gjk{};
    const float distance = gjk.Distance(KvFaceSupport(_a[0], _a[1], _a[2]),
                                        KvConvexSupport{_b.vertices.Ptr, uint32_t(_b.vertices.Length)}, (-fn));
    if (!UsableNormal(gjk.v)) return false;
    // fn is not normalised: its length is twice the face's area. A face without area gives a
    // product of 0 and is rejected here, as is one that does not look towards the cloud.
    if (KvMath::dot(fn, gjk.v) > -Epsilon) return false;
    _out.n = gjk.v;
    _out.d = (distance - (_marginA + _marginB) * MarginFactor) - _convexMargin;
    if (!(_out.d <= _shift + ReachPad)) return false;
    _out.countA = gjk.GetFeature(0, _out.listA, _out.weightA);
    return true;
}

// Each test gives a lower bound of the true distance, so true is a proof of separation, while
// false only means that GJK has to decide.
bool KvContact::Separated(const Vec3* _a, const Vec3* _b, float _limit) {
    const float a[3][3] = {{_a[0].x, _a[1].x, _a[2].x}, {_a[0].y, _a[1].y, _a[2].y}, {_a[0].z, _a[1].z, _a[2].z}};
    const float b[3][3] = {{_b[0].x, _b[1].x, _b[2].x}, {_b[0].y, _b[1].y, _b[2].y}, {_b[0].z, _b[1].z, _b[2].z}};
    float gap = -KvMath::SIMD_MAX.x;
    for (int axis = 0; axis < 3; ++axis) {
        const float minA = KvMath::Min(a[axis][0], KvMath::Min(a[axis][1], a[axis][2]));
        const float maxA = KvMath::Max(a[axis][0], KvMath::Max(a[axis][1], a[axis][2]));
        const float minB = KvMath::Min(b[axis][0], KvMath::Min(b[axis][1], b[axis][2]));
        const float maxB = KvMath::Max(b[axis][0], KvMath::Max(b[axis][1], b[axis][2]));
        // Per axis at most one of the differences is positive; both are negative or zero where the
        // intervals overlap. Gaps of 0.3, -0.1 and -0.2 leave 0.3, and a distance cannot be less
        // than its part along one axis.
        gap = KvMath::Max(gap, KvMath::Max(minB - maxA, minA - maxB));
    }
    if (gap > _limit) return true;
    // Squaring lets PlaneSeparation do without a root, but loses the sign, so the limit must not
    // be negative.
    const float limit2 = _limit * _limit;
    const Vec3 nB = KvMath::cross((_b[1] - _b[0]), (_b[2] - _b[0]));
    const float nnB = KvMath::dot(nB, nB);
    // The area check comes first because the normal of a sliver is mostly rounding error and its
    // plane would say nothing reliable.
    if (nnB > MinNormalSquared && PlaneSeparation(_b[0], nB, _a[0], _a[1], _a[2], nnB, limit2)) return true;
    const Vec3 nA = KvMath::cross((_a[1] - _a[0]), (_a[2] - _a[0]));
    const float nnA = KvMath::dot(nA, nA);
    return nnA > MinNormalSquared && PlaneSeparation(_a[0], nA, _b[0], _b[1], _b[2], nnA, limit2);
}

// The dot products are distances multiplied by the length of _n, so both sides are compared
// squared with _nn on the limit's side. For _n = (0, 0, 2), _nn is 4: points 0.3 above the plane
// give g = 0.6, and with a limit of 0.1 the test is 0.36 > 0.04, which separates them.
bool KvContact::PlaneSeparation(const Vec3& _o, const Vec3& _n, const Vec3& _p0, const Vec3& _p1, const Vec3& _p2,
                                float _nn, float _limit2) {
    const float d0 = KvMath::dot(_n, (_p0 - _o));
    const float d1 = KvMath::dot(_n, (_p1 - _o));
    const float d2 = KvMath::dot(_n, (_p2 - _o));
    const float lo = KvMath::Min(d0, KvMath::Min(d1, d2));
    const float hi = KvMath::Max(d0, KvMath::Max(d1, d2));
    float g;
    if (lo > 0.0f) {
        g = lo;
    } else if (hi < 0.0f) {
        g = -hi;
    } else {
        // The points lie on both sides of the plane or touch it, so this plane cannot separate
        // them.
        return false;
    }
    return g * g > _nn * _limit2;
}

// The result is only roughly of unit length, so the thresholds compared with its dot products are
// approximate too.
Vec3 KvContact::Normalize(const Vec3& _v) { return _v * KvMath::rsqrt_est(KvMath::dot(_v, _v)); }

// Positions arrive in corner order and weights in feature order. The loops below bring the
// positions into feature order, so entry k means the same corner in fa, in the weights and in
// A(k).
void KvContact::ProcessFeatures(const Gen& _g, const Vec3* _a, const Vec3* _b, uint32_t _countA, const float* _weightA,
                                uint32_t _countB, const float* _weightB) {
    // Pairs cancelled by a region test arrive with a count of 0 and end here.
    if (_countA < 1 || _countA > 3 || _countB < 1 || _countB > 3) return;
    Vec3 fa[3], fb[3];
    for (uint32_t k = 0; k < _countA; ++k) fa[k] = _a[_g.afi[k]];
    for (uint32_t k = 0; k < _countB; ++k) fb[k] = _b[_g.bfi[k]];
    // Against a static or rigid-borne shape Emit drops B's side, so the node-edge and
    // node-face rows become node points and the edge-node row an edge point, as they should.
    switch (_countA * 4 + _countB) {
    // Since a count is at most 3, multiplying A's by 4 keeps the sums apart: 5 is vertex against
    // vertex, 11 is edge against face, 15 is face against face.
    case 1 * 4 + 1:
        Emit(_g, KvKindNN, 0, 0, 0, 0, 1.0f, 0.0f);
        break;
    case 1 * 4 + 2:
        // The weight handed on for an edge is that of its second entry; the first has the rest.
        // For a face, the weights of the second and third entries are given.
        Emit(_g, KvKindNE, 0, 0, 1, 0, _weightB[1], 0.0f);
        break;
    case 1 * 4 + 3:
        Emit(_g, KvKindNF, 0, 0, 1, 2, _weightB[1], _weightB[2]);
        break;
    case 2 * 4 + 1:
        Emit(_g, KvKindEN, 0, 1, 0, 0, _weightA[1], 0.0f);
        break;
    case 2 * 4 + 2:
        Emit(_g, KvKindEE, 0, 1, 0, 1, _weightA[1], _weightB[1]);
        break;
    // Once an edge or face lies against a face, one closest point would let the body tip over, so
    // these cases are clipped into several.
    case 2 * 4 + 3:
        ClipEdgeFace(_g, fa, fb);
        break;
    case 3 * 4 + 1:
        Emit(_g, KvKindFN, 0, 1, 2, 0, _weightA[1], _weightA[2]);
        break;
    case 3 * 4 + 2:
        ClipFaceEdge(_g, fa, fb);
        break;
    case 3 * 4 + 3:
        ClipFaceFace(_g, fa, fb);
        break;
    default:
        break;
    }
}

void KvContact::ClipVertexA(const Gen& _g, uint32_t _k, float _u, float _v) {
    const float w = (1.0f - _u) - _v;
    if (_u > NearOne)
        Emit(_g, KvKindNN, _k, 1, 0, 0, 1.0f, 0.0f);
    else if (_v > NearOne)
        Emit(_g, KvKindNN, _k, 2, 0, 0, 1.0f, 0.0f);
    else if (w > NearOne)
        Emit(_g, KvKindNN, _k, 0, 0, 0, 1.0f, 0.0f);
    else if (_u < Epsilon)
        Emit(_g, KvKindNE, _k, 2, 0, 0, w, 0.0f);
    else if (_v < Epsilon)
        Emit(_g, KvKindNE, _k, 0, 1, 0, _u, 0.0f);
    else if (w < Epsilon)
        Emit(_g, KvKindNE, _k, 1, 2, 0, _v, 0.0f);
    else
        Emit(_g, KvKindNF, _k, 0, 1, 2, _u, _v);
}

// The mirror of ClipVertexA, with the weights on A's face. With u = 0 and v = 0.4, w is 0.6 and
// the spot lies on edge 2-0, so s = 0.6 belongs to corner 0, the second one named.
void KvContact::ClipVertexB(const Gen& _g, uint32_t _k, float _u, float _v) {
    const float w = (1.0f - _u) - _v;
    if (_u > NearOne)
        Emit(_g, KvKindNN, 1, _k, 0, 0, 1.0f, 0.0f);
    else if (_v > NearOne)
        Emit(_g, KvKindNN, 2, _k, 0, 0, 1.0f, 0.0f);
    else if (w > NearOne)
        Emit(_g, KvKindNN, 0, _k, 0, 0, 1.0f, 0.0f);
    else if (_u < Epsilon)
        Emit(_g, KvKindEN, 2, 0, _k, 0, w, 0.0f);
    else if (_v < Epsilon)
        Emit(_g, KvKindEN, 0, 1, _k, 0, _u, 0.0f);
    else if (w < Epsilon)
        Emit(_g, KvKindEN, 1, 2, _k, 0, _v, 0.0f);
    else
        Emit(_g, KvKindFN, 0, 1, 2, _k, _u, _v);
}

// The overlap of two triangles has its corners at vertices of one inside the other and at
// crossings of their edges, so these two loops find them all. Each point gets the pair's common
// normal and separation.
void KvContact::ClipFaceFace(const Gen& _g, const Vec3* _a, const Vec3* _b) {
    float u, v;
    for (uint32_t i = 0; i < 3; ++i) {
        if (KvGeom::PointInTriangle(_a[i], _b[0], _b[1], _b[2], u, v)) ClipVertexA(_g, i, u, v);
        if (KvGeom::PointInTriangle(_b[i], _a[0], _a[1], _a[2], u, v)) ClipVertexB(_g, i, u, v);
    }
    float s, t;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t i1 = (i + 1) % 3;
        for (uint32_t j = 0; j < 3; ++j) {
            const uint32_t j1 = (j + 1) % 3;
            if (!KvGeom::SegmentsIntersect(_a[i], _a[i1], _b[j], _b[j1], s, t)) continue;
            // A crossing at the end of an edge is a vertex on the other face's border, which the
            // loop above has to cover; only crossings strictly inside both edges are new.
            if (s > Epsilon && s < NearOne && t > Epsilon && t < NearOne) Emit(_g, KvKindEE, i, i1, j, j1, s, t);
        }
    }
}

// Cuts A's edge to the part that lies over B's face: its own ends where they are inside, and the
// places where it crosses the sides.
void KvContact::ClipEdgeFace(const Gen& _g, const Vec3* _a, const Vec3* _b) {
    float u, v;
    for (uint32_t k = 0; k < 2; ++k) {
        if (KvGeom::PointInTriangle(_a[k], _b[0], _b[1], _b[2], u, v)) ClipVertexA(_g, k, u, v);
    }
    float s, t;
    for (uint32_t j = 0; j < 3; ++j) {
        const uint32_t j1 = (j + 1) % 3;
        if (!KvGeom::SegmentsIntersect(_a[0], _a[1], _b[j], _b[j1], s, t)) continue;
        // Crossings at the ends of A's edge are left out, as those are vertices for the loop
        // above.
        if (!(s > Epsilon && s < NearOne)) continue;
        // A crossing at a corner of B is stored against that node. It turns up on both sides that
        // meet there: for corner 1 with t near 1 on side 0-1 and near 0 on side 1-2. The two name
        // the same features, and the Add method merges them.
        if (t < Epsilon)
            Emit(_g, KvKindEN, 0, 1, j, 0, s, 0.0f);
        else if (t > NearOne)
            Emit(_g, KvKindEN, 0, 1, j1, 0, s, 0.0f);
        else
            Emit(_g, KvKindEE, 0, 1, j, j1, s, t);
    }
}

// ClipEdgeFace with the roles exchanged: B's edge is cut by A's face, so the ends are tested with
// ClipVertexB.
void KvContact::ClipFaceEdge(const Gen& _g, const Vec3* _a, const Vec3* _b) {
    float u, v;
    for (uint32_t k = 0; k < 2; ++k) {
        if (KvGeom::PointInTriangle(_b[k], _a[0], _a[1], _a[2], u, v)) ClipVertexB(_g, k, u, v);
    }
    float s, t; // s on B's edge, t on A's
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t i1 = (i + 1) % 3;
        if (!KvGeom::SegmentsIntersect(_b[0], _b[1], _a[i], _a[i1], s, t)) continue;
        if (!(s > Epsilon && s < NearOne)) continue;
        // In the node cases A's corner i or i1 meets B's edge and s stays B's weight. In the edge
        // case the weights are passed as t, s, because Emit expects A's weight first.
        if (t < Epsilon)
            Emit(_g, KvKindNE, i, 0, 1, 0, s, 0.0f);
        else if (t > NearOne)
            Emit(_g, KvKindNE, i1, 0, 1, 0, s, 0.0f);
        else
            Emit(_g, KvKindEE, i, i1, 0, 1, t, s);
    }
}

// The meaning of the four entries depends on the kind: A's entries come first and B's follow. For
// FN the first three are A's corners and _e is B's node; for NF, _a is A's node and the rest are
// B's corners.
void KvContact::Emit(const Gen& _g, int32_t _kind, uint32_t _a, uint32_t _b, uint32_t _c, uint32_t _e, float _s,
                     float _t) {
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    // This branch alone turns B's entries into node numbers, and it returns before the table
    // below, which stores nothing of B's feature.
    if (_g.mode == GenSoftB) {
        switch (_kind) {
        case KvKindNN:
            AddNN(NNPoint{A(_g, _a), B(_g, _b), _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        case KvKindNE:
            AddNE(NEPoint{A(_g, _a), B(_g, _b), B(_g, _c), _s, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        case KvKindEN:
            AddEN(ENPoint{A(_g, _a), A(_g, _b), B(_g, _c), _s, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        case KvKindEE:
            AddEE(EEPoint{A(_g, _a), A(_g, _b), B(_g, _c), B(_g, _e), _s, _t, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        case KvKindNF:
            AddNF(NFPoint{A(_g, _a), B(_g, _b), B(_g, _c), B(_g, _e), _s, _t, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        case KvKindFN:
            AddFN(FNPoint{A(_g, _a), A(_g, _b), A(_g, _c), B(_g, _e), _s, _t, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        default:
            break;
        }
        return;
    }
    const bool rigid = _g.mode == GenRigidB;
    switch (_kind) {
    case KvKindNN:
    case KvKindNE:
        // _a names one corner of A, and the weights put the point fully on it: 0 gives (0, 0), 1
        // gives (1, 0) and 2 gives (0, 1), the first corner having the rest.
        if (_g.meshFaceEdge) {
            // A's whole face against a mesh edge: the face point sits on the truss corner
            // that touches, so the push lands on that node.
            AddFX(rigid ? KvKindFXRigid : KvKindFX, FXPoint{A(_g, 0), A(_g, 1), A(_g, 2), _a == 1 ? 1.0f : 0.0f,
                                                            _a == 2 ? 1.0f : 0.0f, _g.n, _g.d, _g.f0, _g.f1, zero});
            break;
        }
        // Without the flag, only A's node matters, whether it met a vertex, an edge or a face of
        // B.
        [[fallthrough]];
    case KvKindNF:
        // Several triangles of B can reach the same node of A; AddNX leaves one record for it, the
        // one with the smallest separation.
        AddNX(rigid ? KvKindNXRigid : KvKindNX, NXPoint{A(_g, _a), _g.n, _g.d, _g.f0, _g.f1, zero});
        break;
    // Both kinds have A's edge in the first two entries and its weight in _s, so B's node or edge
    // can simply be left out.
    case KvKindEN:
    case KvKindEE:
        AddEX(rigid ? KvKindEXRigid : KvKindEX, EXPoint{A(_g, _a), A(_g, _b), _s, _g.n, _g.d, _g.f0, _g.f1, zero});
        break;
    case KvKindFN:
        AddFX(rigid ? KvKindFXRigid : KvKindFX,
              FXPoint{A(_g, _a), A(_g, _b), A(_g, _c), _s, _t, _g.n, _g.d, _g.f0, _g.f1, zero});
        break;
    default:
        break;
    }
}

} // namespace Lattix
