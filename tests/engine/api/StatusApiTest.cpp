/*
 * Checks the status codes that the API calls answer and what a failing call may touch. MakeDead
 * builds one handle of each kind that names nothing, and a table of Case entries pairs a call on
 * such handles with the code it must answer. One loop runs the table with a marked output, so a
 * case proves both the order of the checks and that nothing was written. After the loop come the
 * calls that treat a missing item as no error.
 */
#include <functional>
#include <string>
#include <vector>

#include "ApiFixture.h"

using namespace LattixTest;

// The position in the table is the code, 0 to 15. Numbers on either side, down to INT32_MIN, must
// answer "Unknown" and not index a table out of range.
TEST(ErrorDescription, TextsOfEveryCode) {
    const char* expected[] = {"No error",
                              "World doesn't exist",
                              "Object doesn't exist",
                              "Truss doesn't exist",
                              "Rigid doesn't exist",
                              "Shape doesn't exist",
                              "Skin doesn't exist",
                              "Matter doesn't exist",
                              "Joint doesn't exist",
                              "Motor doesn't exist",
                              "Mesh doesn't exist",
                              "Terrain doesn't exist",
                              "Convex doesn't exist",
                              "Operation isn't valid for this type of shape",
                              "Group doesn't exist",
                              "Contact doesn't exist"};
    for (int32_t i = 0; i < 16; ++i) EXPECT_STREQ(ErrorDescription(i), expected[i]) << i;
    EXPECT_STREQ(ErrorDescription(16), "Unknown");
    EXPECT_STREQ(ErrorDescription(-1), "Unknown");
    EXPECT_STREQ(ErrorDescription(INT32_MIN), "Unknown");
}

namespace {

// Handles that name nothing: a destroyed world and records, an object of a
// destroyed world.
struct Dead {
    int32_t world, object, truss, rigid, shape, skin, matter, joint, motor, mesh, terrain, convex, group, contact;
};

// Creates and destroys one of each. The object and the group die with their world, yet the cases
// also use them with the fixture's live world, so this relies on handle values not being shared
// between worlds. The checks are EXPECT because ASSERT needs a function that returns void.
Dead MakeDead() {
    Dead d{};
    EXPECT_EQ(0, KvCreateWorld(d.world));
    EXPECT_EQ(0, KvWorldCreateObject(d.world, Translation(0, 0, 0), d.object));
    EXPECT_EQ(0, KvWorldCreateGroup(d.world, d.group));
    EXPECT_EQ(0, KvDestroyWorld(d.world));
    EXPECT_EQ(0, KvCreateTruss(d.truss));
    EXPECT_EQ(0, KvDestroyTruss(d.truss));
    EXPECT_EQ(0, KvCreateRigid(d.rigid));
    EXPECT_EQ(0, KvDestroyRigid(d.rigid));
    EXPECT_EQ(0, KvCreateShape(d.shape));
    EXPECT_EQ(0, KvDestroyShape(d.shape));
    EXPECT_EQ(0, KvCreateSkin(d.skin));
    EXPECT_EQ(0, KvDestroySkin(d.skin));
    EXPECT_EQ(0, KvCreateMatter(d.matter));
    EXPECT_EQ(0, KvDestroyMatter(d.matter));
    EXPECT_EQ(0, KvCreateJoint(d.joint));
    EXPECT_EQ(0, KvDestroyJoint(d.joint));
    EXPECT_EQ(0, KvCreateMotor(d.motor));
    EXPECT_EQ(0, KvDestroyMotor(d.motor));
    EXPECT_EQ(0, KvCreateMesh(d.mesh));
    EXPECT_EQ(0, KvDestroyMesh(d.mesh));
    EXPECT_EQ(0, KvCreateTerrain(d.terrain));
    EXPECT_EQ(0, KvDestroyTerrain(d.terrain));
    EXPECT_EQ(0, KvCreateConvex(d.convex));
    EXPECT_EQ(0, KvDestroyConvex(d.convex));
    // No contact is created here, so this is a made-up value that must match no contact in the
    // fixture's world.
    d.contact = 0x7FFF0001;
    return d;
}

// One row of the table. The call gets the dead handles, a live world, a live object and the output
// to watch, and picks what it needs. std::function is used because some of the lambdas capture a
// live record.
struct Case {
    std::string name;
    int32_t expected;
    std::function<int32_t(const Dead&, int32_t, int32_t, int32_t&)> call; // dead, world, object, output
};

} // namespace

// Each call fails its first check, answers that code, and leaves its output alone.
TEST_F(WorldTest, VerificationOrderAndUntouchedOutputs) {
    const Dead d = MakeDead();
    int32_t bare = Object(); // no truss instance
    // Live records, so that the two cases on an object without a truss get past the record check
    // and fail on the truss.
    int32_t joint = -1, motor = -1;
    EXPECT_EQ(0, KvCreateJoint(joint));
    EXPECT_EQ(0, KvCreateMotor(motor));

    // Where two arguments are bad, the expected code shows which is checked first. A dead world
    // with a dead object gives 1, a live world with the same object gives 2. A dead joint on an
    // object without a truss gives 8, and a live joint there gives 3.
    const std::vector<Case> cases = {
        {"missing world before missing object", 1,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvWorldObjectGetGroup(_d.world, _d.object, _out); }},
        {"missing object", 2,
         [](const Dead& _d, int32_t _w, int32_t, int32_t& _out) { return KvWorldObjectGetGroup(_w, _d.object, _out); }},
        {"attach truss record", 3,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachTruss(_w, _o, _d.truss, _out); }},
        {"attach rigid record", 4,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachRigid(_w, _o, _d.rigid, _out); }},
        {"attach shape record", 5,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachShape(_w, _o, _d.shape, _out); }},
        {"attach skin record", 6,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachSkin(_w, _o, _d.skin, _out); }},
        {"joint record before truss instance", 8,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachJoint(_w, _o, -1, _d.joint, _out); }},
        {"motor record before truss instance", 9,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachMotor(_w, _o, -1, _d.motor, _out); }},
        {"joint on an object without a truss", 3,
         [joint](const Dead&, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachJoint(_w, _o, -1, joint, _out); }},
        {"motor on an object without a truss", 3,
         [motor](const Dead&, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectAttachMotor(_w, _o, -1, motor, _out); }},
        {"object before contact", 2,
         [](const Dead& _d, int32_t _w, int32_t, int32_t& _out) { return KvWorldObjectNextContact(_w, _d.object, _d.contact, _out); }},
        {"contact", 15,
         [](const Dead& _d, int32_t _w, int32_t _o, int32_t& _out) { return KvWorldObjectNextContact(_w, _o, _d.contact, _out); }},
        {"group", 14,
         [](const Dead& _d, int32_t _w, int32_t, int32_t& _out) { return KvWorldGroupGetColliding(_w, _d.group, 0, 0, _out); }},
        {"world of a group", 1,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvWorldGroupGetColliding(_d.world, _d.group, 0, 0, _out); }},
        {"world getter", 1,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvWorldGetSolverIterations(_d.world, _out); }},
        {"shape before truss", 5, [](const Dead& _d, int32_t, int32_t, int32_t&) { return KvShapeSetTruss(_d.shape, _d.truss); }},
        {"truss of a live shape", 3,
         [](const Dead& _d, int32_t, int32_t, int32_t&) {
             // The shape has to be alive to reach the truss check. It is destroyed before the
             // status is returned, so the case leaves nothing behind.
             int32_t s;
             EXPECT_EQ(0, KvCreateShape(s));
             int32_t status = KvShapeSetTruss(s, _d.truss);
             EXPECT_EQ(0, KvDestroyShape(s));
             return status;
         }},
        {"truss getter", 3, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvTrussGetNodeCount(_d.truss, _out); }},
        {"rigid getter", 4, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvRigidGetType(_d.rigid, _out); }},
        {"skin getter", 6, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvSkinGetBoneCount(_d.skin, _out); }},
        {"shape getter", 5, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvShapeGetType(_d.shape, _out); }},
        {"joint getter", 8, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvJointGetFlags(_d.joint, _out); }},
        {"motor getter", 9,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) {
             int32_t other = 77;
             return KvMotorGetAxis(_d.motor, _out, other);
         }},
        {"mesh getter", 10, [](const Dead& _d, int32_t, int32_t, int32_t& _out) { return KvMeshGetFaceCount(_d.mesh, _out); }},
        {"terrain getter", 11,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) {
             int32_t other = 77;
             return KvTerrainGetHeightmapSize(_d.terrain, _out, other);
         }},
        {"convex vertices", 12,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) {
             // The output is a Vec3, not an int32_t, so a write to it is passed on by changing
             // _out, which the loop then finds different from 12345.
             Vec3 p{};
             int32_t status = KvConvexGetVertices(_d.convex, &p, 0, 1);
             if (p.x != 0.0f) _out = 0; // would show a write
             return status;
         }},
        {"matter getter", 7,
         [](const Dead& _d, int32_t, int32_t, int32_t& _out) {
             // The same relay for a float: 77 must survive the failed read.
             float f = 77.0f;
             int32_t status = KvMatterGetStaticFriction(_d.matter, f);
             if (f != 77.0f) _out = 0;
             return status;
         }},
        {"destroy twice", 3, [](const Dead& _d, int32_t, int32_t, int32_t&) { return KvDestroyTruss(_d.truss); }},
    };

    for (const Case& c : cases) {
        // Set afresh for each case, so a write by one case can't show up in the next.
        int32_t out = 12345;
        EXPECT_EQ(c.call(d, world, bare, out), c.expected) << c.name;
        EXPECT_EQ(out, 12345) << c.name << ": output written on failure";
    }

    // Detaching from a missing object is accepted; from a missing world it is not.
    EXPECT_EQ(KvWorldObjectDetachJoint(world, d.object, 5), 0);
    EXPECT_EQ(KvWorldObjectDetachMotor(world, d.object, 5), 0);
    EXPECT_EQ(KvWorldObjectDetachJoint(d.world, d.object, 5), 1);
    EXPECT_EQ(KvWorldObjectDetachMotor(d.world, d.object, 5), 1);

    // Failed matrix and vector reads keep their outputs too.
    Mat4 m{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
    EXPECT_EQ(KvWorldObjectGetTransform(world, d.object, m), 2);
    EXPECT_EQ(m.c3.x, 9.0f);
    Vec3 v{7, 7, 7};
    // Here the object is alive and only the world is dead, so the answer is 1 and not 2.
    EXPECT_EQ(KvWorldObjectGetAngularVelocity(d.world, bare, v), 1);
    EXPECT_EQ(v.z, 7.0f);

    // Existence queries answer 0 for dead handles, with no error.
    int32_t yes = 1;
    // yes goes back to 1 before each query, because the expected answer is 0 and a call that wrote
    // nothing would otherwise pass.
    EXPECT_EQ(KvWorldExists(d.world, yes), 0);
    EXPECT_EQ(yes, 0);
    yes = 1;
    EXPECT_EQ(KvMeshExists(d.mesh, yes), 0);
    EXPECT_EQ(yes, 0);
    yes = 1;
    EXPECT_EQ(KvWorldObjectExists(world, d.object, yes), 0);
    EXPECT_EQ(yes, 0);
    yes = 1;
    EXPECT_EQ(KvWorldContactExists(world, d.contact, yes), 0);
    EXPECT_EQ(yes, 0);
}

// These calls take no world. The workers are stopped again within the test, and count starts at -1
// so that the 0 must come from the call.
TEST(ProcessApi, WorkersAndDebugLines) {
    EXPECT_EQ(KvThreadsStartWorkers(6), 0);
    EXPECT_EQ(KvThreadsStopWorkers(), 0);
    int32_t count = -1;
    EXPECT_EQ(KvDebugGetLinesCount(count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(KvDebugClear(), 0);
}
