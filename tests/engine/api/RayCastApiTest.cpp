/*
 * Tests ray casts through a world holding soft bodies, meshes, height fields and convexes. The
 * fixture's helpers build the geometry, bind it to a shape and attach that to a new object; a test
 * then casts a ray and compares the object, face, point and normal it gets back. Hits count on
 * front faces only and within the given distance. Some checks call the internal cell, triangle and
 * box functions directly, to pin down limits that are hard to see from a whole cast.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "engine/world/KvApiLookup.h"
#include "engine/world/KvRayCast.h"

using namespace LattixTest;

namespace {

constexpr float Estimate = 1.0f / 256.0f; // relative error of the bare estimates

// The unit cube's nodes and outward faces; faces 10 and 11 face -x.
const Vec3 CubeNodes[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Two consecutive faces form each side, in the order -z, +z, -y, +y, +x, -x. The expected face
// numbers in the cases below follow from this order.
const int32_t CubeFaces[36] = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                               2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};

struct Ray {
    Vec3 origin, direction;
    float distance;
};

// No successful cast delivers -7 here, so a field that still holds it was not written.
struct Hit {
    int32_t hit = -7, object = -7, face = -7;
    Vec3 point{-7, -7, -7}, normal{-7, -7, -7};
};

// Objects with shapes of every kind, built through the API.
class RayCast : public WorldTest {
protected:
    // The shape must be fully set up by the caller. The instance handle is dropped because casts
    // report the object.
    int32_t WithShape(const Mat4& _at, int32_t _shape) {
        int32_t object = -1, instance = -1;
        EXPECT_EQ(KvWorldCreateObject(world, _at, object), 0);
        EXPECT_EQ(KvWorldObjectAttachShape(world, object, _shape, instance), 0);
        return object;
    }

    static int32_t NewShape(float _margin) {
        int32_t shape = -1;
        EXPECT_EQ(0, KvCreateShape(shape));
        EXPECT_EQ(0, KvShapeSetMargin(shape, _margin));
        return shape;
    }

    // A soft unit cube with its corner at the object's origin.
    int32_t SoftCube(float _x, float _y, float _z) {
        // No links are set: these tests cast without stepping the world, so nothing has to hold
        // the cube together.
        int32_t truss = -1;
        EXPECT_EQ(0, KvCreateTruss(truss));
        const float mass[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(0, KvTrussSetNodeCount(truss, 8));
        EXPECT_EQ(0, KvTrussSetNodes(truss, CubeNodes, mass, 0, 8));
        const int32_t matter[12] = {};
        const float envelope[12] = {};
        EXPECT_EQ(0, KvTrussSetFaceCount(truss, 12));
        EXPECT_EQ(0, KvTrussSetFaces(truss, CubeFaces, matter, envelope, 0, 12));
        const int32_t shape = NewShape(0.05f);
        EXPECT_EQ(KvShapeSetTruss(shape, truss), 0);
        return WithShape(Translation(_x, _y, _z), shape);
    }

    // A unit square at y = 0 of its object, facing +y: face 0 where x > z, face 1 where x < z.
    int32_t MeshSquare(const Mat4& _at) {
        int32_t mesh = -1;
        EXPECT_EQ(0, KvCreateMesh(mesh));
        const Vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
        const Vec3 n[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        EXPECT_EQ(0, KvMeshSetVertexCount(mesh, 4));
        EXPECT_EQ(0, KvMeshSetVertices(mesh, p, n, nullptr, 0, 4));
        // The winding sets the front: for face 0, (1, 0, 1) x (1, 0, 0) = (0, 1, 0), so the square
        // is hit from above and passed from below.
        const int32_t faces[6] = {0, 2, 1, 0, 3, 2};
        const int32_t matter[2] = {0, 0};
        EXPECT_EQ(0, KvMeshSetFaceCount(mesh, 2));
        EXPECT_EQ(0, KvMeshSetFaces(mesh, faces, matter, 0, 2));
        const int32_t shape = NewShape(0.05f);
        EXPECT_EQ(KvShapeSetMesh(shape, mesh), 0);
        return WithShape(_at, shape);
    }

    // A level height field of 4 x 3 samples over 3 m x 2 m: unit cells, face x + 4 z.
    int32_t Terrain(float _x, float _y, float _z, Vec3 _extents = {3, 1, 2}) {
        int32_t terrain = -1;
        EXPECT_EQ(0, KvCreateTerrain(terrain));
        // Four by three samples bound three by two cells. Face numbers still advance by 4 per row,
        // the sample count, so a row's last number belongs to no cell.
        EXPECT_EQ(0, KvTerrainSetHeightmapSize(terrain, 4, 3));
        const float heights[12] = {};
        EXPECT_EQ(0, KvTerrainSetHeightmap(terrain, heights, 0, 0, 4, 3));
        EXPECT_EQ(0, KvTerrainSetExtents(terrain, _extents));
        const int32_t shape = NewShape(0.05f);
        EXPECT_EQ(KvShapeSetTerrain(shape, terrain), 0);
        return WithShape(Translation(_x, _y, _z), shape);
    }

    int32_t Convex(float _x, float _y, float _z) {
        int32_t convex = -1;
        EXPECT_EQ(0, KvCreateConvex(convex));
        EXPECT_EQ(0, KvConvexSetVertexCount(convex, 8));
        EXPECT_EQ(0, KvConvexSetVertices(convex, CubeNodes, 0, 8));
        const int32_t shape = NewShape(0.05f);
        EXPECT_EQ(KvShapeSetConvex(shape, convex), 0);
        return WithShape(Translation(_x, _y, _z), shape);
    }

    // A miss also returns status 0 and shows only in the hit flag. The skip argument is an object
    // id, and -1 skips nothing.
    Hit Cast(const Ray& _ray, int32_t _skip = -1) {
        Hit h;
        EXPECT_EQ(KvWorldRayCast(world, _ray.origin, _ray.direction, _ray.distance, _skip, h.hit, h.object, h.point,
                                 h.normal, h.face),
                  0);
        return h;
    }
};

// The tolerance applies to each component, not to the length of the difference.
void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance, const std::string& _what) {
    EXPECT_NEAR(_a.x, _b.x, _tolerance) << _what;
    EXPECT_NEAR(_a.y, _b.y, _tolerance) << _what;
    EXPECT_NEAR(_a.z, _b.z, _tolerance) << _what;
}

TEST_F(RayCast, SoftBodyFrontFacesWithPointNormalAndFace) {
    const int32_t cube = SoftCube(10, 0, 0);
    struct Case {
        std::string name;
        Ray ray;
        int32_t face;
        Vec3 point, normal;
    };
    // On the -x side, y + z below 1 is face 10 and above 1 is face 11. The slanted ray falls 2 in
    // z and rises 0.1 * 2 in y, from 0.4 to 0.6; being above x = 0.5 there puts it in face 3,
    // although its starting y belongs to face 2.
    const std::vector<Case> cases = {
        {"onto -x, lower triangle", {{0, 0.25f, 0.25f}, {1, 0, 0}, 100}, 10, {10, 0.25f, 0.25f}, {-1, 0, 0}},
        {"onto -x, upper triangle", {{0, 0.75f, 0.75f}, {1, 0, 0}, 100}, 11, {10, 0.75f, 0.75f}, {-1, 0, 0}},
        {"any direction length", {{0, 0.25f, 0.25f}, {7, 0, 0}, 10.5f}, 10, {10, 0.25f, 0.25f}, {-1, 0, 0}},
        {"onto +y from above", {{10.2f, 5, 0.7f}, {0, -1, 0}, 100}, 6, {10.2f, 1, 0.7f}, {0, 1, 0}},
        {"slanted onto +z", {{10.5f, 0.4f, 3}, {0, 0.1f, -1}, 100}, 3, {10.5f, 0.6f, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Hit h = Cast(c.ray);
        ASSERT_EQ(h.hit, 1) << c.name;
        EXPECT_EQ(h.object, cube) << c.name;
        EXPECT_EQ(h.face, c.face) << c.name;
        ExpectNear(h.point, c.point, 1e-5f, c.name);
        ExpectNear(h.normal, c.normal, Estimate, c.name);
    }
}

// Hits count only on the segment from the origin, distance measured along the
// unit direction: not beyond the distance, not behind the origin.
TEST_F(RayCast, SoftBodyHitsOnlyOnTheSegment) {
    SoftCube(10, 0, 0);
    struct Case {
        std::string name;
        Ray ray;
        int32_t hit;
    };
    // The wall is 10 away. If the direction were not normalised, length 100 would reach it despite
    // the distance 9.9, and length 0.01 would cover only 0.101 of the 10.1 allowed. A zero
    // direction cannot be normalised and has to miss.
    const std::vector<Case> cases = {
        {"short of the wall", {{0, 0.25f, 0.25f}, {1, 0, 0}, 9.9f}, 0},
        {"long direction, short distance", {{0, 0.25f, 0.25f}, {100, 0, 0}, 9.9f}, 0},
        {"short direction, enough distance", {{0, 0.25f, 0.25f}, {0.01f, 0, 0}, 10.1f}, 1},
        {"pointing away", {{0, 0.25f, 0.25f}, {-1, 0, 0}, 100}, 0},
        // From inside, the far wall is a back face and the near one lies behind.
        {"from inside", {{10.5f, 0.25f, 0.25f}, {1, 0, 0}, 100}, 0},
        {"from inside, backwards", {{10.5f, 0.25f, 0.25f}, {-1, 0, 0}, 100}, 0},
        {"zero direction", {{0, 0.25f, 0.25f}, {0, 0, 0}, 100}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Cast(c.ray).hit, c.hit) << c.name;
}

// A ray starting just past a face, inside the object's box: the face's plane
// is crossed behind the origin and does not count.
TEST_F(RayCast, MeshCrossedBehindTheOriginIsNoHit) {
    MeshSquare(Translation(0, 0, 0));
    // Both rays start 0.02 from the plane, less than the shape's margin of 0.05, and only the one
    // starting above may hit.
    EXPECT_EQ(Cast({{0.3f, -0.02f, 0.2f}, {0, -1, 0}, 100}).hit, 0);
    EXPECT_EQ(Cast({{0.3f, 0.02f, 0.2f}, {0, -1, 0}, 100}).hit, 1);
}

TEST_F(RayCast, MeshFrontFacesInTheObjectsPose) {
    // Turned a quarter about x: the square's front now faces -z, at z = 5.
    const Mat4 turned{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {2, 0, 5, 1}};
    const int32_t square = MeshSquare(turned);
    // The object's x stays x and its z becomes world y, so world (2.3, 0.2) is (0.3, 0.2) in the
    // square: x > z, face 0. The later ray at (2.2, 0.7) is (0.2, 0.7), face 1.
    Hit h = Cast({{2.3f, 0.2f, -10}, {0, 0, 1}, 100});
    ASSERT_EQ(h.hit, 1);
    EXPECT_EQ(h.object, square);
    EXPECT_EQ(h.face, 0);
    ExpectNear(h.point, {2.3f, 0.2f, 5}, 1e-5f, "point");
    ExpectNear(h.normal, {0, 0, -1}, Estimate, "normal");
    EXPECT_EQ(Cast({{2.2f, 0.7f, -10}, {0, 0, 1}, 100}).face, 1);
    EXPECT_EQ(Cast({{2.3f, 0.2f, 10}, {0, 0, -1}, 100}).hit, 0) << "back face";
}

TEST_F(RayCast, NearestOfSeveralAndTheSkippedObject) {
    // The far cube is created first, so the near one cannot win merely by creation order.
    const int32_t far = SoftCube(20, 0, 0);
    const int32_t near = SoftCube(10, 0, 0);
    const Ray ray{{0, 0.25f, 0.25f}, {1, 0, 0}, 100};
    EXPECT_EQ(Cast(ray).object, near);
    const Hit behind = Cast(ray, near);
    EXPECT_EQ(behind.object, far);
    ExpectNear(behind.point, {20, 0.25f, 0.25f}, 1e-5f, "skip");
    // With distance 15 the ray passes the skipped cube at 10 and ends before the other at 20.
    EXPECT_EQ(Cast(ray, far).object, near);
    // The skipped object alone on the ray is never hit.
    EXPECT_EQ(Cast({{0, 0.25f, 0.25f}, {1, 0, 0}, 15}, near).hit, 0);
}

TEST_F(RayCast, EqualDistancesGoToTheFirstLeafOfTheWalk) {
    const int32_t a = MeshSquare(Translation(0, 0, 0));
    const int32_t b = MeshSquare(Translation(0, 0, 0));
    const KvAATree& tree = FindWorld(world)->tree;
    // With two objects the root's children are the two leaves. The test reads which object the
    // first leaf holds instead of assuming it from creation order; an equal distance found later
    // must not replace that hit.
    const int32_t first = int32_t(tree.Data(tree.Child0(tree.rootID)));
    ASSERT_TRUE(first == a || first == b);
    EXPECT_EQ(Cast({{0.3f, 3, 0.2f}, {0, -1, 0}, 10}).object, first);
}

TEST_F(RayCast, ConvexAndUnboundShapesArePassedThrough) {
    const int32_t cube = SoftCube(10, 0, 0);
    Convex(5, 0, 0);
    // This object's shape has no geometry bound to it. The ray crosses its place at x = 3 and then
    // the convex at 5 to 6, and must still report the cube behind them.
    int32_t bare = -1, instance = -1;
    EXPECT_EQ(0, KvWorldCreateObject(world, Translation(3, 0, 0), bare));
    EXPECT_EQ(0, KvWorldObjectAttachShape(world, bare, NewShape(0.05f), instance));
    const Hit h = Cast({{0, 0.25f, 0.25f}, {1, 0, 0}, 100});
    EXPECT_EQ(h.object, cube);
    EXPECT_EQ(Cast({{5.5f, 5, 0.5f}, {0, -1, 0}, 100}).hit, 0) << "onto the convex alone";
}

TEST_F(RayCast, TerrainCellsFromAbove) {
    const int32_t ground = Terrain(20, 0, 20);
    struct Case {
        std::string name;
        Vec3 origin;
        int32_t face;
    };
    // Subtracting the object's 20 gives grid coordinates: (22.5, 21.9) is (2.5, 1.9), cell (2, 1),
    // face 2 + 4 = 6. Both triangles of a cell share one face number, as the first two cases show.
    const std::vector<Case> cases = {
        {"cell (1, 0), first triangle", {21.3f, 5, 20.2f}, 1},
        {"cell (1, 0), second triangle", {21.2f, 5, 20.3f}, 1},
        {"cell (0, 0)", {20.6f, 5, 20.1f}, 0},
        {"cell (2, 1)", {22.5f, 5, 21.9f}, 2 + 4},
        {"cell (0, 1)", {20.1f, 5, 21.5f}, 4},
    };
    for (const Case& c : cases) {
        const Hit h = Cast({c.origin, {0, -1, 0}, 10});
        ASSERT_EQ(h.hit, 1) << c.name;
        EXPECT_EQ(h.object, ground) << c.name;
        EXPECT_EQ(h.face, c.face) << c.name;
        ExpectNear(h.point, {c.origin.x, 0, c.origin.z}, 1e-5f, c.name);
        ExpectNear(h.normal, {0, 1, 0}, Estimate, c.name);
    }
}

TEST_F(RayCast, TerrainHitsOnlyOnTheSegment) {
    Terrain(20, 0, 20);
    struct Case {
        std::string name;
        Ray ray;
        int32_t hit;
    };
    // The ground is 5 below most origins. Unnormalised, the length 10 would turn distance 3 into
    // 30, and the length 0.1 would turn 6 into 0.6. The last ray sinks 0.5 while moving only 0.05
    // sideways, so its walk never leaves the first cell.
    const std::vector<Case> cases = {
        {"from below", {{21.3f, -1, 20.2f}, {0, 1, 0}, 10}, 0},
        {"short of the ground", {{21.3f, 5, 20.2f}, {0, -1, 0}, 4.9f}, 0},
        {"long direction, short distance", {{21.3f, 5, 20.2f}, {0, -10, 0}, 3}, 0},
        {"short direction, enough distance", {{21.3f, 5, 20.2f}, {0, -0.1f, 0}, 6}, 1},
        {"below the ground, heading down", {{21.3f, -0.02f, 20.2f}, {0, -1, 0}, 10}, 0},
        {"start and end in one cell", {{21.3f, 0.5f, 20.2f}, {0.1f, -1, 0.1f}, 1}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Cast(c.ray).hit, c.hit) << c.name;
}

// The walk passes the cells outside the grid untested and tests those inside in order.
TEST_F(RayCast, TerrainWalkFromOutsideTheGrid) {
    Terrain(20, 0, 20);
    // The ray sinks 0.2 per metre of x, so it lands after 0.9 / 0.2 = 4.5, at x = 21.5. In the
    // grid that is (1.5, 1.3), cell (1, 1). It starts 3 m before the grid's edge at x = 20.
    const Hit h = Cast({{17, 0.9f, 21.3f}, {1, -0.2f, 0}, 10});
    ASSERT_EQ(h.hit, 1);
    EXPECT_EQ(h.face, 1 + 4);
    ExpectNear(h.point, {21.5f, 0, 21.3f}, 1e-4f, "point");
}

// Grid coordinates far beyond the grid keep the walk's direction and length
// bounded: a ray of 10^15 m still finds its cell, and a height field without
// extent answers a miss without walking billions of cells.
TEST_F(RayCast, TerrainWalkWithFarEnds) {
    Terrain(20, 0, 20);
    // Height and x change equally, so the ray lands 1 further on, at x = 21.2 and in cell (1, 1),
    // despite an end point of order 10^15.
    const Hit h = Cast({{20.2f, 1, 21.3f}, {1, -1, 0}, 1e15f});
    ASSERT_EQ(h.hit, 1);
    EXPECT_EQ(h.face, 1 + 4);
    ExpectNear(h.point, {21.2f, 0, 21.3f}, 1e-4f, "point");
    // Converting an infinite, NaN or oversized float to an integer is undefined in C++, so the
    // result is limited to -1 up to the cell count, one step outside the grid on either side.
    EXPECT_EQ(KvRayCast::Cell(std::numeric_limits<float>::infinity(), 3.0f), 3);
    EXPECT_EQ(KvRayCast::Cell(-std::numeric_limits<float>::infinity(), 3.0f), -1);
    EXPECT_EQ(KvRayCast::Cell(std::nanf(""), 3.0f), -1);
    // The first argument is a fraction of the extent: 0.5 * 3 = 1.5 gives cell 1. Below zero it
    // rounds down, so -0.2 * 3 = -0.6 gives -1; truncation would wrongly give cell 0.
    EXPECT_EQ(KvRayCast::Cell(0.5f, 3.0f), 1);
    EXPECT_EQ(KvRayCast::Cell(-0.2f, 3.0f), -1);
    EXPECT_EQ(KvRayCast::Cell(1.0f, 3.0f), 3);
}

TEST_F(RayCast, TerrainWithoutExtentMisses) {
    // With x and z extents of 0 a position has no finite fraction of the grid, yet the cast must
    // end and report a miss. One ray starts above the object's origin, the other to its side.
    Terrain(0, 0, 0, Vec3{0, 1, 0});
    EXPECT_EQ(Cast({{0, 5, 0}, {0.3f, -1, 0.2f}, 100}).hit, 0);
    EXPECT_EQ(Cast({{-3, 5, 0}, {1, -1, 0.5f}, 100}).hit, 0);
}

TEST_F(RayCast, MissWritesOnlyTheFlag) {
    SoftCube(10, 0, 0);
    // At y = 5 the ray passes well above the cube, whose top is at 1.
    Hit h = Cast({{0, 5, 0}, {1, 0, 0}, 100});
    EXPECT_EQ(h.hit, 0);
    EXPECT_EQ(h.object, -7);
    EXPECT_EQ(h.face, -7);
    EXPECT_EQ(h.point, (Vec3{-7, -7, -7}));
    EXPECT_EQ(h.normal, (Vec3{-7, -7, -7}));

    int32_t dead = -1;
    EXPECT_EQ(0, KvCreateWorld(dead));
    EXPECT_EQ(0, KvDestroyWorld(dead));
    EXPECT_EQ(
        KvWorldRayCast(dead, Vec3{0, 0.25f, 0.25f}, Vec3{1, 0, 0}, 100, -1, h.hit, h.object, h.point, h.normal, h.face),
        1);
    EXPECT_EQ(h.hit, 0);
}

TEST_F(RayCast, EmptyWorldMisses) {
    uint32_t object = 5, face = 5;
    Vec3 point{1, 1, 1}, normal{1, 1, 1};
    EXPECT_FALSE(
        KvRayCast::World(FindWorld(world), Vec3{0, 0, 0}, Vec3{1, 0, 0}, 10, KvNone, object, point, normal, face));
    // The internal function resets its outputs on a miss, whereas the API call leaves the caller's
    // values alone. The variables start at other values so that the reset shows.
    EXPECT_EQ(object, KvNone);
    EXPECT_EQ(face, KvNone);
    EXPECT_EQ(point, (Vec3{0, 0, 0}));
    EXPECT_EQ(normal, (Vec3{0, 0, 0}));
}

// The function tests the infinite line through both points, so a caller must itself reject
// crossings before the start or past the end. It must also go by the return value, since weights
// can be written for a miss.
TEST(RayCastPrimitives, TriangleSegmentFrontFacesOnly) {
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}; // faces +z
    float s = -9, t = -9;
    EXPECT_TRUE(KvRayCast::TriangleSegment(a, b, c, {0.2f, 0.3f, 1}, {0.2f, 0.3f, -1}, s, t));
    EXPECT_NEAR(s, 0.3f, 1e-5f); // weight of c
    EXPECT_NEAR(t, 0.2f, 1e-5f); // weight of b
    // The marker is set again to show that back-facing and edge-on triangles are rejected before
    // either weight is written.
    s = t = -9;
    EXPECT_FALSE(KvRayCast::TriangleSegment(a, b, c, {0.2f, 0.3f, -1}, {0.2f, 0.3f, 1}, s, t)) << "back face";
    EXPECT_FALSE(KvRayCast::TriangleSegment(a, b, c, {-1, 0.3f, 0}, {1, 0.3f, 0}, s, t)) << "edge-on";
    EXPECT_EQ(s, -9.0f);
    EXPECT_EQ(t, -9.0f);
    // Outside the triangle both weights are still written.
    EXPECT_FALSE(KvRayCast::TriangleSegment(a, b, c, {0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, s, t));
    // At (0.8, 0.8) each weight alone is within 0 to 1; only their sum of 1.6 places the point
    // outside.
    EXPECT_NEAR(s + t, 1.6f, 1e-5f);
    // The line, not the segment: a crossing behind p still counts here.
    EXPECT_TRUE(KvRayCast::TriangleSegment(a, b, c, {0.2f, 0.3f, -1}, {0.2f, 0.3f, -3}, s, t));
}

TEST(RayCastPrimitives, SlabLooksAlongTheRayFromItsStart) {
    const Vec4 mn{1, -1, -1, 0}, mx{2, 1, 1, 0};
    float enter = 0;
    EXPECT_TRUE(KvRayCast::Slab({0, 0, 0}, {0.5f, 0, 0}, mn, mx, enter)) << "the segment's length is not compared";
    // The entry is a distance along the unit direction. As a fraction of the segment, which is 0.5
    // long, it would be 2.
    EXPECT_NEAR(enter, 1.0f, 2 * Estimate);
    EXPECT_TRUE(KvRayCast::Slab({1.5f, 0, 0}, {3, 0, 0}, mn, mx, enter));
    // The entry side x = 1 lies 0.5 behind the start, and the negative value is passed on, so a
    // caller comparing distances has to expect it.
    EXPECT_LT(enter, 0.0f) << "inside: unclamped";
    EXPECT_FALSE(KvRayCast::Slab({3, 0, 0}, {4, 0, 0}, mn, mx, enter)) << "behind";
    EXPECT_FALSE(KvRayCast::Slab({0, 2, 0}, {1, 2, 0}, mn, mx, enter)) << "beside";
    EXPECT_FALSE(KvRayCast::Slab({0, 0, 0}, {0, 0, 0}, mn, mx, enter)) << "no direction";
}

} // namespace
