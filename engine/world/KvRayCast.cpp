/*
 * Finds where a ray of limited length first meets the world's objects, or a single shape. World
 * walks the object tree and hands each candidate leaf to Shape, which searches a face tree for
 * trusses and meshes or steps through the grid cells of a terrain. Both routes end in the same box
 * and triangle tests, and the query structs carry the nearest hit so far through the recursion.
 * The triangle test treats the ray as an endless line, so its callers must check the hit against
 * the segment afterwards.
 */
#include "engine/world/KvRayCast.h"

#include <cmath>

#include "engine/containers/KvHandle.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Vec3;
using Platform::Vec4;

namespace {

constexpr float FloatMax = 3.4028235e38f;

// When either value is NaN the comparison fails and _a is returned; Slab's argument order depends
// on this.
float Min(float _a, float _b) { return _b < _a ? _b : _a; }
float Max(float _a, float _b) { return _b > _a ? _b : _a; }

Vec3 Zero() { return Vec3{0.0f, 0.0f, 0.0f}; }

// The unit normal of a triangle from its edges, scaled by the bare estimate.
Vec3 FaceNormal(const Vec3& _e1, const Vec3& _e2) {
    const Vec3 n = KvMath::cross(_e1, _e2);
    return n * KvMath::rsqrt_est(KvMath::dot(n, n));
}

} // namespace

Vec3 KvRayCast::Unit(const Vec3& _direction) {
    // The direction may have any length except zero, which would produce NaN components.
    return _direction * (1.0f / std::sqrt(KvMath::dot(_direction, _direction)));
}

int64_t KvRayCast::Cell(float _u, float _cells) {
    const float c = _u * _cells;
    // Written as a negation so that NaN also ends up at -1. Limiting the result to -1.._cells
    // bounds the walk and keeps the integer conversion in range: with 4 cells, 0.6 gives 2, 1.5
    // gives 4 and -3 gives -1.
    if (!(c >= -1.0f)) return -1;
    if (c > _cells) return int64_t(_cells);
    return int64_t(std::floor(c));
}

bool KvRayCast::OnSegment(const Vec3& _origin, const Vec3& _unit, float _distance, const Vec3& _p) {
    // Only the position along the ray is measured, so _p must already lie on its line. Both ends
    // count as inside.
    const float t = KvMath::dot(_p - _origin, _unit);
    return t >= 0.0f && t <= _distance;
}

bool KvRayCast::World(KvWorld* _world, const Vec3& _origin, const Vec3& _direction, float _distance,
                      uint32_t _skipObjectID, uint32_t& _objectID, Vec3& _point, Vec3& _normal, uint32_t& _face) {
    // The outputs are set to the miss result first, so every early return leaves them defined.
    _objectID = KvNone;
    _point = Zero();
    _normal = Zero();
    _face = KvNone;

    WorldQuery q{};
    q.world = _world;
    q.origin = _origin;
    q.direction = _direction;
    q.distance = _distance;
    q.a = _origin;
    q.b = _origin + Unit(_direction) * _distance;
    q.best = FloatMax;
    q.skip = _skipObjectID;
    q.objectID = 0;
    q.face = 0;

    // An empty tree has no root box to read.
    if (_world->tree.rootID == KvNone) return false;
    QueryWorld(_world->tree, _world->tree.rootID, q);
    if (!q.hit) return false;
    _objectID = q.objectID;
    _point = q.point;
    _normal = q.normal;
    _face = q.face;
    return true;
}

void KvRayCast::QueryWorld(const KvAATree& _tree, uint32_t _node, WorldQuery& _q) {
    for (;;) {
        float tEnter;
        const KvBounds& box = _tree.Volume(_node);
        if (!Slab(_q.a, _q.b, box.min, box.max, tEnter)) return;
        if (_tree.IsLeaf(_node)) {
            const uint32_t objectID = _tree.Data(_node);
            KvWorld* w = _q.world;
            // A leaf that names the skipped object, or one that no longer exists, counts as a
            // miss.
            if (objectID == _q.skip || !w->objects.Exists(objectID)) return;
            const uint32_t shapeID = w->objects.Get(objectID).shapeID;
            // A box entered no nearer than the best hit can't improve on it, so the costlier shape
            // query is skipped.
            if (!w->shapes.Exists(shapeID) || !(_q.best > tEnter)) return;
            Vec3 point, normal;
            uint32_t face;
            // The results go into locals because a farther hit must not replace the one held in
            // _q.
            if (!Shape(w->shapes.Get(shapeID).instance, _q.origin, _q.direction, _q.distance, point, normal, face)) {
                return;
            }
            const Vec3 d = _q.origin - point;
            const float dist = std::sqrt(KvMath::dot(d, d));
            // The strict comparison keeps the first hit visited when two are equally far.
            if (dist < _q.best) {
                _q.best = dist;
                _q.point = point;
                _q.normal = normal;
                _q.objectID = objectID;
                _q.face = face;
                _q.hit = true;
            }
            return;
        }
        // Recursing into one child and looping on the other limits the call depth to the
        // first-child branches.
        QueryWorld(_tree, _tree.Child0(_node), _q);
        _node = _tree.Child1(_node);
    }
}

bool KvRayCast::Shape(KvShapeInstance* _si, const Vec3& _origin, const Vec3& _direction, float _distance, Vec3& _point,
                      Vec3& _normal, uint32_t& _face) {
    _point = Zero();
    _normal = Zero();
    _face = KvNone;
    const Vec3 unit = Unit(_direction);
    const Vec3 e = _origin + unit * _distance;

    switch (_si->Type()) {
    case KvShapeTruss:
    case KvShapeMesh: {
        if (_si->tree.rootID == KvNone) return false;
        FaceQuery q{};
        // No transform is applied to the ray, so the instance's vertices must be in the same space
        // as the origin.
        q.vertices = _si->vertices.Ptr;
        q.faces =
            _si->Type() == KvShapeTruss ? _si->GetTruss()->truss->faceNodes.Ptr : _si->GetMesh()->faceVertices.Ptr;
        q.a = _origin;
        q.b = e;
        q.best = FloatMax;
        q.unit = unit;
        q.distance = _distance;
        QueryFaces(_si->tree, _si->tree.rootID, q);
        if (!q.hit) return false;
        _point = q.point;
        _normal = q.normal;
        _face = q.face;
        return true;
    }
    case KvShapeTerrain:
        return Terrain(_si, _origin, _direction, _distance, _origin, e, _point, _normal, _face);
    default:
        return false;
    }
}

void KvRayCast::QueryFaces(const KvAATree& _tree, uint32_t _node, FaceQuery& _q) {
    for (;;) {
        float tEnter;
        const KvBounds& box = _tree.Volume(_node);
        if (!Slab(_q.a, _q.b, box.min, box.max, tEnter)) return;
        if (_tree.IsLeaf(_node)) {
            if (!(_q.best > tEnter)) return;
            const uint32_t f = _tree.Data(_node);
            const Vec3 a = KvXyz(_q.vertices[_q.faces[3 * f]]);
            const Vec3 b = KvXyz(_q.vertices[_q.faces[3 * f + 1]]);
            const Vec3 c = KvXyz(_q.vertices[_q.faces[3 * f + 2]]);
            float s, t;
            if (!TriangleSegment(a, b, c, _q.a, _q.b, s, t)) return;
            // t weighs the edge to b and s the edge to c, matching the order in which
            // TriangleSegment returns them.
            const Vec3 p = (a + (b - a) * t) + (c - a) * s;
            // The triangle's plane may be crossed behind the origin or past the end.
            if (!OnSegment(_q.a, _q.unit, _q.distance, p)) return;
            const Vec3 ap = p - _q.a;
            const float d = KvMath::sqrt(KvMath::dot(ap, ap));
            if (!(_q.best > d)) return;
            _q.best = d;
            _q.point = p;
            _q.normal = FaceNormal(b - a, c - a);
            _q.face = f;
            _q.hit = true;
            return;
        }
        QueryFaces(_tree, _tree.Child0(_node), _q);
        _node = _tree.Child1(_node);
    }
}

bool KvRayCast::Terrain(KvShapeInstance* _si, const Vec3& _origin, const Vec3& _direction, float _distance,
                        const Vec3& _a, const Vec3& _b, Vec3& _point, Vec3& _normal, uint32_t& _face) {
    const KvTerrain& tr = *_si->GetTerrain();
    // Only the translation is used, so the grid stays aligned with the x and z axes of the ray's
    // space.
    const Vec3 o = KvTranslation(_si->GetTransform());
    const Vec3 unit = Unit(_direction);
    const int64_t nx = tr.size[0], nz = tr.size[1];
    const float ex = tr.extents.x, ez = tr.extents.z;
    const float cellsX = float(nx - 1), cellsZ = float(nz - 1);

    // The walk runs to the segment's end, so it covers exactly the part of the
    // ray on which hits count.
    const float u0 = (_origin.x - o.x) / ex;
    const float u1 = (_b.x - o.x) / ex;
    const float g0 = (_origin.z - o.z) / ez;
    const float g1 = (_b.z - o.z) / ez;
    const int64_t x0 = Cell(u0, cellsX), x1 = Cell(u1, cellsX);
    const int64_t z0 = Cell(g0, cellsZ), z1 = Cell(g1, cellsZ);

    const int64_t sx = x1 < x0 ? -1 : (x1 > x0 ? 1 : 0);
    const int64_t sz = z1 < z0 ? -1 : (z1 > z0 ? 1 : 0);
    // The next grid line is at the cell's far side when moving up an axis and at its near side
    // when moving down.
    const int64_t ox = sx > 0 ? 1 : 0, oz = sz > 0 ? 1 : 0;
    // A walk needs one step per cell of difference on each axis; the allowance is twice that plus
    // 3, so rounding that makes it miss the end cell can't loop forever. From (0,0) to (3,2) takes
    // 5 steps and gets 13.
    int64_t budget = 2 * ((x1 > x0 ? x1 - x0 : x0 - x1) + (z1 > z0 ? z1 - z0 : z0 - z1)) + 3;

    int64_t x = x0, z = z0;
    for (;;) {
        // The walk may start or end outside the grid, where there are cells to cross but no
        // samples to read.
        if (x >= 0 && x < nx - 1 && z >= 0 && z < nz - 1) {
            const uint32_t i = uint32_t(x + z * nx);
            const uint32_t j = i + uint32_t(nx);
            const float margin = _si->Margin();
            // Both triangles wind so that their normals point up when the extents are positive.
            // With nx = 5, cell (1,2) has i = 11 and j = 16 and tests 11-17-12, then 11-16-17.
            if ((TerrainTriangle(tr, o, i, j + 1, i + 1, _a, _b, margin, _point, _normal) &&
                 OnSegment(_origin, unit, _distance, _point)) ||
                (TerrainTriangle(tr, o, i, j, j + 1, _a, _b, margin, _point, _normal) &&
                 OnSegment(_origin, unit, _distance, _point))) {
                // The face is the index of the cell's low corner sample, so both triangles of a
                // cell report the same value.
                _face = i;
                return true;
            }
        }
        if (x == x1 && z == z1) break;
        if (budget == 0) break;
        --budget;
        if (sx == 0) {
            z += sz;
        } else if (sz == 0) {
            x += sx;
        } else {
            // These are the fractions of the segment at which the next z and x lines are crossed;
            // the smaller one decides the step. On 4 by 4 cells, going from (0.1, 0.1) to (0.9,
            // 0.6) gives tx = 0.1875 and tz = 0.3, so x moves first. The divisors are nonzero
            // because the end cells differ on both axes here.
            const float tz = (float(z + oz) / cellsZ - g0) / (g1 - g0);
            const float tx = (float(x + ox) / cellsX - u0) / (u1 - u0);
            if (tz <= tx) {
                z += sz;
            } else {
                x += sx;
            }
        }
    }
    // A triangle hit that OnSegment turned down has already written these, so they are cleared
    // again.
    _point = Zero();
    _normal = Zero();
    return false;
}

bool KvRayCast::TerrainTriangle(const KvTerrain& _tr, const Vec3& _o, uint32_t _i0, uint32_t _i1, uint32_t _i2,
                                const Vec3& _a, const Vec3& _b, float _margin, Vec3& _point, Vec3& _normal) {
    const Vec3 p0 = _o + _tr.Point(_i0);
    const Vec3 p1 = _o + _tr.Point(_i1);
    const Vec3 p2 = _o + _tr.Point(_i2);
    KvBounds box(p0.x, p0.y, p0.z, 0.0f, p0.x, p0.y, p0.z, 0.0f);
    box = KvBounds::Enclose(box, KvBounds(p1.x, p1.y, p1.z, 0.0f, p1.x, p1.y, p1.z, 0.0f));
    box = KvBounds::Enclose(box, KvBounds(p2.x, p2.y, p2.z, 0.0f, p2.x, p2.y, p2.z, 0.0f));
    // The margin gives a level triangle's flat box some thickness, but it does not widen the
    // triangle test that follows.
    box = KvBounds::Fatten(box, _margin);
    float tEnter;
    if (!Slab(_a, _b, box.min, box.max, tEnter)) return false;
    float s, t;
    if (!TriangleSegment(p0, p1, p2, _a, _b, s, t)) return false;
    _point = (p0 + (p1 - p0) * t) + (p2 - p0) * s;
    _normal = FaceNormal(p1 - p0, p2 - p0);
    return true;
}

bool KvRayCast::TriangleSegment(const Vec3& _a, const Vec3& _b, const Vec3& _c, const Vec3& _p, const Vec3& _q,
                                float& _s, float& _t) {
    const Vec3 e1 = _b - _a, e2 = _c - _a;
    const Vec3 n = FaceNormal(e1, e2);
    const Vec3 d = _q - _p;
    const Vec3 u = d * KvMath::rsqrt_est(KvMath::dot(d, d));
    const float r = KvMath::dot(n, u);
    // Rays parallel to the face or coming from the side its normal points away from do not hit, so
    // winding decides which side is solid.
    if (r >= 0.0f) return false;
    const float h = KvMath::dot(n, _a - _p);
    // The lengths of n and u cancel in this quotient, so the estimated square roots barely shift
    // the point.
    const Vec3 x = _p + u * (h * KvMath::rcp(r));
    const Vec3 xa = x - _a;
    const float v = KvMath::dot(e1, e1), w = KvMath::dot(e2, e2), k = KvMath::dot(e1, e2);
    // This inverts the 2 by 2 system of edge dot products to express the point in the two edges.
    // With edges (0,0,1) and (1,0,0), the point (0.25, 0, 0.5) gives d1 = 0.5 and d2 = 0.25, hence
    // s = 0.25 and t = 0.5.
    const float i = KvMath::rcp(v * w - k * k);
    const float d1 = KvMath::dot(e1, xa), d2 = KvMath::dot(e2, xa);
    _s = (v * d2 - k * d1) * i;
    _t = (w * d1 - k * d2) * i;
    // The edges that meet at _a belong to the triangle, while the edge opposite _a does not.
    return _s >= 0.0f && _t >= 0.0f && _s + _t < 1.0f;
}

bool KvRayCast::Slab(const Vec3& _a, const Vec3& _b, const Vec4& _mn, const Vec4& _mx, float& _tEnter) {
    const Vec3 d = _b - _a;
    const Vec3 u = d * KvMath::rsqrt_est(KvMath::dot(d, d));
    // A zero component gives an infinite inverse: an origin strictly between the two planes gets
    // an unlimited interval on that axis, and one outside them gets an interval that fails the
    // final test.
    const float inv[3] = {1.0f / u.x, 1.0f / u.y, 1.0f / u.z};
    const float a[3] = {_a.x, _a.y, _a.z};
    const float mn[3] = {_mn.x, _mn.y, _mn.z};
    const float mx[3] = {_mx.x, _mx.y, _mx.z};
    float enter = 0.0f, exit = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float t0 = (mn[k] - a[k]) * inv[k];
        const float t1 = (mx[k] - a[k]) * inv[k];
        const float lo = Min(t0, t1), hi = Max(t0, t1);
        enter = k == 0 ? lo : Max(enter, lo);
        exit = k == 0 ? hi : Min(exit, hi);
    }
    _tEnter = enter;
    // The box must not lie wholly behind the origin, but one beyond _b still passes, as the
    // segment's length is not tested. _tEnter is negative when the origin is inside the box.
    return Max(enter, 0.0f) <= exit;
}

} // namespace Lattix
