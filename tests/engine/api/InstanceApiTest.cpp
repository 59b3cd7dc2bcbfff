/*
 * Exercises the calls that act on truss, rigid, joint and motor instances once these are attached
 * to an object in a world. The fixture builds a tetrahedron truss and attaches it to a new object
 * before each test, and the tests then drive the instance through its handle. Most checks read
 * back through the API; state without a getter is read or planted directly in the instance found
 * through the world. Several tests need the object to be asleep after set-up, because what they
 * check is whether a call wakes it.
 */
#include <functional>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "engine/world/KvApiLookup.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"

using namespace LattixTest;

namespace {

// A tetrahedron of four nodes with unequal masses (total 10 kg), its six
// links and four faces.
int32_t Tetra() {
    int32_t id = -1;
    // Googletest's ASSERT macros only compile in functions returning void, so this helper, which
    // returns the id, uses EXPECT and carries on after a failure.
    EXPECT_EQ(KvCreateTruss(id), 0);
    const Vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The masses differ so that swapped nodes or an equal split would show. Their sum of 10 is the
    // divisor the mass and impulse tests below expect.
    const float m[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, KvTrussSetNodeCount(id, 4));
    EXPECT_EQ(0, KvTrussSetNodes(id, p, m, 0, 4));
    const int32_t links[12] = {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3};
    // The lengths equal the node distances: the three links at node 0 are edges of length 1, the
    // other three join axis tips, such as (1, 0, 0) and (0, 1, 0), at sqrt(2).
    const float length[6] = {1, 1, 1, 1.4142135f, 1.4142135f, 1.4142135f};
    const float stiffness[6] = {100, 100, 100, 100, 100, 100};
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    const float one[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, KvTrussSetLinkCount(id, 6));
    EXPECT_EQ(0, KvTrussSetLinks(id, links, length, stiffness, zero, one, one, 0, 6));
    // The winding makes each normal point outwards. For face 0, nodes 0, 2, 1 give (0, 1, 0) x (1,
    // 0, 0) = (0, 0, -1), away from node 3.
    const int32_t faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    const int32_t matter[4] = {0, 0, 0, 0};
    const float envelope[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, KvTrussSetFaceCount(id, 4));
    EXPECT_EQ(0, KvTrussSetFaces(id, faces, matter, envelope, 0, 4));
    return id;
}

class InstanceApi : public WorldTest {
protected:
    int32_t truss = -1;
    int32_t object = -1;
    int32_t soft = -1; // the object's truss instance

    void SetUp() override {
        WorldTest::SetUp();
        truss = Tetra();
        object = Object(5, 0, 0);
        // A fatal failure in SetUp makes googletest skip the test body, which could not do
        // anything useful without a valid instance handle.
        ASSERT_EQ(KvWorldObjectAttachTruss(world, object, truss, soft), 0);
    }

    // Internal view of the instance, for what the API does not read back.
    KvTrussInstance& Soft() { return *FindWorld(world)->trusses.Get(uint32_t(soft)).instance; }

    bool Active() {
        // Starting from -1 means a call that fails without writing reads as not active, besides
        // being reported by the EXPECT.
        int32_t yes = -1;
        EXPECT_EQ(KvWorldObjectGetActive(world, object, yes), 0);
        return yes == 1;
    }

    std::vector<Vec3> Velocities() {
        // One call delivers positions and velocities together, so the positions need a buffer too,
        // although they are dropped.
        std::vector<Vec3> p(4), v(4);
        EXPECT_EQ(KvTrussInstanceGetNodes(world, soft, p.data(), v.data(), 0, 4), 0);
        return v;
    }
};

// Each family: a dead world answers 1, an instance of another world or of a
// destroyed object the family's code, never 2; outputs stay as they were.
TEST_F(InstanceApi, MissingWorldThenMissingInstanceInEveryFamily) {
    int32_t rigidRecord = -1, jointRecord = -1, motorRecord = -1;
    EXPECT_EQ(0, KvCreateRigid(rigidRecord));
    EXPECT_EQ(0, KvCreateJoint(jointRecord));
    EXPECT_EQ(0, KvCreateMotor(motorRecord));
    int32_t rigid = -1, joint = -1, motor = -1;
    ASSERT_EQ(KvWorldObjectAttachRigid(world, object, rigidRecord, rigid), 0);
    ASSERT_EQ(KvWorldObjectAttachJoint(world, object, -1, jointRecord, joint), 0);
    ASSERT_EQ(KvWorldObjectAttachMotor(world, object, -1, motorRecord, motor), 0);

    int32_t other = -1;
    ASSERT_EQ(KvCreateWorld(other), 0);
    int32_t dead = -1;
    ASSERT_EQ(KvCreateWorld(dead), 0);
    // The handle belonged to a world that existed, so the test covers a destroyed world and not
    // just a number that was never handed out.
    ASSERT_EQ(KvDestroyWorld(dead), 0);

    // The same instances on a second object, whose destruction leaves stale handles.
    const int32_t doomed = Object();
    int32_t staleSoft = -1, staleRigid = -1, staleJoint = -1, staleMotor = -1;
    EXPECT_EQ(0, KvWorldObjectAttachTruss(world, doomed, truss, staleSoft));
    EXPECT_EQ(0, KvWorldObjectAttachRigid(world, doomed, rigidRecord, staleRigid));
    EXPECT_EQ(0, KvWorldObjectAttachJoint(world, doomed, -1, jointRecord, staleJoint));
    EXPECT_EQ(0, KvWorldObjectAttachMotor(world, doomed, -1, motorRecord, staleMotor));
    // The instances go with their object. The four handles must stop resolving, while those made
    // from the same records on the first object keep working.
    ASSERT_EQ(KvWorldDestroyObject(world, doomed), 0);

    struct Family {
        std::string name;
        // The code is the status expected when the world is found but the instance is not: 3 for
        // truss, 4 for rigid, 8 for joint and 9 for motor.
        int32_t code, live, stale;
        std::function<int32_t(int32_t, int32_t, float&)> call; // world, instance, output
    };
    const std::vector<Family> families = {
        {"truss", 3, soft, staleSoft,
         [](int32_t _w, int32_t _i, float& _out) { return KvTrussInstanceGetDeactivationTime(_w, _i, _out); }},
        {"rigid", 4, rigid, staleRigid,
         [](int32_t _w, int32_t _i, float& _out) { return KvRigidInstanceGetDeactivationSpeed(_w, _i, _out); }},
        {"joint", 8, joint, staleJoint,
         [](int32_t _w, int32_t _i, float& _out) {
             // This getter answers with an integer, so 77 acts as a marker: _out changes only if
             // the call wrote something. That lets the joint share the untouched-output check with
             // the float getters.
             int32_t yes = 77;
             int32_t status = KvJointInstanceIsBroken(_w, _i, yes);
             if (yes != 77) _out = float(yes);
             return status;
         }},
        {"motor", 9, motor, staleMotor,
         [](int32_t _w, int32_t _i, float& _out) { return KvMotorInstanceGetTorque(_w, _i, _out); }},
    };
    for (const Family& f : families) {
        // The same variable passes through all four failing calls and is compared once after them.
        // The successful call has to come last, since it may write the output.
        float out = 123.0f;
        EXPECT_EQ(f.call(dead, f.live, out), 1) << f.name;
        EXPECT_EQ(f.call(other, f.live, out), f.code) << f.name << " of another world";
        EXPECT_EQ(f.call(world, f.stale, out), f.code) << f.name << " of a destroyed object";
        EXPECT_EQ(f.call(world, -1, out), f.code) << f.name << " none";
        EXPECT_EQ(out, 123.0f) << f.name << ": output written on failure";
        EXPECT_EQ(f.call(world, f.live, out), 0) << f.name;
    }

    // A failed setter changes nothing.
    EXPECT_EQ(KvTrussInstanceSetDeactivationTime(other, soft, 9.0f), 3);
    EXPECT_EQ(KvMotorInstanceSetRate(world, joint, 9.0f), 9); // a joint handle is no motor
    // The time must still be the default 2, not the 9 that was sent with the wrong world.
    float time = 0;
    EXPECT_EQ(0, KvTrussInstanceGetDeactivationTime(world, soft, time));
    EXPECT_EQ(time, 2.0f);
    EXPECT_EQ(KvDestroyWorld(other), 0);
}

TEST_F(InstanceApi, SoftBodySettingsDefaultsAndRoundTrips) {
    float value = -1;
    // Each row holds a getter, its setter, the expected default and a new value. The rows run one
    // after another on the same instance, so a setter that disturbed a later row's value would
    // fail that row's default check.
    struct Setting {
        int32_t (*get)(int32_t, int32_t, float&);
        int32_t (*set)(int32_t, int32_t, float);
        float initial, next;
    };
    const Setting settings[] = {
        {KvTrussInstanceGetInternalPressure, KvTrussInstanceSetInternalPressure, 0.0f, 25000.0f},
        {KvTrussInstanceGetAdiabaticIndex, KvTrussInstanceSetAdiabaticIndex, 1.0f, -1.0f},
        {KvTrussInstanceGetDeactivationSpeed, KvTrussInstanceSetDeactivationSpeed, 0.2f, 0.05f},
        {KvTrussInstanceGetDeactivationTime, KvTrussInstanceSetDeactivationTime, 2.0f, 0.5f},
        {KvTrussInstanceGetMassScale, KvTrussInstanceSetMassScale, 1.0f, 4.0f},
    };
    for (const Setting& s : settings) {
        ASSERT_EQ(s.get(world, soft, value), 0);
        EXPECT_EQ(value, s.initial);
        ASSERT_EQ(s.set(world, soft, s.next), 0);
        s.get(world, soft, value);
        EXPECT_EQ(value, s.next);
    }
    // The instance also stores the reciprocal of the mass scale, and the setter has to keep both
    // in step: the last row set 4, so 1 / 4 = 0.25.
    EXPECT_EQ(Soft().imassScale, 0.25f);
    EXPECT_FALSE(Active()) << "settings wake nothing";
}

TEST_F(InstanceApi, AdjustMassScalesToTheWantedTotal) {
    float scale = 0;
    // A scale other than the default 1 shows that an ignored total leaves the current value alone
    // instead of resetting it.
    EXPECT_EQ(0, KvTrussInstanceSetMassScale(world, soft, 3.0f));
    // Zero, tiny and negative totals are accepted with status 0 but change nothing, so the status
    // does not tell a caller whether the mass was adjusted.
    for (float ignored : {0.0f, 1e-8f, -5.0f}) {
        EXPECT_EQ(KvTrussInstanceAdjustMass(world, soft, ignored), 0);
        EXPECT_EQ(0, KvTrussInstanceGetMassScale(world, soft, scale));
        EXPECT_EQ(scale, 3.0f) << ignored;
    }
    EXPECT_EQ(KvTrussInstanceAdjustMass(world, soft, 25.0f), 0);
    EXPECT_EQ(0, KvTrussInstanceGetMassScale(world, soft, scale));
    // The wanted total is divided by the unscaled mass of 10, and the result replaces the earlier
    // scale of 3. Dividing by the scaled mass of 30 would give 0.83 instead of 2.5.
    EXPECT_EQ(scale, 25.0f / 10.0f);
    EXPECT_EQ(Soft().imassScale, 1.0f / (25.0f / 10.0f));
}

TEST_F(InstanceApi, FastRotationIsBitZeroOnly) {
    // Another bit is set beforehand, so a getter that tested the whole word for non-zero would
    // wrongly answer 1.
    Soft().flags = 4u;
    int32_t yes = -1;
    EXPECT_EQ(0, KvTrussInstanceGetFastRotation(world, soft, yes));
    EXPECT_EQ(yes, 0);
    // Any value other than 0 should switch the bit on; the 2 itself is not stored. Flags 4 must
    // become 5, where writing the argument's own bits would give 6.
    EXPECT_EQ(KvTrussInstanceSetFastRotation(world, soft, 2), 0);
    EXPECT_EQ(0, KvTrussInstanceGetFastRotation(world, soft, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(Soft().flags, 5u);
    EXPECT_EQ(0, KvTrussInstanceSetFastRotation(world, soft, 0));
    EXPECT_EQ(0, KvTrussInstanceGetFastRotation(world, soft, yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(Soft().flags, 4u);
}

// The three impulse functions ignore impulses of squared length up to 2^-23:
// a sleeping body stays asleep and unmoved. Above it they activate the body
// without restarting its sleep countdown.
TEST_F(InstanceApi, ImpulseThresholds) {
    struct Kind {
        const char* name;
        std::function<int32_t(int32_t, int32_t, const Vec3&)> apply;
    };
    // The lambdas fix the extra arguments, node 2 or face 0 with a point, so that one loop can
    // test all three functions.
    const std::vector<Kind> kinds = {
        {"whole", [](int32_t _w, int32_t _i, const Vec3& _j) { return KvTrussInstanceApplyImpulse(_w, _i, _j); }},
        {"node", [](int32_t _w, int32_t _i, const Vec3& _j) { return KvTrussInstanceApplyNodeImpulse(_w, _i, _j, 2); }},
        {"face",
         [](int32_t _w, int32_t _i, const Vec3& _j) {
             // The point is in world space and lies on face 0: less the object's offset of 5 it is
             // (0.3, 0.3, 0), inside the triangle because 0.3 + 0.3 < 1.
             return KvTrussInstanceApplyFaceImpulse(_w, _i, _j, Vec3{5.3f, 0.3f, 0.0f}, 0);
         }},
    };
    for (const Kind& k : kinds) {
        // The previous kind left the body awake, so it is put back to sleep before the small
        // impulses are tried.
        EXPECT_EQ(0, KvWorldObjectSetActive(world, object, 0));
        Soft().currTime = 1.5f;
        // The limit 2^-23 is about 1.19e-7. The squared lengths here are 0, 1e-8 and 2 * (2e-4)^2
        // = 8e-8, the last one just below it.
        for (const Vec3& small : {Vec3{0, 0, 0}, Vec3{1e-4f, 0, 0}, Vec3{0, 2e-4f, 2e-4f}}) {
            EXPECT_EQ(k.apply(world, soft, small), 0);
            EXPECT_FALSE(Active()) << k.name;
            for (const Vec3& v : Velocities()) EXPECT_EQ(v, (Vec3{0, 0, 0})) << k.name;
        }
        EXPECT_EQ(k.apply(world, soft, Vec3{1, 0, 0}), 0);
        EXPECT_TRUE(Active()) << k.name;
        EXPECT_EQ(Soft().currTime, 1.5f) << k.name << ": the countdown goes on";
        // Momentum grows by the impulse.
        const float mass[4] = {1, 2, 3, 4};
        Vec3 momentum{0, 0, 0};
        const std::vector<Vec3> v = Velocities();
        // The sum of mass times velocity must equal the impulse however it was spread. For the
        // whole-body call each node gains 0.1, and 0.1 * (1 + 2 + 3 + 4) = 1.
        for (int i = 0; i < 4; ++i) momentum = momentum + v[size_t(i)] * mass[i];
        EXPECT_NEAR(momentum.x, 1.0f, 1e-5f) << k.name;
        EXPECT_NEAR(momentum.y, 0.0f, 1e-5f) << k.name;
        // The next kind expects velocities of exactly zero after its small impulses, so the motion
        // from this one has to be removed.
        for (int i = 0; i < 4; ++i) Soft().velocity[i] = Vec4{0, 0, 0, 0};
    }
}

TEST_F(InstanceApi, WholeBodyImpulseSharesByTotalMass) {
    EXPECT_EQ(0, KvTrussInstanceApplyImpulse(world, soft, Vec3{1, 0, 0}));
    // Every node gets impulse / total mass = 1 / 10, whatever its own mass, so the body moves
    // without deforming.
    for (const Vec3& v : Velocities()) EXPECT_EQ(v, (Vec3{1.0f / 10.0f, 0, 0}));
}

TEST_F(InstanceApi, SetNodePositionsKeepsVelocitiesAndWakes) {
    for (int i = 0; i < 4; ++i) Soft().velocity[i] = Vec4{0.5f, float(i), 0, 0};
    // Node 1 gets a previous position 0.01 behind its current one. Setting positions must carry
    // that gap along, or the jump to the new place would look like motion during the last step.
    Soft().pposition[1] = Soft().position[1] - Vec4{0.01f, 0, 0, 0};
    Soft().currTime = 1.0f;
    const Vec4 before = Soft().position[1] - Soft().pposition[1];
    const Vec3 moved[2] = {{0.2f, 0.3f, 0.4f}, {1, 1, 1}};
    // The range starts at node 1 and covers two nodes, so moved[0] goes to node 1 and moved[1] to
    // node 2.
    ASSERT_EQ(KvTrussInstanceSetNodePositions(world, soft, moved, 1, 2), 0);
    EXPECT_EQ(Soft().position[1], (Vec4{0.2f, 0.3f, 0.4f, 0}));
    EXPECT_EQ(Soft().position[2], (Vec4{1, 1, 1, 0}));
    const Vec4 after = Soft().position[1] - Soft().pposition[1];
    // A tolerance is needed because the gap is recomputed at coordinates of another size, where
    // subtraction rounds differently.
    EXPECT_NEAR(after.x, before.x, 1e-6f);
    EXPECT_NEAR(after.y, before.y, 1e-6f);
    const std::vector<Vec3> v = Velocities();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[size_t(i)], (Vec3{0.5f, float(i), 0}));
    EXPECT_TRUE(Active());
    // Unlike an impulse, moving nodes restarts the sleep countdown.
    EXPECT_EQ(Soft().currTime, 0.0f);
}

// Each node gains the linear velocity plus angular x r, with r measured from the centre in world
// space. The body starts at rest, so the velocities read back are the whole gain.
TEST_F(InstanceApi, AddRigidVelocityAboutACentre) {
    Soft().currTime = 1.0f;
    // Node 1 sits at world (6, 0, 0): r = (6, 0, 0) - (5, 0, 1) = (1, 0, -1).
    ASSERT_EQ(KvTrussInstanceAddRigidVelocity(world, soft, Vec3{1, 2, 3}, Vec3{0, 0, 2}, Vec3{5, 0, 1}), 0);
    const std::vector<Vec3> v = Velocities();
    EXPECT_EQ(v[1], (Vec3{1, 2 + 2, 3})); // (0, 0, 2) x (1, 0, -1) = (0, 2, 0)
    EXPECT_EQ(v[0], (Vec3{1, 2, 3}));     // r = (0, 0, -1): no turn about z
    EXPECT_TRUE(Active());
    EXPECT_EQ(Soft().currTime, 0.0f);
}

TEST_F(InstanceApi, PlasticOffsetsWakeNothing) {
    const float plastic[3] = {0.1f, -0.2f, 0.3f};
    ASSERT_EQ(KvTrussInstanceSetLinks(world, soft, plastic, 2, 3), 0);
    // The filler 9 shows that the getter writes all six entries: links 0, 1 and 5, outside the
    // range set above, must read 0.
    float back[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(KvTrussInstanceGetLinks(world, soft, back, 0, 6), 0);
    const float expected[6] = {0, 0, 0.1f, -0.2f, 0.3f, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], expected[i]);
    EXPECT_FALSE(Active());
    ASSERT_EQ(KvTrussInstanceActivate(world, soft), 0);
    EXPECT_TRUE(Active());
}

TEST_F(InstanceApi, RigidPoseVelocityForcesAndSleep) {
    int32_t record = -1, rigid = -1;
    EXPECT_EQ(0, KvCreateRigid(record));
    EXPECT_EQ(0, KvRigidSetType(record, 2));
    const int32_t body = Object();
    ASSERT_EQ(KvWorldObjectAttachRigid(world, body, record, rigid), 0);
    KvRigidInstance& r = *FindWorld(world)->rigids.Get(uint32_t(rigid)).instance;

    // The squared length is 3 * 0.25 + 4 = 4.75, so a setter or getter that normalised the
    // quaternion would fail the exact comparison.
    const Quat q{0.5f, 0.5f, 0.5f, 2.0f}; // stored unnormalised
    ASSERT_EQ(KvRigidInstanceSetLocation(world, rigid, Vec3{1, 2, 3}, q), 0);
    Vec3 p{};
    Quat back{};
    ASSERT_EQ(KvRigidInstanceGetLocation(world, rigid, p, back), 0);
    EXPECT_EQ(p, (Vec3{1, 2, 3}));
    EXPECT_EQ(back, q);

    ASSERT_EQ(KvRigidInstanceSetVelocity(world, rigid, Vec3{1, 0, 0}, Vec3{0, 0, 3}), 0);
    Vec3 lin{}, ang{};
    EXPECT_EQ(0, KvRigidInstanceGetVelocity(world, rigid, lin, ang));
    EXPECT_EQ(lin, (Vec3{1, 0, 0}));
    EXPECT_EQ(ang, (Vec3{0, 0, 3}));

    // No step runs here, so force and torque are planted directly in the instance.
    r.force = Vec3{4, 5, 6};
    r.torque = Vec3{-1, 0, 1};
    Vec3 f{}, t{};
    ASSERT_EQ(KvRigidInstanceExtractForces(world, rigid, f, t), 0);
    EXPECT_EQ(f, (Vec3{4, 5, 6}));
    EXPECT_EQ(t, (Vec3{-1, 0, 1}));
    // Extracting also clears the stored values, so a second call returns zero and a caller must
    // keep what the first one gave.
    ASSERT_EQ(KvRigidInstanceExtractForces(world, rigid, f, t), 0);
    EXPECT_EQ(f, (Vec3{0, 0, 0}));
    EXPECT_EQ(t, (Vec3{0, 0, 0}));

    EXPECT_EQ(0, KvRigidInstanceSetDeactivationSpeed(world, rigid, 0.7f));
    EXPECT_EQ(0, KvRigidInstanceSetDeactivationTime(world, rigid, 3.0f));
    float speed = 0, time = 0;
    EXPECT_EQ(0, KvRigidInstanceGetDeactivationSpeed(world, rigid, speed));
    EXPECT_EQ(0, KvRigidInstanceGetDeactivationTime(world, rigid, time));
    EXPECT_EQ(speed, 0.7f);
    EXPECT_EQ(time, 3.0f);

    r.currTime = 1.0f;
    ASSERT_EQ(KvRigidInstanceActivate(world, rigid), 0);
    int32_t yes = 0;
    EXPECT_EQ(0, KvWorldObjectGetActive(world, body, yes));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(r.currTime, 1.0f) << "activation keeps the timer";
}

TEST_F(InstanceApi, JointBreaksForGoodMotorKeepsRateAndTorque) {
    int32_t jointRecord = -1, motorRecord = -1, joint = -1, motor = -1;
    EXPECT_EQ(0, KvCreateJoint(jointRecord));
    EXPECT_EQ(0, KvCreateMotor(motorRecord));
    EXPECT_EQ(0, KvWorldObjectAttachJoint(world, object, -1, jointRecord, joint));
    EXPECT_EQ(0, KvWorldObjectAttachMotor(world, object, -1, motorRecord, motor));

    int32_t broken = -1;
    ASSERT_EQ(KvJointInstanceIsBroken(world, joint, broken), 0);
    EXPECT_EQ(broken, 0);
    ASSERT_EQ(KvJointInstanceBreak(world, joint), 0);
    // Breaking a joint that is already broken succeeds and leaves it broken.
    ASSERT_EQ(KvJointInstanceBreak(world, joint), 0);
    EXPECT_EQ(0, KvJointInstanceIsBroken(world, joint, broken));
    EXPECT_EQ(broken, 1);

    // The defaults are 0, so the variables start at -1 to show that the getters really wrote them.
    float rate = -1, torque = -1;
    EXPECT_EQ(0, KvMotorInstanceGetRate(world, motor, rate));
    EXPECT_EQ(0, KvMotorInstanceGetTorque(world, motor, torque));
    EXPECT_EQ(rate, 0.0f);
    EXPECT_EQ(torque, 0.0f);
    // A negative rate is kept with its sign, not clamped or made absolute.
    ASSERT_EQ(KvMotorInstanceSetRate(world, motor, -12.5f), 0);
    ASSERT_EQ(KvMotorInstanceSetTorque(world, motor, 300.0f), 0);
    EXPECT_EQ(0, KvMotorInstanceGetRate(world, motor, rate));
    EXPECT_EQ(0, KvMotorInstanceGetTorque(world, motor, torque));
    EXPECT_EQ(rate, -12.5f);
    EXPECT_EQ(torque, 300.0f);
}

} // namespace
