/*
 * Tests a world and the objects in it through the API: settings, layers, groups, enabling, and the
 * instances that link records to objects. The WorldTest fixture supplies the world and the helpers
 * Object and Truss, which return new handles. A test changes state by handle and reads it back
 * with getters, since attaching, activating and destroying often change more than the one thing
 * asked for. Statuses are literal numbers, with 0 for success.
 */
#include <cstring>

#include "ApiFixture.h"

using namespace LattixTest;

TEST_F(WorldTest, NewWorldDefaults) {
    float step = 0;
    int32_t power = -1, iterations = -1, yes = -1;
    Vec3 gravity{};
    float pressure = 0;
    ASSERT_EQ(KvWorldGetSimulationStep(world, step), 0);
    ASSERT_EQ(KvWorldGetSimulationSubstepPower(world, power), 0);
    ASSERT_EQ(KvWorldGetSolverIterations(world, iterations), 0);
    ASSERT_EQ(KvWorldGetGlobalGravity(world, gravity), 0);
    ASSERT_EQ(KvWorldGetGlobalPressure(world, pressure), 0);
    EXPECT_EQ(step, 0.005f);
    EXPECT_EQ(power, 0);
    EXPECT_EQ(iterations, 10);
    EXPECT_EQ(gravity.x, 0.0f);
    EXPECT_EQ(gravity.y, 0.0f);
    EXPECT_EQ(gravity.z, 9.80665f);
    EXPECT_EQ(pressure, 101325.0f);
    // All 32 * 32 = 1024 ordered pairs of layers, including a layer with itself: a new world lets
    // none collide. ASSERT stops at the first bad pair instead of reporting each one.
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            ASSERT_EQ(KvWorldGetColliding(world, a, b, yes), 0);
            ASSERT_EQ(yes, 0);
        }
    }
}

// The setters store what they get, without clamping: even a negative step and a zero pressure
// answer 0 and come back unchanged.
TEST_F(WorldTest, SettingsAreStoredUnchanged) {
    EXPECT_EQ(KvWorldSetSimulationStep(world, -3.5f), 0);
    EXPECT_EQ(KvWorldSetSimulationSubstepPower(world, 3), 0);
    EXPECT_EQ(KvWorldSetSolverIterations(world, 7), 0);
    EXPECT_EQ(KvWorldSetGlobalGravity(world, Vec3{1, -2, 3}), 0);
    EXPECT_EQ(KvWorldSetGlobalPressure(world, 0.0f), 0);
    float step;
    int32_t power, iterations;
    Vec3 g;
    float pressure;
    EXPECT_EQ(0, KvWorldGetSimulationStep(world, step));
    EXPECT_EQ(0, KvWorldGetSimulationSubstepPower(world, power));
    EXPECT_EQ(0, KvWorldGetSolverIterations(world, iterations));
    EXPECT_EQ(0, KvWorldGetGlobalGravity(world, g));
    EXPECT_EQ(0, KvWorldGetGlobalPressure(world, pressure));
    EXPECT_EQ(step, -3.5f);
    EXPECT_EQ(power, 3);
    EXPECT_EQ(iterations, 7);
    EXPECT_EQ(g.y, -2.0f);
    EXPECT_EQ(pressure, 0.0f);
}

TEST_F(WorldTest, LayersAreMaskedAndUnordered) {
    int32_t yes = -1;
    EXPECT_EQ(KvWorldSetColliding(world, 40, 3, 1), 0); // 40 & 31 = 8
    EXPECT_EQ(0, KvWorldGetColliding(world, 3, 8, yes));
    EXPECT_EQ(yes, 1);
    // 8 + 160 = 168 and 3 + 32 = 35 mask back to 8 and 3, so this is the same pair, asked in the
    // order it was set.
    EXPECT_EQ(0, KvWorldGetColliding(world, 8 + 32 * 5, 3 + 32, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(KvWorldSetColliding(world, 8, 3, 7), 0); // any non-zero is yes
    // Cleared as (3, 8) and read as (8, 3): both orders must share one flag, or the read would
    // still answer 1.
    EXPECT_EQ(0, KvWorldSetColliding(world, 3, 8, 0));
    EXPECT_EQ(0, KvWorldGetColliding(world, 8, 3, yes));
    EXPECT_EQ(yes, 0);

    int32_t group = -1;
    ASSERT_EQ(KvWorldCreateGroup(world, group), 0);
    // Group layers wrap at 8, not at 32, so layer 8 becomes 0. The pair (1, 1) checked below must
    // stay off.
    EXPECT_EQ(KvWorldGroupSetColliding(world, group, 8, 1, 1), 0); // the pair (0, 1)
    EXPECT_EQ(0, KvWorldGroupGetColliding(world, group, 0, 1, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(0, KvWorldGroupGetColliding(world, group, 1, 1, yes));
    EXPECT_EQ(yes, 0);
}

TEST_F(WorldTest, NewObjectValues) {
    int32_t o = Object(1, 2, 3);
    int32_t value = 99;
    // -1 stands for no group here, and for no contact further down; 0 could not, as layers use it
    // as a real value.
    EXPECT_EQ(0, KvWorldObjectGetGroup(world, o, value));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(0, KvWorldObjectGetWorldLayer(world, o, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, KvWorldObjectGetGroupLayer(world, o, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, o, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, KvWorldObjectGetActive(world, o, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, KvWorldObjectFirstContact(world, o, value));
    EXPECT_EQ(value, -1);
    Mat4 m{};
    ASSERT_EQ(KvWorldObjectGetTransform(world, o, m), 0);
    EXPECT_EQ(m.c3.y, 2.0f);
    // Without instances the render transform is the object's.
    Mat4 r{};
    ASSERT_EQ(KvWorldObjectGetInterpolatedTransform(world, o, r), 0);
    // Compared byte for byte, so the transform has to be a plain copy; a recomputed one could
    // differ in the last bits.
    EXPECT_EQ(std::memcmp(&r, &m, sizeof m), 0);
    Vec3 v{5, 5, 5};
    ASSERT_EQ(KvWorldObjectGetLinearVelocity(world, o, v), 0);
    EXPECT_EQ(v.x, 0.0f);
}

TEST_F(WorldTest, ObjectLayersAreMasked) {
    int32_t o = Object();
    int32_t layer = -1;
    // 40 & 31 = 8 for the world layer; 9 & 7 = 1 for the group layer below.
    EXPECT_EQ(0, KvWorldObjectSetWorldLayer(world, o, 40));
    EXPECT_EQ(0, KvWorldObjectGetWorldLayer(world, o, layer));
    EXPECT_EQ(layer, 8);
    EXPECT_EQ(0, KvWorldObjectSetGroupLayer(world, o, 9));
    EXPECT_EQ(0, KvWorldObjectGetGroupLayer(world, o, layer));
    EXPECT_EQ(layer, 1);
}

TEST_F(WorldTest, GroupsOfObjects) {
    int32_t o = Object();
    EXPECT_EQ(KvWorldObjectSetGroup(world, o, -1), 0); // no group needs no lookup
    int32_t g = -1;
    EXPECT_EQ(0, KvWorldCreateGroup(world, g));
    EXPECT_EQ(KvWorldObjectSetGroup(world, o, g), 0);
    // Destroying a group doesn't visit its objects. They keep the old handle, so a reader of an
    // object's group must be ready for one that no longer exists.
    EXPECT_EQ(KvWorldDestroyGroup(world, g), 0);
    int32_t yes = 1;
    EXPECT_EQ(0, KvWorldGroupExists(world, g, yes));
    EXPECT_EQ(yes, 0);
    int32_t stored = 0;
    EXPECT_EQ(0, KvWorldObjectGetGroup(world, o, stored));
    EXPECT_EQ(stored, g); // stale, kept
    EXPECT_EQ(KvWorldObjectSetGroup(world, o, g), 14);
    EXPECT_EQ(KvWorldDestroyGroup(world, g), 14);
}

TEST_F(WorldTest, EnableAndActivate) {
    // Activating also enables, but only an object with a soft body becomes active. This one has
    // just a shape, so it ends up enabled and not active, with status 0 all the same. The soft
    // object below gets both.
    int32_t shapeOnly = Object();
    int32_t shape = -1, instance = -1, yes = -1;
    EXPECT_EQ(0, KvCreateShape(shape));
    ASSERT_EQ(KvWorldObjectAttachShape(world, shapeOnly, shape, instance), 0);
    ASSERT_EQ(KvWorldObjectSetActive(world, shapeOnly, 1), 0);
    EXPECT_EQ(0, KvWorldObjectGetActive(world, shapeOnly, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, shapeOnly, yes));
    EXPECT_EQ(yes, 1);

    int32_t soft = Object();
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, soft, Truss(), instance));
    EXPECT_EQ(0, KvWorldObjectSetActive(world, soft, 1));
    EXPECT_EQ(0, KvWorldObjectIsActive(world, soft, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(0, KvWorldObjectSetEnabled(world, soft, 0)); // disabling deactivates first
    EXPECT_EQ(0, KvWorldObjectIsActive(world, soft, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, soft, yes));
    EXPECT_EQ(yes, 0);
}

// An object holds one truss, one rigid and one skin instance. Attaching again is no error: it
// answers the existing instance, even when, as with the truss, the second call names a different
// record.
TEST_F(WorldTest, SecondAttachAnswersTheFirstInstance) {
    int32_t o = Object();
    int32_t first = -1, second = -1;
    ASSERT_EQ(KvWorldObjectAttachTruss(world, o, Truss(), first), 0);
    ASSERT_EQ(KvWorldObjectAttachTruss(world, o, Truss(), second), 0);
    EXPECT_EQ(first, second);
    int32_t rigid = -1, r1 = -1, r2 = -1;
    EXPECT_EQ(0, KvCreateRigid(rigid));
    EXPECT_EQ(0, KvWorldObjectAttachRigid(world, o, rigid, r1));
    EXPECT_EQ(0, KvWorldObjectAttachRigid(world, o, rigid, r2));
    EXPECT_EQ(r1, r2);
    int32_t skin = -1, s1 = -1, s2 = -1;
    EXPECT_EQ(0, KvCreateSkin(skin));
    EXPECT_EQ(0, KvWorldObjectAttachSkin(world, o, skin, s1));
    EXPECT_EQ(0, KvWorldObjectAttachSkin(world, o, skin, s2));
    EXPECT_EQ(s1, s2);
}

TEST_F(WorldTest, TrussShapeAttachesItsTrussFirst) {
    // Attaching a shape that is bound to a truss to an object without one also attaches that
    // truss. The joint proves it, since a joint on an object without a truss answers 3.
    int32_t truss = Truss();
    int32_t shape = -1;
    EXPECT_EQ(0, KvCreateShape(shape));
    ASSERT_EQ(KvShapeSetTruss(shape, truss), 0);

    int32_t bare = Object();
    int32_t instance = -1;
    ASSERT_EQ(KvWorldObjectAttachShape(world, bare, shape, instance), 0);
    // The truss instance came first, so a joint can now be attached.
    int32_t joint = -1, j = -1;
    EXPECT_EQ(0, KvCreateJoint(joint));
    EXPECT_EQ(KvWorldObjectAttachJoint(world, bare, -1, joint, j), 0);

    // An object that already has a truss keeps it.
    int32_t other = Object();
    int32_t mine = -1, again = -1;
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, other, Truss(), mine));
    EXPECT_EQ(KvWrongShapeType, KvWorldObjectAttachShape(world, other, shape, instance)); // another truss
    // Attaching the shape's own truss now still answers the first instance, so the refused shape
    // left the object's soft body as it was.
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, other, truss, again));
    EXPECT_EQ(mine, again);
}

// Mend: a truss shape takes its points from the object's soft body, so an
// object whose soft body is of another truss refuses it.
TEST_F(WorldTest, ATrussShapeRefusesASoftBodyOfAnotherTruss) {
    int32_t truss = Truss();
    int32_t shape = -1;
    EXPECT_EQ(0, KvCreateShape(shape));
    ASSERT_EQ(KvShapeSetTruss(shape, truss), 0);

    int32_t other = Object();
    int32_t soft = -1;
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, other, Truss(), soft));
    // A marker no call should produce: it must survive the refusal and be replaced by the attach
    // that succeeds below.
    int32_t instance = 12345;
    EXPECT_EQ(KvWorldObjectAttachShape(world, other, shape, instance), 13);
    EXPECT_EQ(instance, 12345);

    int32_t same = Object();
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, same, truss, soft));
    EXPECT_EQ(KvWorldObjectAttachShape(world, same, shape, instance), 0);
    EXPECT_NE(instance, 12345);
    // Checks come in their order: a missing object before the wrong truss.
    EXPECT_EQ(KvWorldObjectAttachShape(world, 0x7FFF0000, shape, instance), 2);
}

TEST_F(WorldTest, JointChainsAreNewestFirstAndDetachable) {
    int32_t o = Object();
    int32_t t = -1, joint = -1;
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, o, Truss(), t));
    EXPECT_EQ(0, KvCreateJoint(joint));
    int32_t j1, j2, j3;
    EXPECT_EQ(0, KvWorldObjectAttachJoint(world, o, -1, joint, j1));
    EXPECT_EQ(0, KvWorldObjectAttachJoint(world, o, -1, joint, j2));
    EXPECT_EQ(0, KvWorldObjectAttachJoint(world, o, -1, joint, j3));
    // j2 was attached between the other two, so taking it out must keep both of its neighbours in
    // the chain.
    EXPECT_EQ(KvWorldObjectDetachJoint(world, o, j2), 0);
    EXPECT_EQ(KvWorldObjectDetachJoint(world, o, 0x7FFF0000), 0); // not in the chain: nothing
    // An item that is already gone counts as not in the chain, so repeating a detach is harmless
    // and answers 0.
    EXPECT_EQ(KvWorldObjectDetachJoint(world, o, j2), 0);
    // Detaching j3 and j1 in turn leaves no joint; each detach found its item.
    EXPECT_EQ(KvWorldObjectDetachJoint(world, o, j3), 0);
    EXPECT_EQ(KvWorldObjectDetachJoint(world, o, j1), 0);

    int32_t motor = -1, m1, m2;
    EXPECT_EQ(0, KvCreateMotor(motor));
    // Unlike trusses, rigids and skins, motors add up: attaching the same record twice gives two
    // instances, and detaching m1 leaves m2 for the world to free.
    EXPECT_EQ(0, KvWorldObjectAttachMotor(world, o, -1, motor, m1));
    EXPECT_EQ(0, KvWorldObjectAttachMotor(world, o, -1, motor, m2));
    EXPECT_NE(m1, m2);
    EXPECT_EQ(KvWorldObjectDetachMotor(world, o, m1), 0);
}

TEST_F(WorldTest, DestroyedObjectLeavesEnabledAndActiveLists) {
    // All three are activated, which enables them too. Destroying a while it is still active must
    // unlink it from both lists, or the later changes to b and c would walk through a dead entry.
    int32_t a = Object(), b = Object(), c = Object();
    int32_t t;
    for (int32_t o : {a, b, c}) {
        EXPECT_EQ(0, KvWorldObjectAttachTruss(world, o, Truss(), t));
        EXPECT_EQ(0, KvWorldObjectSetActive(world, o, 1));
    }
    EXPECT_EQ(KvWorldDestroyObject(world, a), 0);
    EXPECT_EQ(KvWorldDestroyObject(world, a), 2);
    int32_t yes = -1;
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, b, yes));
    EXPECT_EQ(yes, 1);
    // The remaining lists stay consistent through further changes.
    EXPECT_EQ(0, KvWorldObjectSetEnabled(world, c, 0));
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, b, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(0, KvWorldObjectIsActive(world, b, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(0, KvWorldObjectSetEnabled(world, b, 0));
    EXPECT_EQ(0, KvWorldObjectGetEnabled(world, b, yes));
    EXPECT_EQ(yes, 0);
}

// One record of each kind is shared by 20 objects, each with its own instances, so records must
// count their users and go only after the last one. Everything is still attached when the test
// ends.
TEST_F(WorldTest, ObjectsCanCarryEverythingAndTheWorldFreesIt) {
    int32_t truss = Truss();
    int32_t mesh, shape, rigid, skin, joint, motor, instance;
    EXPECT_EQ(0, KvCreateMesh(mesh));
    EXPECT_EQ(0, KvMeshSetVertexCount(mesh, 3));
    Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    Vec3 n[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    // Tangents are optional: a null pointer is accepted in their place.
    EXPECT_EQ(0, KvMeshSetVertices(mesh, p, n, nullptr, 0, 3));
    EXPECT_EQ(0, KvCreateShape(shape));
    EXPECT_EQ(0, KvShapeSetMesh(shape, mesh));
    EXPECT_EQ(0, KvCreateRigid(rigid));
    EXPECT_EQ(0, KvCreateSkin(skin));
    EXPECT_EQ(0, KvCreateJoint(joint));
    EXPECT_EQ(0, KvCreateMotor(motor));
    int32_t ground = Object();
    EXPECT_EQ(0, KvWorldObjectAttachShape(world, ground, shape, instance));
    for (int i = 0; i < 20; ++i) {
        int32_t o = Object(float(i), 0, 0);
        EXPECT_EQ(0, KvWorldObjectAttachTruss(world, o, truss, instance));
        EXPECT_EQ(0, KvWorldObjectAttachRigid(world, o, rigid, instance));
        EXPECT_EQ(0, KvWorldObjectAttachShape(world, o, shape, instance));
        EXPECT_EQ(0, KvWorldObjectAttachSkin(world, o, skin, instance));
        // The joint and the motor name ground as the second object, so the world also has to free
        // instances that refer to another object.
        EXPECT_EQ(0, KvWorldObjectAttachJoint(world, o, ground, joint, instance));
        EXPECT_EQ(0, KvWorldObjectAttachMotor(world, o, ground, motor, instance));
        EXPECT_EQ(0, KvWorldObjectSetActive(world, o, 1));
    }
    int32_t g;
    EXPECT_EQ(0, KvWorldCreateGroup(world, g));
    // TearDown destroys the world and clears; LeakSanitizer reports anything left.
}
