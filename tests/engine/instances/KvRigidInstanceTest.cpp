#include <cmath>

#include "TrussFixture.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvShape.h"

using namespace LattixTest;
using Platform::Quat;

namespace {

// A world with rigid records; a rigid-only object is spawned from one.
class RigidTest : public TrussTest {
protected:
    KvRigidInstance& SpawnRigid(KvRigid* _rigid, const Mat4& _transform = At(1, 2, 3)) {
        object = KvWorldOps::CreateObject(world, _transform);
        return AttachRigid(object, _rigid);
    }

    static void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance) {
        EXPECT_NEAR(_a.x, _b.x, _tolerance);
        EXPECT_NEAR(_a.y, _b.y, _tolerance);
        EXPECT_NEAR(_a.z, _b.z, _tolerance);
    }

    // The invariants after Backup and Integrate: transform [R | position],
    // worldCom = position + R com, worldIInertia = R iinertia R^T.
    void ExpectPoseInvariants(const KvRigidInstance& _r) {
        const Mat3 rot = KvRigidInstance::Axes(_r.rotation);
        const Mat4& m = world->ObjectTransform(object);
        EXPECT_EQ(m.c0, KvDirection(rot.c0));
        EXPECT_EQ(m.c1, KvDirection(rot.c1));
        EXPECT_EQ(m.c2, KvDirection(rot.c2));
        EXPECT_EQ(m.c3, (Vec4{_r.position.x, _r.position.y, _r.position.z, 1.0f}));
        ExpectNear(_r.worldCom, _r.position + KvRigidInstance::MulT(rot, _r.rigid->com), 1e-6f);
        const Mat3& w = _r.worldIInertia;
        const Vec3 cols[3] = {w.c0, w.c1, w.c2};
        for (int j = 0; j < 3; ++j) {
            // R (iinertia (R^T e_j)), R^T e_j being row j of R.
            const Vec3 row[3] = {
                {rot.c0.x, rot.c1.x, rot.c2.x}, {rot.c0.y, rot.c1.y, rot.c2.y}, {rot.c0.z, rot.c1.z, rot.c2.z}};
            const Vec3 a = KvRigidInstance::MulT(_r.iinertia, row[j]);
            ExpectNear(cols[j], KvRigidInstance::MulT(rot, a), 1e-6f);
        }
    }
};

} // namespace

TEST_F(RigidTest, ConstructReadsPoseAndMassFromTheObject) {
    // A quarter turn about z with scale 2: the rotation is taken from the unit
    // columns, the centre of mass from the columns as they stand.
    const Mat4 m{{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    KvRigidInstance& r = SpawnRigid(Rigid(2, 4.0f, {1, 0, 0}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}), m);
    EXPECT_NEAR(r.rotation.z, std::sqrt(0.5f), 1e-7f);
    EXPECT_NEAR(r.rotation.w, std::sqrt(0.5f), 1e-7f);
    EXPECT_EQ(r.rotation.x, 0.0f);
    EXPECT_EQ(r.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(r.worldCom, (Vec3{1, 4, 3}));
    EXPECT_EQ(r.imass, 0.25f);
    EXPECT_EQ(r.iinertia.c0.x, 0.5f);
    EXPECT_EQ(r.interpolated.c0, m.c0);
    EXPECT_EQ(r.renderInterpolated.c3, m.c3);
    EXPECT_EQ(r.sleepSpeed, 0.2f);
    EXPECT_EQ(r.sleepTime, 2.0f);
    EXPECT_EQ(r.prevRotation.w, 0.0f); // until the first backup
}

TEST_F(RigidTest, MovesAndSpinsExactlyByItsVelocities) {
    KvRigidInstance& r = SpawnRigid(Rigid(2));
    r.Backup();
    const Vec3 linear{1.0f, -2.0f, 0.5f};
    const Vec3 angular{0.0f, 0.0f, 3.0f};
    r.linear = linear;
    r.angular = angular;
    const float dT = 0.005f;
    Vec3 com = r.worldCom;
    for (int i = 1; i <= 20; ++i) {
        r.Integrate(dT);
        com += linear * dT;
        EXPECT_EQ(r.worldCom, com); // the same additions in the same order
        // A turn of 3 dT per substep about z.
        const float half = 0.5f * 3.0f * dT * float(i);
        EXPECT_NEAR(r.rotation.z, std::sin(half), 2e-6f);
        EXPECT_NEAR(r.rotation.w, std::cos(half), 2e-6f);
        ExpectPoseInvariants(r);
    }
    // Integration leaves velocities and stored reactions alone.
    EXPECT_EQ(r.linear, linear);
    EXPECT_EQ(r.angular, angular);
    EXPECT_EQ(r.force, (Vec3{0, 0, 0}));
    EXPECT_EQ(r.torque, (Vec3{0, 0, 0}));
}

TEST_F(RigidTest, TinyTurnsKeepTheRotationRenormalised) {
    KvRigidInstance& r = SpawnRigid(Rigid(2));
    for (const Vec3 w : {Vec3{0, 0, 0}, Vec3{1e-7f, 0, 0}}) {
        r.rotation = Quat{0.0f, 0.0f, 0.0f, 2.0f};
        r.angular = w;
        r.Integrate(0.005f);
        EXPECT_EQ(r.rotation.x, 0.0f);
        EXPECT_EQ(r.rotation.w, 1.0f);
    }
}

TEST_F(RigidTest, APoseWrittenBeforeTheAdvanceTakesEffectAtBackup) {
    KvRigidInstance& r = SpawnRigid(Rigid(2));
    r.position = Vec3{5, 0, 0};
    r.rotation = Quat{0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    r.Backup();
    ExpectPoseInvariants(r);
    EXPECT_EQ(r.prevPosition, (Vec3{5, 0, 0}));
    r.linear = Vec3{2, 0, 0};
    r.Integrate(0.5f);
    r.InterpolateTransform(0.0f);
    EXPECT_NEAR(r.interpolated.c3.x, 5.0f, 1e-6f);
    EXPECT_NEAR(r.interpolated.c0.y, 1.0f, 1e-6f);
    r.InterpolateTransform(0.5f);
    EXPECT_NEAR(r.interpolated.c3.x, 5.5f, 1e-6f);
}

struct ResponseCase {
    uint32_t type;
    float impulse; // along x at (0, 1, 0) from the centre of mass
    float torque;  // about z
};

class RigidResponse : public RigidTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(RigidResponse, ByType) {
    const ResponseCase c = GetParam();
    // Mass 4, inertia 2 on every axis, centre of mass at the origin.
    KvRigidInstance& r = SpawnRigid(Rigid(c.type, 4.0f, {0, 0, 0}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}), At(0, 0, 0));
    EXPECT_EQ(r.ImpulseResponse(Vec3{0, 1, 0}, Vec3{1, 0, 0}), c.impulse);
    EXPECT_EQ(r.TorqueResponse(Vec3{0, 0, 1}), c.torque);
}

INSTANTIATE_TEST_SUITE_P(Types, RigidResponse,
                         ::testing::Values(ResponseCase{0, 0.0f, 0.0f}, ResponseCase{1, 0.75f, 0.5f},
                                           ResponseCase{2, 0.75f, 0.5f}));

TEST_F(RigidTest, AppliedImpulsesMatchTheirResponse) {
    KvRigidInstance& r = SpawnRigid(Rigid(2));
    r.Backup();
    r.linear = Vec3{0.3f, 0, 0};
    r.angular = Vec3{0, 0.2f, 0};
    const Vec3 p{1.5f, 2.5f, 3.25f};
    const Vec3 n = Vec3{0.6f, 0.0f, 0.8f};
    const float lambda = 1.7f;
    const float before = KvMath::dot(r.PointVelocity(p), n);
    r.ApplyImpulse(p, n * lambda);
    EXPECT_NEAR(KvMath::dot(r.PointVelocity(p), n) - before, lambda * r.ImpulseResponse(p, n), 1e-5f);
    // Linear momentum grows by the impulse.
    EXPECT_NEAR(r.linear.x, 0.3f + 0.6f * lambda / 2.0f, 1e-6f);

    const Vec3 w0 = r.angular;
    r.ApplyTorque(Vec3{0, 0, 2});
    EXPECT_NEAR(KvMath::dot(r.angular - w0, Vec3{0, 0, 1}), 2.0f * r.TorqueResponse(Vec3{0, 0, 1}), 1e-6f);
    EXPECT_EQ(r.force, (Vec3{0, 0, 0})); // applying stores nothing
}

TEST_F(RigidTest, StoredReactionsAreHandedOutOnce) {
    KvRigidInstance& r = SpawnRigid(Rigid(0), At(0, 0, 0));
    r.Backup();
    world->step = 0.01f;
    const Vec3 p = r.worldCom + Vec3{0, 1, 0};
    r.StoreImpulse(p, Vec3{0.02f, 0, 0});
    r.StoreTorque(Vec3{0, 0, 0.03f});
    EXPECT_EQ(r.linear, (Vec3{0, 0, 0})); // only stored
    Vec3 f, t;
    r.ExtractForces(f, t);
    EXPECT_EQ(f, (Vec3{0.02f / 0.01f, 0, 0}));
    // r x F = (0, 1, 0) x (2, 0, 0) = (0, 0, -2), plus the torque 0.03 / 0.01.
    EXPECT_EQ(t.z, -2.0f + 0.03f / 0.01f);
    r.ExtractForces(f, t);
    EXPECT_EQ(f, (Vec3{0, 0, 0}));
    EXPECT_EQ(t, (Vec3{0, 0, 0}));
}

// Mend: with substeps every substep's reactions reach the caller, each as a
// share of the mean force over the whole step.
TEST_F(RigidTest, ExtractForcesCoversEverySubstep) {
    KvRigidInstance& r = SpawnRigid(Rigid(1), At(0, 0, 0));
    world->step = 0.01f;
    world->substepPower = 2;
    r.Backup();
    for (int s = 0; s < 4; ++s) {
        r.Prepare();
        r.StoreImpulse(r.worldCom, Vec3{0.0025f, 0, 0});
        r.Integrate(world->step / 4.0f);
    }
    Vec3 f, t;
    r.ExtractForces(f, t);
    EXPECT_NEAR(f.x, 1.0f, 1e-5f); // 0.01 N s over 0.01 s
    r.ExtractForces(f, t);
    EXPECT_EQ(f.x, 0.0f);
}

TEST_F(RigidTest, WithoutAShapeItRestsBelowTheSpeedWhateverItsSpin) {
    KvRigidInstance& r = SpawnRigid(Rigid(2));
    r.linear = Vec3{0.1f, 0, 0};
    r.angular = Vec3{0, 50, 0};
    float expected = 0.0f;
    for (int i = 0; i < 410; ++i) {
        r.Integrate(0.005f);
        expected += 0.005f;
        EXPECT_EQ(r.currTime, expected);
        // The world puts the object to sleep from here on.
        if (i < 390) {
            EXPECT_LT(r.currTime, r.sleepTime);
        }
    }
    EXPECT_LE(r.sleepTime, r.currTime);
    EXPECT_EQ(r.currSpeed, 0.1f);

    r.linear = Vec3{0.2f, 0, 0}; // at the speed: moving again
    r.Integrate(0.005f);
    EXPECT_EQ(r.currTime, 0.0f);
    r.linear = Vec3{NAN, 0, 0};
    r.currTime = 1.0f;
    r.Integrate(0.005f);
    EXPECT_EQ(r.currTime, 0.0f);
}

TEST_F(RigidTest, WithAShapeTheSpinOfItsBoxCounts) {
    KvRigid* rigid = Rigid(2);
    KvConvex* convex = Record(KvGlobals::Get()->convexes);
    const std::vector<Vec3> corners = {{-1, -2, -2}, {1, 2, 2}};
    convex->AllocateVertices(2);
    convex->SetVertices(corners.data(), 0, 2);
    KvShape* shape = Record(KvGlobals::Get()->shapes);
    shape->Bind(KvShapeConvex, convex->ID);
    KvRigidInstance& r = SpawnRigid(rigid);
    KvWorldOps::AttachShape(world, object, shape);
    r.linear = Vec3{0.05f, 0, 0};
    r.angular = Vec3{0, 0, 0.04f}; // 0.04 times the half diagonal 3
    r.Integrate(0.005f);
    EXPECT_NEAR(r.currSpeed, 0.04f * 3.0f + 0.05f, 1e-6f);
    EXPECT_EQ(r.currTime, 0.005f);
    r.angular = Vec3{0, 0, 0.06f};
    r.Integrate(0.005f);
    EXPECT_EQ(r.currTime, 0.0f);
}
