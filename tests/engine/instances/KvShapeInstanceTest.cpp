/*
 * Checks the world-space points, sweep distance and boxes that a shape attached to an object
 * derives from its truss, mesh, convex or terrain record. Fixture helpers fill a record and attach
 * the shape, which already builds points and boxes; Update then renews them for one substep from
 * the object's transform and the velocities of its body. Expected boxes are rebuilt from the
 * instance's own vertices, so a box test checks margins and sweep, while separate comparisons pin
 * the points. Where a rigid body moves, Backup and Integrate come before Update, because the
 * points are taken from the transform that Integrate writes. The last tests cover the material
 * lookup and the edge and corner checks that accept or reject a contact normal.
 */
#include <cmath>

#include "TrussFixture.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"

using namespace LattixTest;

namespace {

// Compares without tolerance, so an expected box has to go through the same growth steps in the
// same order as the real one; growing once by a sum of margins may round differently.
void ExpectBox(const KvBounds& _a, const KvBounds& _b) {
    EXPECT_EQ(_a.min, _b.min);
    EXPECT_EQ(_a.max, _b.max);
}

KvBounds Box(const std::vector<Vec4>& _points) {
    // Starts inverted, min at the largest float and max at its negative, so the first enclosed
    // point sets both ends. With no points the box stays inverted.
    KvBounds box(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f,
                 -3.4028235e38f, -3.4028235e38f);
    for (const Vec4& p : _points) box = KvBounds::Enclose(box, KvBounds(p.x, p.y, p.z, p.w, p.x, p.y, p.z, p.w));
    return box;
}

// Three triangles: 0 and 1 share the edge 1-2, 0 and 2 the edge 0-2.
const std::vector<Vec3> SheetNodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}, {-0.5f, 0.5f, 0.5f}};
// Edge k of a triangle runs from its corner k to the next one, wrapping at the end: triangle 1 is
// 1, 3, 2, so its edge 1 is 3-2 and its corner 1 is node 3.
const std::vector<uint32_t> SheetFaces = {0, 1, 2, 1, 3, 2, 0, 2, 4};

class ShapeTest : public TrussTest {
protected:
    KvShape* Shape(uint32_t _type, uint32_t _resource, float _margin) {
        KvShape* shape = Record(KvGlobals::Get()->shapes);
        shape->margin = _margin;
        // An unbound shape skips Bind altogether, so its _resource argument is ignored.
        if (_type != KvShapeUnbound) shape->Bind(_type, _resource);
        return shape;
    }

    KvMesh* Mesh(const std::vector<Vec3>& _p, const std::vector<uint32_t>& _faces) {
        KvMesh* mesh = Record(KvGlobals::Get()->meshes);
        const int32_t n = int32_t(_p.size()), f = int32_t(_faces.size() / 3);
        // Every vertex gets the same +z normal, whatever plane its faces lie in, so a test using
        // this mesh must not draw on vertex normals.
        std::vector<Vec3> normals(_p.size(), Vec3{0, 0, 1});
        std::vector<uint32_t> matter(size_t(f), 0);
        mesh->AllocateVertices(n);
        mesh->SetVertices(_p.data(), normals.data(), nullptr, 0, n);
        mesh->AllocateFaces(f);
        mesh->SetFaces(_faces.data(), matter.data(), 0, f);
        return mesh;
    }

    KvConvex* Convex(const std::vector<Vec3>& _p, float _margin) {
        KvConvex* convex = Record(KvGlobals::Get()->convexes);
        convex->AllocateVertices(int32_t(_p.size()));
        convex->SetVertices(_p.data(), 0, int32_t(_p.size()));
        // This margin belongs to the convex record and adds to the margin of the shape bound to
        // it.
        convex->margin = _margin;
        return convex;
    }

    KvShapeInstance& Attach(uint32_t _object, KvShape* _shape) {
        const uint32_t item = KvWorldOps::AttachShape(world, _object, _shape);
        return *world->shapes.Get(item).instance;
    }

    // Mass 1 and unit inertia with the centre of mass at the object's origin. Only the velocities
    // are set here; a caller that wants the body to move calls Backup and then Integrate.
    KvRigidInstance& MovingRigid(uint32_t _object, const Vec3& _linear, const Vec3& _angular) {
        KvRigidInstance& r = AttachRigid(_object, Rigid(2, 1.0f, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
        r.linear = _linear;
        r.angular = _angular;
        return r;
    }

    // Goes from face index to tree node through faceTreeID; the node in turn carries the face
    // index as its data.
    KvBounds Leaf(const KvShapeInstance& _s, int32_t _face) { return _s.tree.Volume(_s.faceTreeID[_face]); }

    // Reads the instance's current vertices, so call it after the Update whose boxes are being
    // checked.
    KvBounds FaceBox(const KvShapeInstance& _s, const uint32_t* _faces, int32_t _f) {
        return Box({_s.vertices[_faces[3 * _f]], _s.vertices[_faces[3 * _f + 1]], _s.vertices[_faces[3 * _f + 2]]});
    }

    // A soft sheet at (10, 0, 0) with its truss shape of margin 0.1.
    KvShapeInstance& Sheet() {
        Nodes(SheetNodes);
        Faces(SheetFaces);
        Spawn(At(10, 0, 0));
        return Attach(object, Shape(KvShapeTruss, truss->ID, 0.1f));
    }
};

} // namespace

TEST_F(ShapeTest, TrussShapeBuildsPointsTreeAndBox) {
    KvShapeInstance& s = Sheet();
    ASSERT_EQ(s.vertices.Length, 5);
    for (int32_t i = 0; i < 5; ++i) {
        const Vec3 p = SheetNodes[size_t(i)];
        EXPECT_EQ(s.vertices[i], (Vec4{10 + p.x, p.y, p.z, 1.0f}));
    }
    ASSERT_EQ(s.faceTreeID.Length, 3);
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(s.tree.Data(s.faceTreeID[f]), uint32_t(f));
        // A leaf is the face's box grown by the shape margin 0.1 and then by the tree's own
        // margin, here half of that, 0.05.
        ExpectBox(Leaf(s, f), KvBounds::Fatten(KvBounds::Fatten(FaceBox(s, SheetFaces.data(), f), 0.1f), 0.05f));
    }
    EXPECT_EQ(s.shift, 0.0f);
    // The object box is grown by the margin once, and the world tree's leaf is that box.
    const KvBounds all = Box({s.vertices[0], s.vertices[1], s.vertices[2], s.vertices[3], s.vertices[4]});
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(all, 0.1f));
    ExpectBox(world->tree.Volume(world->objects.Get(object).sweepID), world->ObjectBounds(object));
}

TEST_F(ShapeTest, ASoftBodyAtRestSweepsNothing) {
    KvShapeInstance& s = Sheet();
    s.Update(0.005f);
    EXPECT_EQ(s.shift, 0.0f);
    for (int32_t f = 0; f < 3; ++f) {
        ExpectBox(Leaf(s, f), KvBounds::Fatten(KvBounds::Fatten(FaceBox(s, SheetFaces.data(), f), 0.1f), 0.05f));
    }
    const KvBounds all = Box({s.vertices[0], s.vertices[1], s.vertices[2], s.vertices[3], s.vertices[4]});
    // Update grows the object box by 1.1 times the shape margin, 0.11 here, where attaching used
    // 0.1. The leaves keep the same two margins in both cases.
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(all, 1.1f * 0.1f));
}

TEST_F(ShapeTest, AFastNodeSweepsItsTrianglesAndTheObjectBox) {
    KvShapeInstance& s = Sheet();
    SoftOf(object).velocity[3] = Vec4{10, 0, 0, 0};
    s.Update(0.005f);
    // The sweep is the fastest node's speed times the substep: 10 * 0.005 = 0.05.
    EXPECT_NEAR(s.shift, 0.05f, 1e-7f);
    // Node 3 lies on triangle 1 only.
    EXPECT_NEAR(Leaf(s, 1).max.x, 11.0f + 0.05f + 0.1f + 0.05f, 1e-5f);
    // Triangle 0 has only resting nodes, so its leaf is not widened by the sweep of node 3: the
    // sweep is per triangle, not per shape.
    EXPECT_EQ(Leaf(s, 0).max.x,
              KvBounds::Fatten(KvBounds::Fatten(FaceBox(s, SheetFaces.data(), 0), 0.1f), 0.05f).max.x);
    // Node 3 stands at x = 11, so the object box ends at 11 + 0.05 + 0.11 = 11.16. It lacks the
    // tree margin and so ends short of the leaf's 11.2.
    EXPECT_NEAR(world->ObjectBounds(object).max.x, 11.05f + 0.11f, 1e-5f);
    // The tree's inner boxes were refitted over the swept leaf.
    EXPECT_TRUE(KvBounds::Contains(s.tree.Volume(s.tree.rootID), Leaf(s, 1)));
}

TEST_F(ShapeTest, ATrussShapeFollowsItsBody) {
    KvShapeInstance& s = Sheet();
    KvTrussInstance& b = SoftOf(object);
    b.position[0] = Vec4{0.25f, 0, 0, 0};
    b.GetTransform().c3 = Vec4{20, 1, 0, 1};
    s.Update(0.005f);
    // Node positions are relative to the body's transform: x is 20 + 0.25 and y is 1 + 0.
    EXPECT_EQ(s.vertices[0], (Vec4{20.25f, 1, 0, 1}));
    EXPECT_EQ(s.vertices[3], (Vec4{21, 2, 0.5f, 1}));
}

TEST_F(ShapeTest, AStaticMeshMovesItsLeavesOnlyOutOfTheirFatBoxes) {
    const std::vector<Vec3> quad = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    const std::vector<uint32_t> faces = {0, 1, 2, 0, 2, 3};
    object = KvWorldOps::CreateObject(world, At(0, 1, 0));
    KvShapeInstance& s = Attach(object, Shape(KvShapeMesh, Mesh(quad, faces)->ID, 0.02f));
    EXPECT_EQ(s.tree.margin, 0.01f);
    EXPECT_EQ(s.vertices[2], (Vec4{4, 1, 4, 1}));
    const KvBounds before = Leaf(s, 0);
    ExpectBox(before, KvBounds::Fatten(KvBounds::Fatten(FaceBox(s, faces.data(), 0), 0.02f), 0.01f));

    // The leaf spans y from 0.97 to 1.03. At 1.005 the face with its 0.02 margin spans 0.985 to
    // 1.025 and still fits, so the points move but the leaf stays; at 1.05 it reaches 1.07 and no
    // longer fits.
    world->ObjectTransform(object).c3.y = 1.005f; // inside the leaf's own margin
    s.Update(0.005f);
    EXPECT_EQ(s.shift, 0.0f);
    EXPECT_EQ(s.vertices[2].y, 1.005f);
    ExpectBox(Leaf(s, 0), before);

    world->ObjectTransform(object).c3.y = 1.05f; // out of it: the leaf is re-inserted
    s.Update(0.005f);
    ExpectBox(Leaf(s, 0), KvBounds::Fatten(KvBounds::Fatten(FaceBox(s, faces.data(), 0), 0.02f), 0.01f));
    ExpectBox(world->ObjectBounds(object),
              KvBounds::Fatten(Box({s.vertices[0], s.vertices[1], s.vertices[2], s.vertices[3]}), 1.1f * 0.02f));
}

TEST_F(ShapeTest, AMeshOnARigidBodyFollowsAndSweepsIt) {
    const std::vector<Vec3> tri = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<uint32_t> faces = {0, 1, 2};
    object = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvShapeInstance& s = Attach(object, Shape(KvShapeMesh, Mesh(tri, faces)->ID, 0.0f));
    KvRigidInstance& r = MovingRigid(object, Vec3{1, 0, 0}, Vec3{0, 0, 2});
    r.Backup();
    r.Integrate(0.01f);
    s.Update(0.01f);
    // Points sit where the body's transform puts them.
    for (int32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(s.vertices[j], KvMath::mul(world->ObjectTransform(object), Vec4{tri[j].x, tri[j].y, tri[j].z, 1}));
    }
    float fastest = 0.0f;
    Vec3 u0{};
    for (int32_t j = 0; j < 3; ++j) {
        // The velocity is taken at the point's new place, after Integrate. Point 0 is the fastest
        // at about 2.2 m/s, which makes the shift about 0.022.
        const Vec3 u = r.PointVelocity(Vec3{s.vertices[j].x, s.vertices[j].y, s.vertices[j].z});
        if (j == 0) u0 = u;
        fastest = std::max(fastest, KvMath::dot(u, u));
    }
    EXPECT_EQ(s.shift, KvMath::sqrt(fastest) * 0.01f);
    // The leaf covers each point and where it will be after the next substep.
    const Vec4 ahead = s.vertices[0] + Vec4{u0.x, u0.y, u0.z, 0} * 0.01f;
    // The shape margin is 0 here, so it adds nothing to this cover.
    EXPECT_TRUE(KvBounds::Contains(Leaf(s, 0), KvBounds(ahead.x, ahead.y, ahead.z, 0, ahead.x, ahead.y, ahead.z, 0)));
    EXPECT_TRUE(KvBounds::Contains(world->ObjectBounds(object),
                                   KvBounds(ahead.x, ahead.y, ahead.z, 0, ahead.x, ahead.y, ahead.z, 0)));
}

TEST_F(ShapeTest, AConvexCarriesBothMarginsAndSweepsWithItsBody) {
    const std::vector<Vec3> points = {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    object = KvWorldOps::CreateObject(world, At(5, 0, 0));
    KvShapeInstance& s = Attach(object, Shape(KvShapeConvex, Convex(points, 0.02f)->ID, 0.1f));
    EXPECT_EQ(s.vertices.Length, 4);
    EXPECT_EQ(s.faceTreeID.Length, 0);
    const KvBounds box = Box({s.vertices[0], s.vertices[1], s.vertices[2], s.vertices[3]});
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(KvBounds::Fatten(box, 0.02f), 0.1f));

    s.Update(0.005f); // no body: no sweep
    EXPECT_EQ(s.shift, 0.0f);
    // The factor 1.1 applies to the shape margin only; the convex margin stays 0.02.
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(KvBounds::Fatten(box, 0.02f), 1.1f * 0.1f));

    // The body joins after the shape, and the next Update already picks up its velocity. The pose
    // has not advanced yet, so the box top is the point at z = 3, plus 0.02 of sweep, 0.02 of
    // convex margin and 0.11 of shape margin.
    KvRigidInstance& r = MovingRigid(object, Vec3{0, 0, 4}, Vec3{0, 0, 0});
    s.Update(0.005f);
    EXPECT_EQ(s.shift, 4.0f * 0.005f);
    EXPECT_NEAR(world->ObjectBounds(object).max.z, 3.0f + 0.02f + 0.02f + 0.11f, 1e-6f);
    // The points follow the body's next pose.
    r.Backup();
    r.Integrate(0.005f);
    s.Update(0.005f);
    EXPECT_EQ(s.vertices[3], (Vec4{5, 0, 3.02f, 1}));
}

TEST_F(ShapeTest, ATerrainBoxIgnoresTheObjectRotation) {
    KvTerrain* terrain = Record(KvGlobals::Get()->terrains);
    terrain->extents = Vec3{10, 5, 20};
    const Mat4 turned{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}};
    object = KvWorldOps::CreateObject(world, turned);
    KvShapeInstance& s = Attach(object, Shape(KvShapeTerrain, terrain->ID, 0.5f));
    EXPECT_EQ(s.vertices.Length, 0);
    // The box runs from the object's position to that position plus the extents. If the quarter
    // turn about y counted, it would span x from 1 to 21 and z from -7 to 3 instead.
    const KvBounds box(1, 2, 3, 1, 11, 7, 23, 1);
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(box, 0.5f));
    s.Update(0.005f);
    ExpectBox(world->ObjectBounds(object), KvBounds::Fatten(box, 1.1f * 0.5f));
}

TEST_F(ShapeTest, AnUnboundShapeOverlapsNothing) {
    object = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvShapeInstance& s = Attach(object, Shape(KvShapeUnbound, KvNone, 0.0f));
    s.Update(0.005f);
    const KvBounds& box = world->ObjectBounds(object);
    // With no points to enclose the box stays inverted, so even a box of 1e30 each way fails the
    // overlap test.
    EXPECT_GT(box.min.x, box.max.x);
    EXPECT_FALSE(KvBounds::Overlap(box, KvBounds(-1e30f, -1e30f, -1e30f, 0, 1e30f, 1e30f, 1e30f, 0)));
    EXPECT_EQ(KvShapeInstance::BigMin(), (Vec4{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f}));
}

TEST_F(ShapeTest, MattersWrapAndAnEmptyTableHasNone) {
    object = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvShape* shape = Shape(KvShapeUnbound, KvNone, 0.0f);
    KvShapeInstance& s = Attach(object, shape);
    EXPECT_EQ(s.GetMatter(7), KvNone);
    const uint32_t matters[3] = {11, 22, 33};
    shape->AllocateMatters(3);
    shape->SetMatters(matters, 0, 3);
    // The index wraps by the table length: 7 % 3 = 1 picks 22. The table was filled after the
    // shape was attached, so the lookup reads the record as it stands now.
    EXPECT_EQ(s.GetMatter(7), 22u);
    EXPECT_EQ(s.GetMatter(2), 33u);
}

TEST_F(ShapeTest, TrussRegionTests) {
    KvShapeInstance& s = Sheet();
    const Vec3 up{0, 0, 1}, down{0, 0, -1};
    EXPECT_TRUE(s.CheckEdgeRegion(0, 0, up)); // border edge 0-1
    // Edge 1-2 has node 3 across it, edge 2 runs from corner 2 to corner 0 and has node 4.
    for (uint32_t edge : {1u, 2u}) {
        // Nodes 3 and 4 lie 0.5 above the plane of triangle 0. A normal towards the side where the
        // neighbour rises is refused, the opposite one passes; a border edge has no neighbour to
        // refuse it.
        EXPECT_FALSE(s.CheckEdgeRegion(0, edge, up));
        EXPECT_TRUE(s.CheckEdgeRegion(0, edge, down));
    }
    EXPECT_TRUE(s.CheckEdgeRegion(1, 1, up)); // edge 3-2 of triangle 1: a border
    // Corner 0 of triangle 0 is joined to node 4 besides its own corners.
    EXPECT_FALSE(s.CheckVertexRegion(0, 0, up));
    EXPECT_TRUE(s.CheckVertexRegion(0, 0, down));
    // Node 3 is joined only to its own triangle's corners.
    EXPECT_TRUE(s.CheckVertexRegion(1, 1, up));
    // Nodes 1 and 2 lie 0.5 below node 3, on the side this normal points to, yet it passes: a
    // triangle's own corners do not count against it.
    EXPECT_TRUE(s.CheckVertexRegion(1, 1, down));
}

TEST_F(ShapeTest, MeshRegionTestsWorkOnTheObjectAxes) {
    // The sheet as a mesh, the object turned a quarter about x: its local z is world -y.
    const Mat4 turned{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    object = KvWorldOps::CreateObject(world, turned);
    KvShapeInstance& s = Attach(object, Shape(KvShapeMesh, Mesh(SheetNodes, SheetFaces)->ID, 0.0f));
    const Vec3 up{0, -1, 0}, down{0, 1, 0};
    // The world normal is projected on the object's axes; its third column is (0, -1, 0), so world
    // -y becomes local +z. The checks below then give the same answers as for the untransformed
    // truss sheet.
    EXPECT_EQ(s.LocalNormal(up), (Vec3{0, 0, 1}));
    EXPECT_TRUE(s.CheckEdgeRegion(0, 0, up));
    EXPECT_FALSE(s.CheckEdgeRegion(0, 1, up));
    EXPECT_TRUE(s.CheckEdgeRegion(0, 1, down));
    EXPECT_FALSE(s.CheckVertexRegion(0, 0, up));
    EXPECT_TRUE(s.CheckVertexRegion(0, 0, down));
    EXPECT_TRUE(s.CheckVertexRegion(1, 1, up));
}

TEST_F(ShapeTest, OtherKindsPassEveryRegion) {
    object = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvShapeInstance& s = Attach(object, Shape(KvShapeConvex, Convex({{0, 0, 0}}, 0.0f)->ID, 0.0f));
    // A convex has no triangle neighbours to test, so any face, edge or corner index passes, even
    // with a single point.
    EXPECT_TRUE(s.CheckEdgeRegion(0, 0, Vec3{0, 0, 1}));
    EXPECT_TRUE(s.CheckVertexRegion(0, 0, Vec3{0, 0, 1}));
}
