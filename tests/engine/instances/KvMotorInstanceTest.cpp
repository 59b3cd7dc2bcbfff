#include <cmath>

#include "TrussFixture.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvMotor.h"

using namespace LattixTest;

namespace {

constexpr float DT = 0.01f;

// Hub nodes 0 and 1 on the z axis, four 1 kg rim nodes one metre off it.
const std::vector<Vec3> WheelNodes = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}, {0, -1, 0.5f}};

class MotorTest : public TrussTest {
protected:
    KvMotor* motor = nullptr;

    void SetUp() override {
        TrussTest::SetUp();
        motor = Record(KvGlobals::Get()->motors);
        motor->axis0 = 0;
        motor->axis1 = 1;
        motor->flags = 0; // every node takes part
    }

    KvMotorInstance& Attach(uint32_t _base, float _rate, float _torque) {
        if (object == KvNone) {
            Nodes(WheelNodes);
            Spawn();
        }
        const uint32_t item = KvWorldOps::AttachMotor(world, object, _base, motor);
        KvMotorInstance& m = *world->motors.Get(item).instance;
        m.rate = _rate;
        m.torque = _torque;
        return m;
    }

    // A soft base of four 1 kg nodes two metres off the axis: 16 kg m^2 about it.
    uint32_t SoftBase() {
        KvTruss* base = Record(KvGlobals::Get()->trusses);
        Nodes(base, {{2, 0, 0.5f}, {0, 2, 0.5f}, {-2, 0, 0.5f}, {0, -2, 0.5f}});
        return SoftObject(base, At(0, 0, 0));
    }

    // Angular velocity of a body's node set about the resting z axis through the hub.
    static float Spin(KvTrussInstance& _t, bool _reference = false) {
        const Vec3 o{0, 0, 0}, axis{0, 0, 1};
        const Vec3 zero{0, 0, 0};
        return KvMotorInstance::AngularMomentum(_t, o, o, axis, 1.0f, zero, zero, zero, _reference) /
               KvMotorInstance::AxisInertia(_t, o, o, axis, _reference);
    }

    static void Substep(KvMotorInstance& _m, int _iterations = 3) {
        _m.Prepare();
        for (int i = 0; i < _iterations; ++i) _m.Solve(DT);
        _m.Solved();
    }
};

} // namespace

TEST_F(MotorTest, WithoutTorqueNothingMoves) {
    KvMotorInstance& m = Attach(KvNone, 5.0f, 0.0f);
    Substep(m);
    for (int32_t i = 0; i < SoftOf(object).velocity.Length; ++i) {
        EXPECT_EQ(SoftOf(object).velocity[i], (Vec4{0, 0, 0, 0}));
    }
    EXPECT_EQ(m.impulse, 0.0f);
}

TEST_F(MotorTest, AWheelAlreadyAtItsRateGetsNoImpulse) {
    KvMotorInstance& m = Attach(SoftBase(), 2.0f, 100.0f);
    KvTrussInstance& wheel = SoftOf(object);
    for (uint32_t i = 2; i < 6; ++i) {
        const Vec4 p = wheel.position[i];
        wheel.velocity[i] = Vec4{-2.0f * p.y, 2.0f * p.x, 0, 0}; // (0, 0, 2) x r
    }
    Substep(m);
    EXPECT_NEAR(m.impulse, 0.0f, 1e-5f);
}

TEST_F(MotorTest, WithoutBaseItDrivesTheAbsoluteSpin) {
    KvMotorInstance& m = Attach(KvNone, 2.0f, 1000.0f);
    // The axis line itself moves: the spin is measured against it.
    KvTrussInstance& wheel = SoftOf(object);
    for (int32_t i = 0; i < wheel.velocity.Length; ++i) wheel.velocity[i] = Vec4{0, 0, 3, 0};
    Substep(m);
    EXPECT_NEAR(m.impulse, 2.0f * 4.0f, 1e-4f);
    // Rim node 2 at (1, 0, 0.5) moves on with the body and turns at 2 rad/s.
    EXPECT_NEAR(wheel.velocity[2].y, 2.0f, 1e-5f);
    EXPECT_NEAR(wheel.velocity[2].z, 3.0f, 1e-6f);
    EXPECT_EQ(wheel.velocity[0], (Vec4{0, 0, 3, 0})); // on the axis: untouched
}

TEST_F(MotorTest, ASoftBaseTurnsTheOtherWay) {
    const uint32_t base = SoftBase();
    KvMotorInstance& m = Attach(base, 2.0f, 1000.0f);
    Substep(m);
    const float wA = Spin(SoftOf(object)), wB = Spin(SoftOf(base));
    EXPECT_NEAR(wA - wB, 2.0f, 1e-5f);
    EXPECT_NEAR(4.0f * wA + 16.0f * wB, 0.0f, 1e-4f); // angular momentum kept
    EXPECT_NEAR(m.impulse, 2.0f / (0.25f + 1.0f / 16.0f), 1e-4f);
}

struct RigidBase {
    const char* name;
    uint32_t type;
};

class MotorOnRigid : public MotorTest, public ::testing::WithParamInterface<RigidBase> {};

TEST_P(MotorOnRigid, ReachesItsRateAndReacts) {
    const uint32_t type = GetParam().type;
    const uint32_t base = KvWorldOps::CreateObject(world, At(0, 0, 0.5f));
    KvRigidInstance& r = AttachRigid(base, Rigid(type, 10.0f, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}));
    r.Backup();
    world->step = DT;
    KvMotorInstance& m = Attach(base, 2.0f, 1000.0f);
    Substep(m, 10);
    const float wA = Spin(SoftOf(object));
    EXPECT_NEAR(wA - r.angular.z, 2.0f, 1e-5f);
    Vec3 force, torque;
    r.ExtractForces(force, torque);
    if (type == 2) {
        // The body turns back by its inverse inertia times the impulse; nothing is stored.
        EXPECT_NEAR(m.impulse, 2.0f / (0.25f + 0.5f), 1e-4f);
        EXPECT_NEAR(r.angular.z, -0.5f * m.impulse, 1e-5f);
        EXPECT_EQ(torque, (Vec3{0, 0, 0}));
    } else {
        // Untouched; the reaction reaches the caller divided by the step.
        EXPECT_EQ(r.angular, (Vec3{0, 0, 0}));
        EXPECT_NEAR(m.impulse, 8.0f, 1e-4f);
        const float kr = type == 1 ? 0.5f : 0.0f;
        EXPECT_NEAR(torque.z, -m.impulse * 0.25f / (0.25f + kr) / DT, 1e-2f);
        EXPECT_EQ(torque.x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MotorOnRigid,
                         ::testing::Values(RigidBase{"Kinematic", 0}, RigidBase{"Heavy", 1}, RigidBase{"Light", 2}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(MotorTest, ASmallTorqueGivesExactlyTorqueTimesStepTowardsTheRate) {
    for (const float rate : {2.0f, -2.0f}) {
        object = KvNone;
        KvMotorInstance& m = Attach(SoftBase(), rate, 100.0f);
        KvTrussInstance& wheel = SoftOf(object);
        const float most = 100.0f * DT;
        int clamped = 0;
        for (int s = 0; s < 20; ++s) {
            Substep(m);
            if (std::fabs(m.impulse) == most) {
                ++clamped;
                EXPECT_EQ(m.impulse, std::copysign(most, rate));
            }
        }
        // 6.4 N m s reach the rate: six whole substeps at the limit, then the rest.
        EXPECT_EQ(clamped, 6);
        EXPECT_NEAR(Spin(wheel) - Spin(SoftOf(m.baseID)), rate, 1e-4f);
    }
}

TEST_F(MotorTest, DefaultFlagsDriveOnlyTheReferenceNodes) {
    motor->flags = 3;
    KvMotorInstance& m = Attach(KvNone, 2.0f, 1000.0f);
    KvTrussInstance& wheel = SoftOf(object);
    ASSERT_EQ(truss->reference[0], 2u);
    ASSERT_EQ(truss->reference[1], 3u);
    ASSERT_EQ(truss->reference[2], 4u);
    Substep(m);
    EXPECT_NEAR(Spin(wheel, true), 2.0f, 1e-5f);
    EXPECT_NEAR(m.impulse, 2.0f * 3.0f, 1e-4f);
    EXPECT_EQ(wheel.velocity[5], (Vec4{0, 0, 0, 0}));
}

// Mend: an axis of coincident nodes, or a side with no mass off the axis,
// leaves the motor resting for the substep instead of dividing by zero.
TEST_F(MotorTest, ADegenerateAxisOrInertiaRests) {
    struct Case {
        const char* name;
        std::vector<Vec3> wheel;
        uint32_t axis1;
        bool baseOnAxis;
    };
    const std::vector<Vec3> onAxis = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    for (const Case& c : {Case{"coincident", WheelNodes, 0, false}, Case{"wheel on its axis", onAxis, 1, false},
                          Case{"base on the axis", WheelNodes, 1, true}}) {
        SCOPED_TRACE(c.name);
        KvTruss* t = Record(KvGlobals::Get()->trusses);
        Nodes(t, c.wheel);
        object = SoftObject(t, At(0, 0, 0));
        uint32_t base = KvNone;
        if (c.baseOnAxis) {
            KvTruss* b = Record(KvGlobals::Get()->trusses);
            Nodes(b, onAxis);
            base = SoftObject(b, At(0, 0, 0));
        }
        motor->axis1 = c.axis1;
        KvMotorInstance& m = Attach(base, 2.0f, 1000.0f);
        Substep(m);
        EXPECT_EQ(m.impulse, 0.0f);
        for (int32_t i = 0; i < SoftOf(object).velocity.Length; ++i) {
            EXPECT_EQ(SoftOf(object).velocity[i], (Vec4{0, 0, 0, 0}));
        }
    }
}

// Mend: a motor whose object woke after the substep's preparation starts from
// no impulse instead of taking back one from an earlier substep.
TEST_F(MotorTest, AMotorWokenMidStepStartsFromNoImpulse) {
    KvMotorInstance& m = Attach(KvNone, 2.0f, 1000.0f);
    KvTrussInstance& wheel = SoftOf(object);
    Substep(m);
    const float fresh = m.impulse;
    const Vec4 rim = wheel.velocity[2];
    for (int32_t i = 0; i < wheel.velocity.Length; ++i) wheel.velocity[i] = Vec4{0, 0, 0, 0};
    m.Solve(DT); // no preparation this substep
    EXPECT_EQ(m.impulse, fresh);
    EXPECT_EQ(wheel.velocity[2], rim);
}
