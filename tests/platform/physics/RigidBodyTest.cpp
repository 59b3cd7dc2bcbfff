/*
 * Drives rigid bodies through a physics scene in steps of 0.02 s and compares the result with
 * numbers worked out by hand. The fixtures build colliders first and bodies from them, and a test
 * then sets forces, velocities or poses, calls Steps and reads back the body, its transform or a
 * raycast. The first part covers a free sphere, the next a kinematic box meeting a sphere, then
 * mass properties taken from colliders, and last a parameterised run that drops three shapes onto
 * two kinds of ground. Expected speeds and distances rest on the step length, so they change if it
 * does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "../ExpectMaths.h"
#include "PhysicsScene.h"
#include "platform/base/Log.h"
#include "platform/base/Mat3.h"
#include "platform/scene/Time.h"

using namespace Platform;
using namespace PhysicsTest;
using PlatformTest::ExpectNear;
using PlatformTest::ExpectSameRotation;

namespace {

// The literals below are worked out for this length, for example 0.2 m after ten steps at 1 m/s.
// The first test checks that the engine's own step agrees.
constexpr float Step = 0.02f;

// A body with one sphere of radius 0.5, in empty space.
class Ball : public PhysicsScene {
protected:
    SphereCollider& sphere = Sphere("ball", {0.0f, 10.0f, 0.0f}, 0.5f);
    // Declared after sphere because members are initialised in order of declaration and this one
    // takes the finished collider.
    RigidBody& body = Body(sphere);
};

} // namespace

TEST_F(Ball, FallsUnderGravityOneFixedStepAtATime) {
    ASSERT_EQ(Time::fixedDeltaTime(), Step);
    // After n steps the drop is g dt^2 (1 + 2 + ... + n), hence n(n + 1)/2. With g = 9.81 that is
    // 0.003924 m after one step and 210 times as much, 0.824 m, after twenty.
    for (int n = 1; n <= 20; ++n) {
        Steps(1);
        // Each step: velocity first, then position with the new velocity.
        float drop = -Physics::Gravity.y * Step * Step * static_cast<float>(n * (n + 1)) / 2.0f;
        ASSERT_NEAR(body.position().y, 10.0f - drop, 1e-4f) << n;
        ASSERT_NEAR(body.linearVelocity().y, Physics::Gravity.y * Step * static_cast<float>(n), 1e-4f) << n;
        // Compared exactly: the transform has to hold the body's own position after each step, not
        // a value calculated separately.
        ASSERT_EQ(body.transform().position(), body.position()) << "the object follows its body";
    }
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(Ball, WithoutGravityKeepsItsVelocity) {
    body.useGravity = false;
    body.setLinearVelocity({1.0f, 0.0f, -2.0f});
    // Ten steps are 0.2 s, so 1 m/s gives 0.2 m along x and -2 m/s gives -0.4 m along z.
    Steps(10);
    ExpectNear(body.position(), {0.2f, 10.0f, -0.4f}, 1e-5f);
    ExpectNear(body.linearVelocity(), {1.0f, 0.0f, -2.0f}, 1e-6f);
}

TEST_F(Ball, ForcesAndTorquesActForOneStep) {
    body.useGravity = false;
    // With damping left on, the spin would shrink during the three further steps and miss the 1e-6
    // tolerance.
    body.angularDamping = 0.0f;
    body.setMass(2.0f);
    // A solid sphere: 2/5 m r^2.
    ExpectNear(body.inertiaTensor(), {0.2f, 0.2f, 0.2f}, 1e-6f);
    // One step of 4 N on 2 kg adds 4 / 2 x 0.02 = 0.04 m/s. The torque of 0.2 on a moment of 0.2
    // adds 1 x 0.02 = 0.02 rad/s.
    body.AddForce({4.0f, 0.0f, 0.0f});
    body.AddTorque({0.0f, 0.2f, 0.0f});
    Steps(1);
    ExpectNear(body.linearVelocity(), {0.04f, 0.0f, 0.0f}, 1e-6f);
    ExpectNear(body.angularVelocity(), {0.0f, 0.02f, 0.0f}, 1e-6f);
    // Nothing is added before these steps, so unchanged velocities show that force and torque were
    // used up by the first one.
    Steps(3);
    ExpectNear(body.linearVelocity(), {0.04f, 0.0f, 0.0f}, 1e-6f);
    ExpectNear(body.angularVelocity(), {0.0f, 0.02f, 0.0f}, 1e-6f);
}

TEST_F(Ball, DragDividesTheVelocityEachStep) {
    body.useGravity = false;
    body.linearDamping = 1.0f;
    body.angularDamping = 0.5f;
    body.setLinearVelocity({10.0f, 0.0f, 0.0f});
    body.setAngularVelocity({0.0f, 0.0f, 4.0f});
    // Each step divides by 1 + damping x dt: 10 becomes 9.8039, not the 9.8 that multiplying by 1
    // - 0.02 would give, and the tolerance is tight enough to tell the two apart.
    for (int n = 1; n <= 3; ++n) {
        Steps(1);
        EXPECT_NEAR(body.linearVelocity().x, 10.0f / std::pow(1.0f + 1.0f * Step, static_cast<float>(n)), 1e-4f);
        EXPECT_NEAR(body.angularVelocity().z, 4.0f / std::pow(1.0f + 0.5f * Step, static_cast<float>(n)), 1e-4f);
    }
}

TEST_F(Ball, RefusesAMassThatIsNotPositive) {
    LogCapture capture;
    body.setMass(3.0f);
    body.setMass(0.0f);
    body.setMass(-1.0f);
    // NaN needs its own case because every ordering comparison with it is false, so a plain test
    // for mass <= 0 would let it through.
    body.setMass(std::nanf(""));
    EXPECT_EQ(body.mass(), 3.0f);
    // One error for each refused value. The accepted 3 kg logs none and remains the mass.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3);
}

TEST_F(Ball, TeleportsWhenItsPoseOrTransformIsSet) {
    body.useGravity = false;
    body.setLinearVelocity({1.0f, 0.0f, 0.0f});
    // Setting the position reaches the transform without a step and leaves the velocity alone, so
    // the step below adds 1 x 0.02 m to x.
    body.setPosition({5.0f, 1.0f, 0.0f});
    EXPECT_EQ(body.position(), (Vec3{5.0f, 1.0f, 0.0f}));
    EXPECT_EQ(body.transform().position(), (Vec3{5.0f, 1.0f, 0.0f}));
    Steps(1);
    ExpectNear(body.position(), {5.02f, 1.0f, 0.0f}, 1e-5f);

    // Moved by hand: the next step starts there, velocity kept.
    body.transform().localPosition = {-3.0f, 2.0f, 0.0f};
    body.transform().localRotation = Quat::Euler(0.0f, 90.0f, 0.0f);
    // The velocity is in world axes: the quarter turn about y does not redirect it, and x goes
    // from -3 to -2.98.
    Steps(1);
    ExpectNear(body.position(), {-2.98f, 2.0f, 0.0f}, 1e-5f);
    ExpectSameRotation(body.rotation(), Quat::Euler(0.0f, 90.0f, 0.0f));
    ExpectNear(body.linearVelocity(), {1.0f, 0.0f, 0.0f}, 1e-6f);

    // A body that is not kinematic moves at once.
    body.MovePosition({0.0f, 0.0f, 7.0f});
    body.MoveRotation(Quat::Euler(30.0f, 0.0f, 0.0f));
    ExpectNear(body.position(), {0.0f, 0.0f, 7.0f}, 1e-6f);
    ExpectSameRotation(body.transform().rotation(), Quat::Euler(30.0f, 0.0f, 0.0f));
}

TEST_F(Ball, SleepsAndWakes) {
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    // Gravity is still on here, so the exact comparison below would fail if even one of the ten
    // steps moved the body.
    Steps(10);
    EXPECT_EQ(body.position().y, 10.0f) << "a sleeping body stays put";
    body.WakeUp();
    EXPECT_FALSE(body.IsSleeping());
    Steps(1);
    EXPECT_LT(body.position().y, 10.0f);

    body.Sleep();
    body.AddForce({0.0f, 1.0f, 0.0f});
    EXPECT_FALSE(body.IsSleeping()) << "a force wakes it";
    body.Sleep();
    // The value written decides: zero leaves the body asleep, while the 1 m/s further down wakes
    // it.
    body.setLinearVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(body.IsSleeping()) << "a zero velocity does not";
    body.setLinearVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(Ball, LeavesTheWorldWhenDisabled) {
    Steps(5);
    Vec3 where = body.position();
    // Disabling drops the velocity gathered over five steps but leaves the object where it had
    // fallen to.
    body.setEnabled(false);
    EXPECT_EQ(body.linearVelocity(), (Vec3{0.0f, 0.0f, 0.0f}));
    Steps(5);
    EXPECT_EQ(body.transform().position(), where);
    RaycastHit hit;
    // The ray starts 5 m above the centre and points down, so it meets the top of the sphere after
    // 4.5 m, well within its length of 10.
    ASSERT_TRUE(Physics::Raycast(where + Vec3{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 10.0f));
    EXPECT_EQ(hit.rigidBody, nullptr) << "its collider stays, static";
    body.setEnabled(true);
    Steps(1);
    EXPECT_LT(body.position().y, where.y) << "back in, it falls from rest";
    // One step's worth, 0.1962 m/s downwards. Had the old speed survived the disabling, this would
    // be about six times as large.
    EXPECT_NEAR(body.linearVelocity().y, Physics::Gravity.y * Step, 1e-5f);
}

namespace {

// A kinematic box sliding along x towards a free sphere, neither under gravity.
class Pusher : public PhysicsScene {
protected:
    // Runs after the member initialisers below, so both bodies exist by now.
    void SetUp() override {
        pusher.setIsKinematic(true);
        ball.useGravity = false;
    }

    BoxCollider& box = Box("pusher", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    RigidBody& pusher = Body(box);
    // The facing surfaces are at x = 0.5 and x = 1.5, which leaves a gap of 1 m for the tests to
    // close.
    RigidBody& ball = Body(Sphere("ball", {2.0f, 0.0f, 0.0f}, 0.5f));
};

} // namespace

TEST_F(Pusher, ReachesEachMoveTargetAtTheEndOfTheStep) {
    pusher.MovePosition({0.1f, 0.0f, 0.0f});
    EXPECT_EQ(pusher.position(), (Vec3{0.0f, 0.0f, 0.0f})) << "not before the step";
    Steps(1);
    ExpectNear(pusher.position(), {0.1f, 0.0f, 0.0f}, 1e-6f);
    // The body gets the velocity that covers the distance in one step: 0.1 m / 0.02 s = 5 m/s.
    ExpectNear(pusher.linearVelocity(), {5.0f, 0.0f, 0.0f}, 1e-3f);
    ExpectNear(pusher.transform().position(), {0.1f, 0.0f, 0.0f}, 1e-6f);

    pusher.MoveRotation(Quat::Euler(0.0f, 9.0f, 0.0f));
    Steps(1);
    ExpectSameRotation(pusher.rotation(), Quat::Euler(0.0f, 9.0f, 0.0f));
    // 9 degrees are 0.15708 rad, and over 0.02 s that makes 7.854 rad/s.
    ExpectNear(pusher.angularVelocity(), {0.0f, 9.0f * 3.14159265f / 180.0f / Step, 0.0f}, 1e-3f);
    // The earlier position target was reached and is not pursued again, so turning alone brings no
    // linear velocity.
    ExpectNear(pusher.linearVelocity(), {0.0f, 0.0f, 0.0f}, 1e-3f);
    Steps(1); // no move, no velocity
    ExpectNear(pusher.angularVelocity(), {0.0f, 0.0f, 0.0f}, 1e-3f);
}

TEST_F(Pusher, PushesWhatItMeetsAndFeelsNothing) {
    for (int n = 1; n <= 30; ++n) {
        // The targets are absolute, 0.05 m apart, which is 2.5 m/s. The checks below hold the box
        // to its path even while it is in contact with the ball.
        pusher.MovePosition({0.05f * static_cast<float>(n), 0.0f, 0.0f});
        Steps(1);
        ASSERT_NEAR(pusher.position().x, 0.05f * static_cast<float>(n), 1e-5f) << n;
        ASSERT_NEAR(pusher.position().y, 0.0f, 1e-6f);
    }
    // It reached the ball after 20 steps and has pushed it since.
    EXPECT_GT(ball.position().x, 2.05f);
    // The ball started at rest and has no gravity, so its speed can come only from the box.
    EXPECT_GT(ball.linearVelocity().x, 1.0f);
    EXPECT_FALSE(pusher.IsSleeping());
    pusher.Sleep();
    EXPECT_FALSE(pusher.IsSleeping()) << "a kinematic body never sleeps";
}

TEST_F(Pusher, BecomesDynamicAndBack) {
    pusher.setIsKinematic(false);
    // SetUp switched gravity off for the ball alone. Once dynamic, this body would fall out of the
    // ball's way.
    pusher.useGravity = false;
    ball.setLinearVelocity({-2.0f, 0.0f, 0.0f});
    // At 2 m/s the ball needs 25 steps to cross the 1 m gap, which leaves 15 for the box to move
    // after the impact.
    Steps(40);
    EXPECT_LT(pusher.position().x, -0.05f) << "now the ball pushes it";
    pusher.setIsKinematic(true);
    Vec3 where = pusher.position();
    // The first impact changed the ball's speed, so it is set again to drive the ball at a box
    // that must now hold its place.
    ball.setLinearVelocity({-2.0f, 0.0f, 0.0f});
    Steps(40);
    ExpectNear(pusher.position(), where, 1e-6f);
}

// What a component enabled after the body and its colliders reads in its own OnEnable.
class MassReader : public Component {
public:
    Vec3 inertia{0.0f, 0.0f, 0.0f};
    Vec3 centre{0.0f, 0.0f, 0.0f};

protected:
    // Copies the values during enabling, before a step has run. The body must sit on the same
    // object, as the pointer is used unchecked.
    void OnEnable() override {
        auto* body = gameObject().GetComponent<RigidBody>();
        inertia = body->inertiaTensor();
        centre = body->centerOfMass();
    }
};

TEST_F(PhysicsScene, MassPropertiesComeFromTheColliders) {
    // A box of 1 x 2 x 3 m and 6 kg: m/12 (b^2 + c^2) about each axis.
    GameObject& crate = Object("crate", {1.0f, 2.0f, 3.0f});
    crate.transform().localRotation = Quat::Euler(0.0f, 90.0f, 0.0f);
    // Built while inactive so that body, collider and reader are enabled together by
    // SetActive(true) below, once the mass and the size are set.
    crate.SetActive(false);
    RigidBody& body = crate.AddComponent<RigidBody>();
    body.setMass(6.0f);
    crate.AddComponent<BoxCollider>().setSize({1.0f, 2.0f, 3.0f});
    MassReader& reader = crate.AddComponent<MassReader>();
    crate.SetActive(true);
    // With m/12 = 0.5 the moments are 0.5 x (4 + 9), 0.5 x (1 + 9) and 0.5 x (1 + 4). They are in
    // the body's own frame, so the crate's quarter turn does not show.
    ExpectNear(reader.inertia, {6.5f, 5.0f, 2.5f}, 1e-5f);
    ExpectNear(reader.centre, {0.0f, 0.0f, 0.0f}, 1e-6f);

    // A second, equal box 2 m along the object's x axis moves the centre halfway to it.
    GameObject& side = Object("side", {0.0f, 0.0f, 0.0f});
    side.SetParent(&crate, false);
    side.transform().localPosition = {2.0f, 0.0f, 0.0f};
    // The mass stays 6 kg, now shared by two boxes with parallel axes. Their own moments add up to
    // the old ones, and the offset adds 2 x 3 kg x (1 m)^2 = 6 about y and z but nothing about x.
    side.AddComponent<BoxCollider>().setSize({1.0f, 2.0f, 3.0f});
    ExpectNear(body.centerOfMass(), {1.0f, 0.0f, 0.0f}, 1e-5f);
    ExpectNear(body.worldCenterOfMass(),
               Vec3{1.0f, 2.0f, 3.0f} + Quat::Euler(0.0f, 90.0f, 0.0f) * Vec3{1.0f, 0.0f, 0.0f}, 1e-5f);
    // Each now carries 3 kg, 1 m from the centre along x.
    ExpectNear(body.inertiaTensor(), {6.5f, 5.0f + 6.0f, 2.5f + 6.0f}, 1e-4f);

    // Set by hand, they stay.
    body.setCenterOfMass({0.0f, -1.0f, 0.0f});
    body.setInertiaTensor({1.0f, 2.0f, 3.0f});
    body.setInertiaTensorRotation(Quat::Euler(0.0f, 0.0f, 45.0f));
    ExpectNear(body.centerOfMass(), {0.0f, -1.0f, 0.0f}, 1e-6f);
    ExpectNear(body.inertiaTensor(), {1.0f, 2.0f, 3.0f}, 1e-6f);
    ExpectSameRotation(body.inertiaTensorRotation(), Quat::Euler(0.0f, 0.0f, 45.0f));
    ExpectNear(body.position(), {1.0f, 2.0f, 3.0f}, 1e-5f); // the object stays where it was
}

TEST_F(PhysicsScene, PrincipalAxesTurnWithATurnedCollider) {
    RigidBody& body = Object("crate", {0.0f, 0.0f, 0.0f}).AddComponent<RigidBody>();
    body.setMass(6.0f);
    GameObject& child = Object("turned", {0.0f, 0.0f, 0.0f});
    child.SetParent(&body.gameObject());
    child.transform().localRotation = Quat::Euler(0.0f, 0.0f, 90.0f);
    child.AddComponent<BoxCollider>().setSize({1.0f, 2.0f, 3.0f});
    // In the object's frame the 1 m and 2 m edges swapped: the tensor is diag(5, 6.5, 2.5).
    Mat3 turn = Mat3::FromQuat(body.inertiaTensorRotation());
    Vec3 moments = body.inertiaTensor();
    Mat3 diagonal{{moments.x, 0.0f, 0.0f}, {0.0f, moments.y, 0.0f}, {0.0f, 0.0f, moments.z}};
    // Moments and axes can be listed in more than one order for the same body: (6.5, 5, 2.5) with
    // a quarter turn about z equals (5, 6.5, 2.5) with none. Rebuilding the full tensor makes the
    // test accept either.
    Mat3 tensor = turn * diagonal * Transpose(turn);
    ExpectNear(tensor.c0, {5.0f, 0.0f, 0.0f}, 1e-4f);
    ExpectNear(tensor.c1, {0.0f, 6.5f, 0.0f}, 1e-4f);
    ExpectNear(tensor.c2, {0.0f, 0.0f, 2.5f}, 1e-4f);
}

TEST_F(PhysicsScene, ABodyWithoutCollidersHasUnitInertia) {
    RigidBody& body = Object("point", {0.0f, 0.0f, 0.0f}).AddComponent<RigidBody>();
    ExpectNear(body.inertiaTensor(), {1.0f, 1.0f, 1.0f}, 0.0f);
    ExpectNear(body.centerOfMass(), {0.0f, 0.0f, 0.0f}, 0.0f);
    // Having no collider does not keep the body out of the simulation: it still falls.
    Steps(2);
    EXPECT_LT(body.position().y, 0.0f);
}

TEST_F(PhysicsScene, ASecondBodyOnOneObjectStaysOut) {
    GameObject& object = Object("twice", {0.0f, 0.0f, 0.0f});
    RigidBody& first = object.AddComponent<RigidBody>();
    LogCapture capture;
    RigidBody& second = object.AddComponent<RigidBody>();
    EXPECT_TRUE(capture.Contains("has a rigid body already"));
    second.setLinearVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(second.linearVelocity(), (Vec3{0.0f, 0.0f, 0.0f}));
    // The second body does not take over when the first one leaves, otherwise the object would
    // fall during this step.
    first.setEnabled(false);
    Steps(1);
    EXPECT_EQ(object.transform().position(), (Vec3{0.0f, 0.0f, 0.0f}));
}

namespace {

class Ground : public PhysicsScene {
protected:
    void FlatTerrain() {
        // Starting at -10 and 20 m wide, the terrain is centred on the origin. Its heights are 0
        // throughout, so a shape of 0.5 m half height rests at y = 0.5.
        Terrain("ground", {-10.0f, 0.0f, -10.0f}, 11, {20.0f, 5.0f, 20.0f}, [](int, int) { return 0.0f; });
    }
    void FlatFloorMesh() { FlatMesh("ground", {0.0f, 0.0f, 0.0f}, 10.0f); }
};

// A body of one shape kind, 1 m across where it rests, dropped onto a ground of one kind.
struct RestCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    std::string name;
    // Adds the collider to the given object and leaves its size at the default.
    Collider& (*shape)(GameObject&);
    bool terrain;
    Quat start;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RestCase& _case, std::ostream* _out) { *_out << _case.name; }

Collider& BoxShape(GameObject& _object) { return _object.AddComponent<BoxCollider>(); }
Collider& SphereShape(GameObject& _object) { return _object.AddComponent<SphereCollider>(); }
Collider& CapsuleShape(GameObject& _object) {
    auto& capsule = _object.AddComponent<CapsuleCollider>();
    capsule.setDirection(0); // lying, so that it settles on its side
    return capsule;
}

class Resting : public Ground, public testing::WithParamInterface<RestCase> {};

std::vector<RestCase> RestCases() {
    std::vector<RestCase> cases;
    // Three kinds on two grounds give six cases. The false in each kind is overridden by the value
    // pushed below. The box starts tilted so that it lands on an edge and has to tip.
    for (const RestCase& kind : {RestCase{"Box", BoxShape, false, Quat::Euler(0.0f, 0.0f, 12.0f)},
                                 RestCase{"Sphere", SphereShape, false, Quat::Identity()},
                                 RestCase{"Capsule", CapsuleShape, false, Quat::Euler(0.0f, 30.0f, 0.0f)}}) {
        cases.push_back({kind.name + "OnTerrain", kind.shape, true, kind.start});
        cases.push_back({kind.name + "OnMesh", kind.shape, false, kind.start});
    }
    return cases;
}

} // namespace

TEST_P(Resting, ShapesFallOntoTheGroundAndComeToRest) {
    const RestCase& c = GetParam();
    if (c.terrain) {
        FlatTerrain();
    } else {
        FlatFloorMesh();
    }
    GameObject& object = Object("falling", {0.3f, 2.0f, -0.4f});
    object.transform().localRotation = c.start;
    c.shape(object);
    RigidBody& body = object.AddComponent<RigidBody>();
    Steps(20);
    // 20 steps of free fall give 3.92 m/s and a drop of 0.82 m, so the centre is still near 1.18 m
    // and nothing has touched the ground.
    EXPECT_LT(body.linearVelocity().y, -3.0f) << "still falling";
    Steps(230); // 5 s in all
    EXPECT_NEAR(body.position().y, 0.5f, 0.02f) << "resting on its side or face";
    EXPECT_LT(Length(body.linearVelocity()), 0.05f);
    EXPECT_LT(Length(body.angularVelocity()), 0.05f);
    // Sleep has to come by itself here, since nothing in this test calls Sleep.
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(object.transform().position(), body.position());
    // A tilted box tips over as it lands.
    EXPECT_NEAR(body.position().x, 0.3f, 0.6f);
    EXPECT_NEAR(body.position().z, -0.4f, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Resting, testing::ValuesIn(RestCases()),
                         [](const testing::TestParamInfo<RestCase>& _info) { return _info.param.name; });
