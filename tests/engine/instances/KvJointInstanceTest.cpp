#include <cmath>

#include "TrussFixture.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvJoint.h"

using namespace LattixTest;

namespace {

constexpr float DT = 0.01f;
constexpr float Strong = 1e9f;

Vec3 Xyz(const Vec4& _v) { return Vec3{_v.x, _v.y, _v.z}; }

void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance) {
    EXPECT_NEAR(_a.x, _b.x, _tolerance);
    EXPECT_NEAR(_a.y, _b.y, _tolerance);
    EXPECT_NEAR(_a.z, _b.z, _tolerance);
}

// A soft body of two 2 kg nodes held by one joint; node 0 is node A.
class JointTest : public TrussTest {
protected:
    KvJoint* joint = nullptr;

    void SetUp() override {
        TrussTest::SetUp();
        joint = Record(KvGlobals::Get()->joints);
        Nodes({{0, 0, 0}, {0, 0, 1}}, 2.0f);
    }

    KvJointInstance& Attach(uint32_t _base) {
        if (object == KvNone) Spawn();
        const uint32_t item = KvWorldOps::AttachJoint(world, object, _base, joint);
        return *world->joints.Get(item).instance;
    }

    // A second soft body: a rod of two 1 kg nodes at `_a` and `_b` on an object at `_origin`.
    uint32_t Rod(const Vec3& _a, const Vec3& _b, const Vec3& _origin) {
        KvTruss* rod = Record(KvGlobals::Get()->trusses);
        Nodes(rod, {_a, _b}, 1.0f);
        return SoftObject(rod, At(_origin.x, _origin.y, _origin.z));
    }

    KvTrussInstance& Body() { return SoftOf(object); }
    Vec3 NodeA() { return Body().PointPosition(0); }
    Vec3 VelocityA() { return Xyz(Body().velocity[0]); }

    static void Substep(KvJointInstance& _j, int _iterations = 1) {
        _j.Prepare();
        for (int i = 0; i < _iterations; ++i) _j.Solve(DT);
        _j.Solved(DT);
    }
};

struct PointBase {
    const char* name;
    int kind; // 0 the world, 1 an object without instances, 2 a soft body
};

class PointLock : public JointTest, public ::testing::WithParamInterface<PointBase> {};

// The node lands on the point fixed in the base's frame within one substep.
TEST_P(PointLock, PinsTheNodeOntoThePoint) {
    const Mat4 turned{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    uint32_t base = KvNone;
    if (GetParam().kind == 1) base = KvWorldOps::CreateObject(world, turned);
    if (GetParam().kind == 2) {
        KvTruss* other = Record(KvGlobals::Get()->trusses);
        Nodes(other, {{0, 0, 0}});
        base = SoftObject(other, turned);
    }
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 0, Vec3{1, 2, 3});
    KvJointInstance& j = Attach(base);
    Body().velocity[0] = Vec4{0.3f, 0, -0.2f, 0};
    Substep(j);
    const Vec3 target = base == KvNone ? Vec3{1, 2, 3} : Vec3{4 - 2, 5 + 1, 6 + 3};
    ExpectNear(NodeA() + VelocityA() * DT, target, 1e-4f);
    EXPECT_EQ(Body().velocity[0].w, 0.0f);
    EXPECT_EQ(j.flags & KvJointInstance::Broken, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bases, PointLock,
                         ::testing::Values(PointBase{"World", 0}, PointBase{"Plain", 1}, PointBase{"Soft", 2}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(JointTest, ALockNeedingMoreThanTwiceTheStrengthBreaksAndIsClamped) {
    joint->AddPSnap(0, 0.0f, 0.0f, 10.0f, 0, Vec3{1, 0, 0}); // needs 200 N s, may take 2 * 10 * DT
    KvJointInstance& j = Attach(KvNone);
    Substep(j, 3);
    EXPECT_NE(j.psnaps.flags[0] & 2u, 0u);
    EXPECT_EQ(j.flags & KvJointInstance::Broken, 0u); // the snap's flag doesn't break the joint
    // Applied once, clamped by the bare estimate, then skipped.
    EXPECT_NEAR(VelocityA().x * 2.0f, 0.2f, 0.002f);
}

struct RangeCase {
    const char* name;
    float distance, speed; // node A on +x from the target, moving along +x
    float after;           // its speed along +x after the solve
};

class RangeSnap : public JointTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeSnap, ActsOnlyToKeepTheDistanceInRange) {
    const RangeCase c = GetParam();
    joint->AddPSnap(0, 0.5f, 2.0f, Strong, 0, Vec3{-c.distance, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    Body().velocity[0] = Vec4{c.speed, 0, 0, 0};
    Substep(j);
    EXPECT_NEAR(VelocityA().x, c.after, 1e-3f);
    if (c.after == c.speed) {
        EXPECT_EQ(KvMath::dot3(j.psnaps.impulse[0], j.psnaps.impulse[0]), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeSnap,
                         ::testing::Values(RangeCase{"InsideSlowly", 1.0f, 0.1f, 0.1f},
                                           RangeCase{"InsideInwards", 1.0f, -0.1f, -0.1f},
                                           // Would pass max within the substep: arrives at max exactly.
                                           RangeCase{"TooFastOutwards", 1.0f, 300.0f, 100.0f},
                                           RangeCase{"TooFastInwards", 1.0f, -300.0f, -50.0f},
                                           RangeCase{"Stretched", 3.0f, 0.0f, -100.0f},
                                           RangeCase{"Compressed", 0.25f, 0.0f, 25.0f}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(JointTest, ASnapWithoutLengthPushesAlongTheDefaultDirection) {
    joint->AddPSnap(0, 0.1f, 1.0f, Strong, 0, Vec3{0, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    Substep(j);
    ExpectNear(VelocityA(), Vec3{0, 0.1f / DT, 0}, 1e-3f);
}

TEST_F(JointTest, AStrengthZeroSnapBreaksItsJointWhenFlagged) {
    joint->AddPSnap(0, 0.0f, 0.0f, 0.0f, 1, Vec3{1, 0, 0});
    joint->AddPSnap(1, 0.0f, 0.0f, Strong, 0, Vec3{0, 0, 5});
    KvJointInstance& j = Attach(KvNone);
    j.Prepare();
    j.Solve(DT);
    EXPECT_NE(j.psnaps.flags[0] & 2u, 0u);
    EXPECT_NE(j.flags & KvJointInstance::Broken, 0u);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0})); // clamped to nothing
    // The rest of that pass still ran; a broken joint is never solved again.
    const Vec4 second = Body().velocity[1];
    EXPECT_GT(second.z, 0.0f);
    Body().velocity[1] = Vec4{0, 0, 0, 0};
    j.Solve(DT);
    EXPECT_EQ(Body().velocity[1], (Vec4{0, 0, 0, 0}));
}

TEST_F(JointTest, ANeverActingSnapIsSkipped) {
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 2, Vec3{1, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    Substep(j);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));
}

TEST_F(JointTest, ALoadAboveTheStrengthWearsItUntilItBreaks) {
    const float strength = 100.0f;
    joint->AddPSnap(0, 0.0f, 0.0f, strength, 0, Vec3{0, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    // Each substep node A needs an impulse of 1.5 strength * DT to stop on the point.
    const auto load = [&] {
        Body().velocity[0] = Vec4{1.5f * strength * DT * 0.5f, 0, 0, 0};
        Substep(j);
    };
    load();
    EXPECT_EQ(j.psnaps.flags[0], 0u);
    EXPECT_NEAR(j.psnaps.fatigue[0], strength - 0.5f * strength, 1e-3f);
    load(); // now above twice the remaining strength
    EXPECT_NE(j.psnaps.flags[0] & 2u, 0u);
    EXPECT_NEAR(j.psnaps.fatigue[0], 0.0f, 0.5f);
}

TEST_F(JointTest, AnInfiniteStrengthNeverWears) {
    joint->AddPSnap(0, 0.0f, 0.0f, INFINITY, 0, Vec3{3, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    for (int i = 0; i < 3; ++i) Substep(j, 2);
    EXPECT_EQ(j.psnaps.fatigue[0], INFINITY);
    EXPECT_EQ(j.psnaps.flags[0], 0u);
}

TEST_F(JointTest, ANodeSnapPullsBothNodesTogether) {
    const uint32_t base = Rod({0, 0, 0}, {0, 1, 0}, {0.1f, 0, 0});
    joint->AddNSnap(0, 0.0f, 0.0f, Strong, 0, 0);
    KvJointInstance& j = Attach(base);
    Substep(j);
    KvTrussInstance& b = SoftOf(base);
    // The relative velocity closes 0.4 of the gap per substep; momentum is kept.
    ExpectNear(VelocityA() - Xyz(b.velocity[0]), Vec3{0.4f * 0.1f / DT, 0, 0}, 1e-4f);
    ExpectNear(VelocityA() * 2.0f + Xyz(b.velocity[0]) * 1.0f, Vec3{0, 0, 0}, 1e-5f);
}

TEST_F(JointTest, NodeAndEdgeSnapsNeedASoftBase) {
    joint->AddNSnap(0, 0.0f, 0.0f, Strong, 0, 0);
    joint->AddESnap(0, 0.0f, 0.0f, Strong, 0, 0, 1);
    const uint32_t plain = KvWorldOps::CreateObject(world, At(1, 0, 0));
    for (uint32_t base : {KvNone, plain}) {
        KvJointInstance& j = Attach(base);
        Substep(j);
        EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));
    }
}

struct EdgeCase {
    const char* name;
    float along; // node A's position along the rod; the rod spans -1 to 1
};

class EdgeSnap : public JointTest, public ::testing::WithParamInterface<EdgeCase> {};

// Held at its distance from the line, free along it, also beyond the rod's ends.
TEST_P(EdgeSnap, HoldsTheNodeToTheLine) {
    const uint32_t base = Rod({-1, 0, 0}, {1, 0, 0}, {GetParam().along, -0.1f, 0});
    joint->AddESnap(0, 0.0f, 0.0f, Strong, 0, 0, 1);
    KvJointInstance& j = Attach(base);
    Body().velocity[0] = Vec4{0.5f, 0, 0, 0};
    j.Prepare();
    j.Solve(DT);
    KvTrussInstance& b = SoftOf(base);
    const float t = (0.0f - GetParam().along + 1.0f) / 2.0f;
    const Vec3 vp = Xyz(b.velocity[0]) + (Xyz(b.velocity[1]) - Xyz(b.velocity[0])) * t;
    // The bare estimates of the directions leave a few tenths of a per cent.
    EXPECT_NEAR(VelocityA().y - vp.y, -0.4f * 0.1f / DT, 0.05f);
    EXPECT_NEAR(VelocityA().x, 0.5f, 0.002f); // nothing along the line
    ExpectNear(VelocityA() * 2.0f + Xyz(b.velocity[0]) + Xyz(b.velocity[1]), Vec3{1.0f, 0, 0}, 1e-4f);
    // A second iteration finds the substep's impulse already complete.
    const Vec4 before = j.esnaps.impulse[0];
    j.Solve(DT);
    EXPECT_NEAR(j.esnaps.impulse[0].y, before.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Places, EdgeSnap,
                         ::testing::Values(EdgeCase{"Centre", 0.0f}, EdgeCase{"OffCentre", 0.6f},
                                           EdgeCase{"PastTheEnd", -2.0f}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(JointTest, AnEdgeSnapOnTheLineAtRestStaysFinite) {
    const uint32_t base = Rod({-1, 0, 0}, {1, 0, 0}, {0, 0, 0});
    joint->AddESnap(0, 0.0f, 0.0f, Strong, 0, 0, 1);
    KvJointInstance& j = Attach(base);
    Substep(j, 2);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));
    EXPECT_EQ(j.esnaps.impulse[0], (Vec4{0, 0, 0, 0}));
}

TEST_F(JointTest, AnEdgeOfCoincidentNodesRests) {
    const uint32_t base = Rod({1, 1, 0}, {1, 1, 0}, {0, 0, 0});
    joint->AddESnap(0, 0.0f, 0.0f, Strong, 0, 0, 1);
    KvJointInstance& j = Attach(base);
    Substep(j, 2);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));
    EXPECT_EQ(SoftOf(base).velocity[0], (Vec4{0, 0, 0, 0}));
}

struct RigidBase {
    const char* name;
    uint32_t type;
};

class RigidPointSnap : public JointTest, public ::testing::WithParamInterface<RigidBase> {};

TEST_P(RigidPointSnap, CouplesOneWayOrBoth) {
    const uint32_t type = GetParam().type;
    const uint32_t base = KvWorldOps::CreateObject(world, At(0, 0, 2));
    KvRigidInstance& r = AttachRigid(base, Rigid(type, 4.0f, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    r.Backup();
    r.linear = Vec3{0, 1, 0};
    world->step = DT;
    // The point is the body's centre of mass, where its response is the same in every direction.
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 0, Vec3{0, 0, 0});
    KvJointInstance& j = Attach(base);
    Substep(j, 10);
    const Vec3 b{0, 0, 2};
    const Vec3 pv = r.PointVelocity(b);
    const Vec3 total = Xyz(j.psnaps.impulse[0]);
    Vec3 force, torque;
    r.ExtractForces(force, torque);
    if (type == 2) {
        // Node and body close the gap together; the body took +J.
        ExpectNear(VelocityA() - pv, Vec3{0, 0, 2.0f / DT}, 1e-2f);
        ExpectNear(r.linear * 4.0f - Vec3{0, 4, 0}, total, 1e-3f);
        EXPECT_EQ(force, (Vec3{0, 0, 0}));
    } else {
        // The body is untouched and moves on; the node follows the point, and the
        // body's caller receives the reaction, scaled by the node's share.
        EXPECT_EQ(r.linear, (Vec3{0, 1, 0}));
        EXPECT_EQ(r.angular, (Vec3{0, 0, 0}));
        ExpectNear(NodeA() + VelocityA() * DT, b + pv * DT, 1e-4f);
        const float kr = type == 1 ? 0.25f : 0.0f;
        EXPECT_EQ(r.ImpulseResponse(b, Vec3{0, 0, 1}), kr);
        ExpectNear(force, total * (0.5f / (0.5f + kr)) * (1.0f / DT), 0.5f);
    }
    ExpectNear(VelocityA() * 2.0f, total * -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Types, RigidPointSnap,
                         ::testing::Values(RigidBase{"Kinematic", 0}, RigidBase{"Heavy", 1}, RigidBase{"Light", 2}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(JointTest, AJointBrokenThroughTheApiIsNotSolved) {
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 0, Vec3{1, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    j.flags |= KvJointInstance::Broken;
    Substep(j);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));
}

// Mend: a base destroyed after the joint was attached breaks the joint rather
// than letting its snaps pull towards world points.
TEST_F(JointTest, AVanishedBaseBreaksTheJoint) {
    const uint32_t base = Rod({0, 0, 0}, {0, 1, 0}, {3, 0, 0});
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 0, Vec3{1, 0, 0});
    joint->AddNSnap(0, 0.0f, 0.0f, Strong, 0, 0);
    KvJointInstance& j = Attach(base);
    KvWorldOps::DestroyObject(world, base);
    Substep(j);
    EXPECT_NE(j.flags & KvJointInstance::Broken, 0u);
    EXPECT_EQ(VelocityA(), (Vec3{0, 0, 0}));

    // A joint made without a base holds to the world and stays whole.
    KvJointInstance& fixed = Attach(KvNone);
    Substep(fixed);
    EXPECT_EQ(fixed.flags & KvJointInstance::Broken, 0u);
    EXPECT_NE(VelocityA().x, 0.0f);
}

// Mend: impulses left from an earlier substep are cleared by the first solve
// of a joint whose object woke after the substep's preparation.
TEST_F(JointTest, AJointWokenMidStepStartsFromNoImpulse) {
    // A load of 20000 N on a strength of 15000 N: every substep that counts it wears the snap.
    joint->AddPSnap(0, 0.0f, 0.0f, 15000.0f, 0, Vec3{1, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    Substep(j);
    const Vec4 fresh = j.psnaps.impulse[0];
    const Vec3 after = VelocityA();
    const float fatigue = j.psnaps.fatigue[0];
    EXPECT_NEAR(fatigue, 10000.0f, 1.0f);

    // A substep that neither prepared nor solved the joint wears nothing.
    j.Solved(DT);
    EXPECT_EQ(j.psnaps.fatigue[0], fatigue);
    // The next one finds it asleep at preparation; it wakes during the solve.
    Body().velocity[0] = Vec4{0, 0, 0, 0};
    j.Solve(DT);
    EXPECT_EQ(j.psnaps.impulse[0], fresh);
    EXPECT_EQ(VelocityA(), after);
}

// Mend: a joint solved before any preparation sizes its impulses, and a snap
// added to the record after spawning is never read past the instance's arrays.
TEST_F(JointTest, TheSolveStaysWithinTheInstanceArrays) {
    joint->AddPSnap(0, 0.0f, 0.0f, Strong, 0, Vec3{1, 0, 0});
    KvJointInstance& j = Attach(KvNone);
    j.Solve(DT);
    EXPECT_EQ(j.psnaps.impulse.Length, 1);
    joint->AddPSnap(1, 0.0f, 0.0f, Strong, 0, Vec3{0, 0, 7});
    Substep(j, 2);
    EXPECT_EQ(Body().velocity[1], (Vec4{0, 0, 0, 0}));
}

} // namespace
