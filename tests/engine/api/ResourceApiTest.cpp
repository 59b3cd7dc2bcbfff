/*
 * Round trips through the calls that manage records: a test creates a record, gets an int32_t
 * handle, writes values through it, reads them back and destroys it. Calls answer a status, 0 for
 * success, and return results through reference or pointer arguments. To see state that it reads
 * through no getter, a test looks the handle up in KvGlobals and reads the struct directly. The
 * last two tests add a world, to show how long a destroyed record lives while instances use it and
 * what KvClear removes.
 */
#include "ApiFixture.h"
#include "engine/containers/KvGlobals.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTruss.h"
#include "engine/records/KvConvex.h"

using namespace LattixTest;

// Range calls end with the first element and the element count. Widths differ per array: a link
// takes two node indices but one float of each kind, a face three indices but one matter. Offsets
// must be scaled per array, so the test reads back other windows than it wrote.
TEST(TrussApi, RangesUseTheElementWidthOnBothSides) {
    int32_t t = -1;
    ASSERT_EQ(KvCreateTruss(t), 0);
    ASSERT_EQ(KvTrussSetLinkCount(t, 5), 0);
    // Links 3 and 4 of the five: {10, 11} and 1.5 go to link 3, {12, 13} and 2.5 to link 4. One
    // array serves all five float parameters.
    int32_t nodes[4] = {10, 11, 12, 13};
    float v[2] = {1.5f, 2.5f};
    ASSERT_EQ(KvTrussSetLinks(t, nodes, v, v, v, v, v, 3, 2), 0);
    int32_t back[2] = {-7, -7};
    float l = 0, s = 0, d = 0, e = 0, st = 0;
    ASSERT_EQ(KvTrussGetLinks(t, back, &l, &s, &d, &e, &st, 3, 1), 0);
    EXPECT_EQ(back[0], 10);
    EXPECT_EQ(back[1], 11);
    EXPECT_EQ(l, 1.5f);
    // Links 0 to 2 were never written, so they must read as zero. Three links need 3 * 2 = 6 node
    // slots, but 3 floats per output.
    int32_t zero[6];
    float z[3];
    EXPECT_EQ(0, KvTrussGetLinks(t, zero, z, z, z, z, z, 0, 3));
    for (int32_t n : zero) EXPECT_EQ(n, 0);

    int32_t count = 0;
    EXPECT_EQ(0, KvTrussGetLinkCount(t, count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(0, KvTrussSetNodeCount(t, 4));
    EXPECT_EQ(0, KvTrussGetNodeCount(t, count));
    EXPECT_EQ(count, 4);
    // Nodes 2 and 3 of four. The read below starts at node 3, so it must give the second entry of
    // each array: y = 5 and 3.
    Vec3 p[2] = {{1, 2, 3}, {4, 5, 6}};
    float m[2] = {2, 3};
    EXPECT_EQ(0, KvTrussSetNodes(t, p, m, 2, 2));
    Vec3 pb[1];
    float mb[1];
    EXPECT_EQ(0, KvTrussGetNodes(t, pb, mb, 3, 1));
    EXPECT_EQ(pb[0].y, 5.0f);
    EXPECT_EQ(mb[0], 3.0f);

    EXPECT_EQ(0, KvTrussSetFaceCount(t, 2));
    int32_t tri[3] = {0, 2, 3};
    int32_t matter = 4;
    float env = 0.5f;
    EXPECT_EQ(0, KvTrussSetFaces(t, tri, &matter, &env, 1, 1));
    int32_t tb[3];
    int32_t mt;
    float eb;
    EXPECT_EQ(0, KvTrussGetFaces(t, tb, &mt, &eb, 1, 1));
    EXPECT_EQ(tb[2], 3);
    EXPECT_EQ(mt, 4);
    EXPECT_EQ(0, KvTrussGetFaceCount(t, count));
    EXPECT_EQ(count, 2);

    const int32_t ref[3] = {3, 2, 1};
    EXPECT_EQ(KvTrussSetReferenceNodes(t, ref), 0);
    EXPECT_EQ(KvGlobals::Get()->trusses.Get(uint32_t(t)).P->reference[0], 3u);

    EXPECT_EQ(KvDestroyTruss(t), 0);
    EXPECT_EQ(KvDestroyTruss(t), 3);
}

TEST(RigidApi, MassComAndInertiaRoundTrip) {
    int32_t r = -1;
    EXPECT_EQ(0, KvCreateRigid(r));
    int32_t type = -1;
    EXPECT_EQ(0, KvRigidGetType(r, type));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(0, KvRigidSetType(r, 2));
    EXPECT_EQ(0, KvRigidGetType(r, type));
    EXPECT_EQ(type, 2);
    const float com[3] = {1, 2, 3};
    // Nine different numbers, not symmetric, so a transposed or shifted copy would fail.
    const float inertia[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(0, KvRigidSetMass(r, 12.0f, com, inertia));
    float mass = 0, comBack[3], inertiaBack[9];
    EXPECT_EQ(0, KvRigidGetMass(r, mass, comBack, inertiaBack));
    EXPECT_EQ(mass, 12.0f);
    EXPECT_EQ(comBack[2], 3.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(inertiaBack[i], inertia[i]);
    EXPECT_EQ(KvDestroyRigid(r), 0);
}

TEST(SkinApi, BonesAndFourWeightsPerVertex) {
    int32_t s = -1;
    EXPECT_EQ(0, KvCreateSkin(s));
    EXPECT_EQ(KvGlobals::Get()->skins.Get(uint32_t(s)).P->trussID, KvNone);
    EXPECT_EQ(0, KvSkinSetVertexCount(s, 5));
    int32_t count = 0;
    EXPECT_EQ(0, KvSkinGetVertexCount(s, count));
    EXPECT_EQ(count, 5);
    int32_t bones[4] = {1, 2, -1, -1};
    float weights[4] = {0.75f, 0.25f, 0, 0};
    EXPECT_EQ(0, KvSkinSetVertices(s, bones, weights, 3, 1));
    int32_t bb[8];
    float wb[8];
    // A vertex has four bones and four weights, and the window holds vertices 2 and 3. Vertex 2
    // was never written, so bb[0] is 0. Vertex 3 starts at index 4, which puts its bones 1 and -1
    // at bb[4] and bb[6], and its second weight at wb[5].
    EXPECT_EQ(0, KvSkinGetVertices(s, bb, wb, 2, 2));
    EXPECT_EQ(bb[0], 0);
    EXPECT_EQ(bb[4], 1);
    EXPECT_EQ(bb[6], -1);
    EXPECT_EQ(wb[5], 0.25f);

    EXPECT_EQ(0, KvSkinSetBoneCount(s, 2));
    int32_t face[1] = {7};
    float w[1] = {1}, h[1] = {2}, k[1] = {3};
    Mat4 binding[1] = {Translation(1, 2, 3)};
    EXPECT_EQ(0, KvSkinSetBones(s, face, w, h, k, binding, 1, 1));
    int32_t fb[2];
    float wb2[2], hb[2], kb[2];
    Mat4 mb[2];
    EXPECT_EQ(0, KvSkinGetBones(s, fb, wb2, hb, kb, mb, 0, 2));
    EXPECT_EQ(fb[1], 7);
    EXPECT_EQ(kb[1], 3.0f);
    EXPECT_EQ(mb[1].c3.z, 3.0f);
    EXPECT_EQ(0, KvSkinGetBoneCount(s, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(KvDestroySkin(s), 0);
}

// Both frictions start at 0.5. They are set to different values before either is read back, so two
// setters sharing one field would be caught.
TEST(MatterApi, DefaultsAndFrictions) {
    int32_t m = -1;
    EXPECT_EQ(0, KvCreateMatter(m));
    float f = 0;
    EXPECT_EQ(0, KvMatterGetStaticFriction(m, f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(0, KvMatterGetSlidingFriction(m, f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(0, KvMatterSetStaticFriction(m, 0.9f));
    EXPECT_EQ(0, KvMatterSetSlidingFriction(m, 0.3f));
    EXPECT_EQ(0, KvMatterGetStaticFriction(m, f));
    EXPECT_EQ(f, 0.9f);
    EXPECT_EQ(0, KvMatterGetSlidingFriction(m, f));
    EXPECT_EQ(f, 0.3f);
    EXPECT_EQ(KvDestroyMatter(m), 0);
}

// A shape starts unbound with type 0, and its first bind fixes what it is: type 2 for a mesh.
// Later binds, and getters for another kind, answer 13, the code for an operation that isn't valid
// for this type of shape.
TEST(ShapeApi, BindsOnceForGood) {
    int32_t shape = -1, mesh = -1, truss = -1, out = 55;
    EXPECT_EQ(0, KvCreateShape(shape));
    EXPECT_EQ(0, KvCreateMesh(mesh));
    EXPECT_EQ(0, KvCreateTruss(truss));
    // The getters share one signature, so they can be looped over as function pointers. An unbound
    // shape must fail all four and leave out at 55.
    for (auto getter : {KvShapeGetTruss, KvShapeGetMesh, KvShapeGetTerrain, KvShapeGetConvex}) {
        EXPECT_EQ(getter(shape, out), 13);
    }
    EXPECT_EQ(out, 55);
    int32_t type = -1;
    EXPECT_EQ(0, KvShapeGetType(shape, type));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(KvShapeSetMesh(shape, mesh), 0);
    EXPECT_EQ(KvShapeSetMesh(shape, mesh), 13); // not even the same mesh again
    EXPECT_EQ(KvShapeSetTruss(shape, truss), 13);
    EXPECT_EQ(KvShapeGetTruss(shape, out), 13);
    EXPECT_EQ(KvShapeGetMesh(shape, out), 0);
    EXPECT_EQ(out, mesh);
    EXPECT_EQ(0, KvShapeGetType(shape, type));
    EXPECT_EQ(type, 2);

    EXPECT_EQ(0, KvShapeSetMargin(shape, 0.04f));
    float margin = 0;
    EXPECT_EQ(0, KvShapeGetMargin(shape, margin));
    EXPECT_EQ(margin, 0.04f);
    EXPECT_EQ(0, KvShapeSetMatterCount(shape, 3));
    int32_t matters[2] = {111, 222};
    // Slots 1 and 2 of three. This test creates no matters 111 and 222, yet the call answers 0 and
    // they come back unchanged. Slot 0 was never set and reads 0.
    EXPECT_EQ(0, KvShapeSetMatters(shape, matters, 1, 2));
    int32_t back[3];
    EXPECT_EQ(0, KvShapeGetMatters(shape, back, 0, 3));
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[2], 222);
    int32_t count = 0;
    EXPECT_EQ(0, KvShapeGetMatterCount(shape, count));
    EXPECT_EQ(count, 3);

    int32_t terrain, convex, s2, s3;
    EXPECT_EQ(0, KvCreateTerrain(terrain));
    EXPECT_EQ(0, KvCreateConvex(convex));
    EXPECT_EQ(0, KvCreateShape(s2));
    EXPECT_EQ(0, KvCreateShape(s3));
    EXPECT_EQ(KvShapeSetTerrain(s2, terrain), 0);
    EXPECT_EQ(KvShapeGetTerrain(s2, out), 0);
    EXPECT_EQ(out, terrain);
    EXPECT_EQ(KvShapeSetConvex(s3, convex), 0);
    EXPECT_EQ(KvShapeGetConvex(s3, out), 0);
    EXPECT_EQ(out, convex);
    EXPECT_EQ(KvDestroyShape(shape), 0);
    EXPECT_EQ(KvDestroyShape(s2), 0);
    EXPECT_EQ(KvDestroyShape(s3), 0);
    EXPECT_EQ(0, KvDestroyMesh(mesh));
    EXPECT_EQ(0, KvDestroyTruss(truss));
    EXPECT_EQ(0, KvDestroyTerrain(terrain));
    EXPECT_EQ(0, KvDestroyConvex(convex));
}

// A joint keeps its snaps in separate arrays per kind: psnaps, nsnaps and esnaps. A snap call
// appends to its own kind, so after one call of each, psnaps counts 1 and not 3.
TEST(JointAndMotorApi, SnapsAppendAndAxesRoundTrip) {
    int32_t j = -1;
    EXPECT_EQ(0, KvCreateJoint(j));
    EXPECT_EQ(0, KvJointSetFlags(j, 1));
    int32_t flags = 0;
    EXPECT_EQ(0, KvJointGetFlags(j, flags));
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(KvJointSnapToPoint(j, 3, 0.0f, 0.1f, 100.0f, 1, Vec3{1, 2, 3}), 0);
    EXPECT_EQ(KvJointSnapToNode(j, 4, 0.0f, 0.2f, 50.0f, 0, 9), 0);
    EXPECT_EQ(KvJointSnapToEdge(j, 5, 0.0f, 0.3f, 25.0f, 2, 10, 11), 0);
    const KvJoint* joint = KvGlobals::Get()->joints.Get(uint32_t(j)).P;
    ASSERT_EQ(joint->psnaps.Count(), 1);
    EXPECT_EQ(joint->psnaps.pointB[0].w, 1.0f);
    EXPECT_EQ(joint->psnaps.limits[1], 0.1f);
    EXPECT_EQ(joint->nsnaps.nodesB[0], 9u);
    // An edge snap adds two nodes, 10 then 11, but its flags value 2 is at index 0.
    ASSERT_EQ(joint->esnaps.nodesB.Length, 2);
    EXPECT_EQ(joint->esnaps.nodesB[1], 11u);
    EXPECT_EQ(joint->esnaps.flags[0], 2u);
    EXPECT_EQ(KvDestroyJoint(j), 0);

    int32_t m = -1, a = -1, b = -1;
    EXPECT_EQ(0, KvCreateMotor(m));
    EXPECT_EQ(KvGlobals::Get()->motors.Get(uint32_t(m)).P->flags, 3u);
    EXPECT_EQ(0, KvMotorGetAxis(m, a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(0, KvMotorSetAxis(m, 4, 7));
    EXPECT_EQ(0, KvMotorGetAxis(m, a, b));
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(KvDestroyMotor(m), 0);
}

// The w of the first tangent in the range passed decides whether a mesh gets tangents: zero means
// none, even when the other entries have w = 1. Writing vertices also updates the mesh's centre
// and size.
TEST(MeshApi, VerticesFacesAndTheTangentRule) {
    int32_t mesh = -1;
    EXPECT_EQ(0, KvCreateMesh(mesh));
    EXPECT_EQ(0, KvMeshSetVertexCount(mesh, 3));
    Vec3 p[3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 4}};
    Vec3 n[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    Vec4 noTangents[3] = {{1, 0, 0, 0.0f}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_EQ(0, KvMeshSetVertices(mesh, p, n, noTangents, 0, 3));
    const KvMesh* record = KvGlobals::Get()->meshes.Get(uint32_t(mesh)).P;
    EXPECT_FALSE(record->HasTangents());
    // -0.0f compares equal to 0.0f although its sign bit differs, so a check on the raw bits would
    // see tangents here.
    Vec4 negativeZero[3] = {{1, 0, 0, -0.0f}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_EQ(0, KvMeshSetVertices(mesh, p, n, negativeZero, 0, 3));
    EXPECT_FALSE(record->HasTangents());
    // z runs from 0 to 4, so the middle is 2. x runs from 0 to 2, and size is that full width, not
    // half of it.
    EXPECT_EQ(record->centre.z, 2.0f);
    EXPECT_EQ(record->size.x, 2.0f);

    Vec4 tangents[1] = {{0, 0, 1, -1}};
    // Only vertex 1 is passed, with w = -1, so tangents appear. Their array must still cover all 3
    // vertices, or the full read below would run past its end.
    EXPECT_EQ(0, KvMeshSetVertices(mesh, p + 1, n + 1, tangents, 1, 1));
    EXPECT_TRUE(record->HasTangents());
    EXPECT_EQ(record->tangent.Length, 3);
    Vec3 pb[3], nb[3];
    Vec4 tb[3] = {};
    EXPECT_EQ(0, KvMeshGetVertices(mesh, pb, nb, tb, 0, 3));
    EXPECT_EQ(tb[1].w, -1.0f);
    EXPECT_EQ(pb[2].z, 4.0f);
    int32_t count = 0;
    EXPECT_EQ(0, KvMeshGetVertexCount(mesh, count));
    EXPECT_EQ(count, 3);

    EXPECT_EQ(0, KvMeshSetFaceCount(mesh, 2));
    int32_t tri[3] = {0, 1, 2};
    int32_t matter = 1;
    EXPECT_EQ(0, KvMeshSetFaces(mesh, tri, &matter, 1, 1));
    int32_t fb[6], mb[2];
    EXPECT_EQ(0, KvMeshGetFaces(mesh, fb, mb, 0, 2));
    EXPECT_EQ(fb[0], 0);
    EXPECT_EQ(fb[5], 2);
    EXPECT_EQ(mb[1], 1);
    EXPECT_EQ(0, KvMeshGetFaceCount(mesh, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(KvDestroyMesh(mesh), 0);
}

TEST(TerrainAndConvexApi, BlocksExtentsAndPoints) {
    int32_t t = -1;
    EXPECT_EQ(0, KvCreateTerrain(t));
    int32_t sx = -1, sy = -1;
    EXPECT_EQ(0, KvTerrainGetHeightmapSize(t, sx, sy));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(0, KvTerrainSetHeightmapSize(t, 4, 4));
    EXPECT_EQ(0, KvTerrainGetHeightmapSize(t, sx, sy));
    EXPECT_EQ(sx, 4);
    EXPECT_EQ(sy, 4);
    float block[4] = {1, 2, 3, 4};
    // A 2 by 2 block at corner (1, 1) of a 4 by 4 map. Cell (x, y) is at y * 4 + x, so 1 and 2
    // land at 5 and 6, and 3 and 4 one row further, at 9 and 10.
    EXPECT_EQ(0, KvTerrainSetHeightmap(t, block, 1, 1, 2, 2));
    float all[16];
    EXPECT_EQ(0, KvTerrainGetHeightmap(t, all, 0, 0, 4, 4));
    EXPECT_EQ(all[5], 1.0f);
    EXPECT_EQ(all[6], 2.0f);
    EXPECT_EQ(all[9], 3.0f);
    EXPECT_EQ(all[10], 4.0f);
    EXPECT_EQ(all[4] + all[7] + all[8] + all[11], 0.0f);
    EXPECT_EQ(0, KvTerrainSetExtents(t, Vec3{10, 2, 20}));
    Vec3 e{};
    EXPECT_EQ(0, KvTerrainGetExtents(t, e));
    EXPECT_EQ(e.z, 20.0f);
    EXPECT_EQ(KvDestroyTerrain(t), 0);

    int32_t c = -1;
    EXPECT_EQ(0, KvCreateConvex(c));
    EXPECT_EQ(0, KvConvexSetVertexCount(c, 2));
    Vec3 p[2] = {{1, 1, 1}, {3, 5, 7}};
    EXPECT_EQ(0, KvConvexSetVertices(c, p, 0, 2));
    Vec3 back[1];
    EXPECT_EQ(0, KvConvexGetVertices(c, back, 1, 1));
    EXPECT_EQ(back[0].y, 5.0f);
    EXPECT_EQ(0, KvConvexSetMargin(c, 0.02f));
    float margin = 0;
    EXPECT_EQ(0, KvConvexGetMargin(c, margin));
    EXPECT_EQ(margin, 0.02f);
    // The centre follows from the vertices alone: halfway between 1 and 7 in z.
    EXPECT_EQ(KvGlobals::Get()->convexes.Get(uint32_t(c)).P->centre.z, 4.0f);
    EXPECT_EQ(KvDestroyConvex(c), 0);
}

// Destroying a record in use works in two steps: the handle dies at once, the memory goes with the
// last user. Here an instance on o uses the truss, and one on ground uses the shape that is bound
// to the mesh.
TEST_F(WorldTest, RecordDestroyedWhileInUseLivesUntilItsLastUser) {
    int32_t truss = Truss();
    int32_t mesh = -1, shape = -1, instance = -1;
    EXPECT_EQ(0, KvCreateMesh(mesh));
    EXPECT_EQ(0, KvCreateShape(shape));
    EXPECT_EQ(0, KvShapeSetMesh(shape, mesh));
    int32_t o = Object();
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, o, truss, instance));
    int32_t ground = Object();
    EXPECT_EQ(0, KvWorldObjectAttachShape(world, ground, shape, instance));
    // Fetched before the destroy calls, because the handle no longer leads to the record
    // afterwards.
    KvTruss* record = KvGlobals::Get()->trusses.Get(uint32_t(truss)).P;

    // Destroying answers 0 and the API stops seeing the records at once...
    EXPECT_EQ(KvDestroyTruss(truss), 0);
    EXPECT_EQ(KvDestroyMesh(mesh), 0);
    EXPECT_EQ(KvDestroyShape(shape), 0);
    int32_t yes = 1;
    EXPECT_EQ(0, KvTrussExists(truss, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(KvDestroyTruss(truss), 3);
    EXPECT_EQ(KvShapeGetMesh(shape, yes), 5);
    int32_t again = -1;
    EXPECT_EQ(KvWorldObjectAttachTruss(world, Object(), truss, again), 3);

    // ...but the records stay readable for the instances that use them
    // (AddressSanitizer would report a read of a freed block).
    EXPECT_EQ(record->NodeCount(), 3);
    // One user, the instance on o: the refused attach above must not have counted.
    EXPECT_EQ(record->life.users, 1u);

    // The last user frees them; LeakSanitizer checks nothing stays behind.
    EXPECT_EQ(KvWorldDestroyObject(world, o), 0);
    EXPECT_EQ(KvWorldDestroyObject(world, ground), 0);
}

// KvClear removes worlds, trusses and shapes even while they are in use, but matters and meshes
// survive it. That is why the test destroys those two itself at the end.
TEST(ClearApi, FreesShapesTrussesAndWorldsOnly) {
    int32_t world = -1, truss = -1, shape = -1, matter = -1, mesh = -1, object = -1, instance = -1;
    EXPECT_EQ(0, KvCreateWorld(world));
    EXPECT_EQ(0, KvCreateTruss(truss));
    EXPECT_EQ(0, KvCreateShape(shape));
    EXPECT_EQ(0, KvShapeSetTruss(shape, truss));
    EXPECT_EQ(0, KvCreateMatter(matter));
    EXPECT_EQ(0, KvCreateMesh(mesh));
    EXPECT_EQ(0, KvWorldCreateObject(world, Translation(0, 0, 0), object));
    EXPECT_EQ(0, KvWorldObjectAttachShape(world, object, shape, instance)); // shape and truss in use
    EXPECT_EQ(KvClear(), 0);
    int32_t yes = -1;
    EXPECT_EQ(0, KvWorldExists(world, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvTrussExists(truss, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvShapeExists(shape, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvMatterExists(matter, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(0, KvMeshExists(mesh, yes));
    EXPECT_EQ(yes, 1);
    // Fresh serials after clearing: old handles stay dead.
    int32_t newWorld = -1;
    EXPECT_EQ(0, KvCreateWorld(newWorld));
    // If the value were reused, a stale handle to the old world would silently reach the new one.
    EXPECT_NE(newWorld, world);
    EXPECT_EQ(0, KvWorldExists(world, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvDestroyWorld(newWorld));
    EXPECT_EQ(0, KvDestroyMatter(matter));
    EXPECT_EQ(0, KvDestroyMesh(mesh));
}

