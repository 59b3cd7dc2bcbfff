/*
 * Checks that constraints pin soft bodies to the world, to a static body or to another soft body,
 * and that their motors turn a wheel at the set rate. A test builds its bodies, steps the scene
 * and then judges the joint by where nodes end up, by measured spin and by the engine's joint and
 * motor records. A table of bad node sets runs through one shared test that compares log text
 * exactly, and the last test repeats the wheel from a scene file. Bases have to exist before the
 * constraints that refer to them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WheelScene.h"
#include "platform/base/Log.h"
#include "runtime/assets/KvTrussText.h"
#include "runtime/design/KvDestroy.h"
#include "runtime/design/KvTrussDesignerComponent.h"

using namespace ComponentTest;

using KvConstraintTest = WheelScene;

TEST_F(KvConstraintTest, AWheelHangsOnItsFrameAndSpinsUpWithinItsTorqueToTheSetRate) {
    StepSettings();
    KvConstraint& pin = PinnedFrame();
    KvSoftBody& frame = *pin.attachedBody();
    KvConstraint& wheel = WheelOn(frame, 8.0f, 0.5f);
    ASSERT_TRUE(wheel.isValid());
    KvSoftBody& body = *wheel.attachedBody();
    EXPECT_EQ(&body, wheel.gameObject().GetComponent<KvSoftBody>());
    EXPECT_EQ(wheel.baseBody(), &frame);
    EXPECT_FALSE(wheel.isBroken());

    // A small torque: one second adds at most torque x 1 s of angular momentum.
    Steps(50);
    // Fifty steps of 0.02 s make one second, so a torque of 0.5 can add at most 0.5 of angular
    // momentum. The bounds allow 0.525 above for numerical error and ask for more than 0.4, so
    // that a motor which hardly pushes fails too.
    const Spin early = SpinOf(body);
    EXPECT_LE(early.momentum, 0.5f * 1.05f);
    EXPECT_GT(early.momentum, 0.5f * 0.8f);
    EXPECT_LT(early.rate(), 8.0f);

    // Ample torque: the wheel runs at the set rate and stays on the axle.
    wheel.setMotorTorque(50.0f);
    // A torque written after creation has to reach the live motor instance at once, without a
    // step.
    EXPECT_EQ(KvNative::MotorInstanceGetTorque(body.worldID(), wheel.motorInstanceID()), 50.0f);
    Steps(100);
    const Spin running = SpinOf(body);
    EXPECT_NEAR(running.rate(), 8.0f, 0.4f);
    const auto hubs = body.nodePosition();
    const auto axle = frame.nodePosition();
    // Hub node 0 must stay at axle node 1. Hub node 1 only has to lie on the line through axle
    // nodes 1 and 5, so sliding along the axle would still pass.
    EXPECT_LT(Platform::Distance(hubs[0], axle[1]), 0.02f);
    EXPECT_LT(DistanceFromLine(hubs[1], axle[1], axle[5]), 0.02f);
    // The frame hangs where its top nodes were pinned.
    const KvTruss& frameTruss = *frame.truss();
    for (int32_t node : *frameTruss.FindNodeSet("Top"))
        EXPECT_LT(Platform::Distance(axle[node], FramePosition + frameTruss.nodePosition[node]), 0.01f) << node;

    // A new rate reaches the running motor.
    wheel.setMotorRate(-4.0f);
    // Two seconds give the motor time to brake from 8, pass through zero and settle at -4.
    Steps(100);
    EXPECT_NEAR(SpinOf(body).rate(), -4.0f, 0.3f);
    EXPECT_FALSE(wheel.isBroken());
}

TEST_F(KvConstraintTest, PointSnapsPinEachNodeAtItsRestSpotInTheWorldOrInTheBasesFrame) {
    StepSettings();
    // Turned, so the rest spots are the transform's, not the truss's own.
    const Platform::Quat turn = Platform::Quat::Euler(0.0f, 30.0f, 0.0f);
    // With no base body, the snap targets are fixed in world space at the spots the nodes had on
    // creation.
    KvConstraint& world = Constrained("World", Truss("Frame"), {0.0f, 3.0f, 0.0f}, [&](KvConstraint& _c) {
        _c.transform().localRotation = turn;
        _c.Setup(nullptr, {MakeSnap(SnapType::Point, "Top")}, true, false, "", 0.0f);
    });
    // A static base that moves: the snaps follow its frame.
    Platform::GameObject& post = Platform::GameObject::Create("Post");
    post.transform().localPosition = {5.0f, 3.0f, 0.0f};
    KvStaticBody& base = post.AddComponent<KvStaticBody>();
    KvConstraint& based = Constrained("Based", Truss("Frame"), {5.0f, 3.0f, 0.0f}, [&](KvConstraint& _c) {
        _c.transform().localRotation = turn;
        _c.Setup(&base, {MakeSnap(SnapType::Point, "Top")}, true, false, "", 0.0f);
    });
    // The start matrix is relative to the base: body and post both stand at x = 5, which leaves 0.
    // Without a base it is the world pose, so its height stays 3.
    EXPECT_EQ(based.startMatrix().c3.x, 0.0f);
    EXPECT_EQ(world.startMatrix().c3.y, 3.0f);
    // The first 60 steps let both bodies settle. The post then moves one unit up and one along z,
    // and the next 60 give its body time to follow.
    Steps(60);
    post.transform().localPosition = {5.0f, 4.0f, 1.0f};
    Steps(60);
    const std::vector<int32_t>& top = *Truss("Frame")->FindNodeSet("Top");
    const auto pinned = world.attachedBody()->nodePosition();
    const auto moved = based.attachedBody()->nodePosition();
    for (int32_t node : top) {
        // The post is moved but not turned, so the expected spot is the turned rest offset added
        // to the old or the new position.
        const Platform::Vec3 rest = turn * Truss("Frame")->nodePosition[node];
        EXPECT_LT(Platform::Distance(pinned[node], Platform::Vec3{0.0f, 3.0f, 0.0f} + rest), 0.01f) << node;
        EXPECT_LT(Platform::Distance(moved[node], Platform::Vec3{5.0f, 4.0f, 1.0f} + rest), 0.01f) << node;
    }
    // Nodes outside the set are free: the bottom sags under gravity a little.
    EXPECT_LT(pinned[0].y, 2.5f);
}

TEST_F(KvConstraintTest, AnOverloadedSnapBreaksTheJointAndOnBreakFiresOnceAfterTheStep) {
    StepSettings();
    KvConstraint& pin = Constrained("Frame", Truss("Frame"), FramePosition, [](KvConstraint& _c) {
        _c.Setup(nullptr, {MakeSnap(SnapType::Point, "Top", "", 400.0f)}, true, false, "", 0.0f);
    });
    KvSoftBody& frame = *pin.attachedBody();
    int breaks = 0;
    bool brokenWhenHeard = false;
    // The listener asks the engine directly, to show that the joint is already broken there when
    // the event arrives.
    pin.onBreak.Add([&] {
        ++breaks;
        brokenWhenHeard = KvNative::JointInstanceIsBroken(frame.worldID(), pin.jointInstanceID());
    });
    // The frame's weight (16 kg) is well within four snaps of 400 N.
    Steps(30);
    EXPECT_FALSE(pin.isBroken());
    EXPECT_EQ(breaks, 0);
    // A blow of 25 m/s downward overloads them within the step.
    frame.ApplyImpulse({0.0f, -400.0f, 0.0f});
    // The impulse alone breaks nothing; overload is found while stepping, and the event follows
    // once that step is done.
    EXPECT_EQ(breaks, 0);
    Steps(1);
    EXPECT_TRUE(pin.isBroken());
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(brokenWhenHeard);
    Steps(50);
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(pin.isBroken());
    // Free, it falls.
    EXPECT_LT(frame.nodePosition()[2].y, 0.0f);
}

TEST_F(KvConstraintTest, BreakRaisesOnBreakOnceAfterTheNextStep) {
    StepSettings();
    KvConstraint& pin = PinnedFrame();
    int breaks = 0;
    pin.onBreak.Add([&] { ++breaks; });
    Steps(5);
    pin.Break();
    // The broken state is visible at once, while listeners hear of it only after the next step.
    // Code that reacts to the event must not expect it inside the call to Break.
    EXPECT_TRUE(pin.isBroken());
    EXPECT_EQ(breaks, 0);
    Steps(1);
    EXPECT_EQ(breaks, 1);
    // Later steps must not raise the event again although the joint stays broken.
    Steps(20);
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(pin.isBroken());
    EXPECT_LT(pin.attachedBody()->nodePosition()[2].y, FramePosition.y);
}

TEST_F(KvConstraintTest, BeforeCreationItIsBrokenAndTheMotorSettingsAreOnlyStored) {
    StepSettings();
    KvConstraint& frame = PinnedFrame();
    Platform::GameObject& object = Platform::GameObject::Create("Wheel");
    object.SetActive(false);
    object.transform().localPosition = WheelPosition;
    object.AddComponent<KvSoftBody>().Setup(Truss("Wheel"), {}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true,
                                            0.2f, 2.0f);
    KvConstraint& wheel = object.AddComponent<KvConstraint>();
    wheel.Setup(frame.attachedBody(), {MakeSnap(SnapType::Node, "HubA", "AxleA")}, false, true, "Axis", 2.0f);
    wheel.setMotorRate(3.0f);
    wheel.setMotorTorque(7.0f);
    // Capture begins after the setters, so the empty log covers the reads and Break on an
    // uncreated constraint and, further down, creation and removal.
    Platform::LogCapture log;
    EXPECT_TRUE(wheel.isBroken());
    // Breaking before creation does nothing and is not remembered: the constraint reads as
    // unbroken once it is activated.
    wheel.Break();
    EXPECT_EQ(wheel.motorInstanceID(), -1);
    EXPECT_TRUE(log.lines().empty());
    object.SetActive(true);
    ASSERT_TRUE(wheel.isValid());
    EXPECT_FALSE(wheel.isBroken());
    const int32_t world = wheel.attachedBody()->worldID();
    // The rate of 3 and torque of 7 were written while no motor existed, so finding them here
    // proves that creation passes on the stored values.
    EXPECT_EQ(KvNative::MotorInstanceGetRate(world, wheel.motorInstanceID()), 3.0f);
    EXPECT_EQ(KvNative::MotorInstanceGetTorque(world, wheel.motorInstanceID()), 7.0f);
    // Starting at -1 makes a call that fills in nothing fail the checks, since 0 is a valid answer
    // for both an axis node and the flags.
    int32_t axis0 = -1, axis1 = -1, flags = -1;
    KvNative::MotorGetAxis(wheel.motorID(), axis0, axis1);
    EXPECT_EQ(axis0, 0);
    EXPECT_EQ(axis1, 1);
    // Collision between the two left on: joint flags 0 (the frame's own is 1).
    KvNative::JointGetFlags(wheel.jointID(), flags);
    EXPECT_EQ(flags, 0);
    KvNative::JointGetFlags(frame.jointID(), flags);
    EXPECT_EQ(flags, 1);
    // Taken down, its records go and it reads as broken.
    const int32_t joint = wheel.jointID(), motor = wheel.motorID();
    wheel.setEnabled(false);
    EXPECT_FALSE(KvNative::JointExists(joint));
    EXPECT_FALSE(KvNative::MotorExists(motor));
    EXPECT_TRUE(wheel.isBroken());
    EXPECT_TRUE(log.lines().empty());
}

// Limits are clamped in order: the minimum is raised to at least 0, then the maximum to at least
// the minimum. So -1 and -2 become 0 and 0, which locks the snap, while 0.2 and 0.1 become 0.2 and
// 0.2. A minimum that is not a number counts as 0 and leaves a valid maximum of 0.5 alone.
TEST_F(KvConstraintTest, ValidationClampsTheLimitsSoNegativeOnesLock) {
    KvConstraint::Snap snaps[3];
    snaps[0].minLimit = -1.0f;
    snaps[0].maxLimit = -2.0f;
    snaps[1].minLimit = 0.2f;
    snaps[1].maxLimit = 0.1f;
    snaps[2].minLimit = std::nanf("");
    snaps[2].maxLimit = 0.5f;
    const float expected[3][2] = {{0.0f, 0.0f}, {0.2f, 0.2f}, {0.0f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        KvConstraint::ClampLimits(snaps[i]);
        EXPECT_EQ(snaps[i].minLimit, expected[i][0]) << i;
        EXPECT_EQ(snaps[i].maxLimit, expected[i][1]) << i;
    }
    // A new snap has infinite strength, so load does not break it until a limit is given. Its flag
    // value of 1 comes from the master setting alone.
    KvConstraint::Snap fresh;
    EXPECT_EQ(fresh.type, KvConstraint::SnapType::Point);
    EXPECT_TRUE(std::isinf(fresh.strength));
    EXPECT_EQ(fresh.flags(), 1);
    fresh.master = false;
    EXPECT_EQ(fresh.flags(), 0);
}

TEST_F(KvConstraintTest, WithoutASoftBodyOnItsObjectItStaysUncreated) {
    StepSettings();
    Platform::LogCapture log;
    Platform::GameObject& object = Platform::GameObject::Create("Lonely");
    // The object is active, so creation is tried as soon as the component is added, and it fails
    // with one message. Stepping and disabling afterwards must not repeat it.
    KvConstraint& constraint = object.AddComponent<KvConstraint>();
    EXPECT_FALSE(constraint.isValid());
    EXPECT_TRUE(constraint.isBroken());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "LATTIX: Constraint on 'Lonely' has no soft body.");
    Steps(2);
    constraint.setEnabled(false);
    EXPECT_EQ(log.lines().size(), 1u);
}

// --- Messages ---

namespace {

// Chooses what the wheel is attached to: nothing, the soft frame, or the static post.
enum class Base { None, Frame, Static };

struct MessageCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits or
    // underscores.
    const char* label;
    Base base;
    KvConstraint::SnapType type;
    // A node set looked up in the wheel's own truss; the next field is looked up in the base's
    // truss.
    const char* node;
    const char* featureB;
    const char* axis;    // the motor's axis set; null: no motor
    const char* message; // empty: none
};

// Each row changes one thing about an otherwise working wheel. The texts are compared exactly,
// including which body is named: a set missing on the base is reported under 'Frame', a bad axis
// under 'Wheel'. For a set with a bad index the message gives the node that is outside, so {0, 8}
// reports 8 and {1, 12} reports 12.
const MessageCase sm_messageCases[] = {
    {"NodeWithoutBase", Base::None, KvConstraint::SnapType::Node, "HubA", "AxleA", nullptr,
     "LATTIX: Soft body 'Wheel' constraint. Base body isn't soft body."},
    {"NodeOnStaticBase", Base::Static, KvConstraint::SnapType::Node, "HubA", "AxleA", nullptr,
     "LATTIX: Soft body 'Wheel' constraint. Base body isn't soft body."},
    {"EdgeOnStaticBase", Base::Static, KvConstraint::SnapType::Edge, "HubB", "Axle", nullptr,
     "LATTIX: Soft body 'Post' joint. Base body isn't soft body."},
    {"EdgeWithoutBase", Base::None, KvConstraint::SnapType::Edge, "HubB", "Axle", nullptr,
     "LATTIX: Soft body 'Wheel' constraint. Base body isn't soft body."},
    {"NodeSetMissing", Base::Frame, KvConstraint::SnapType::Node, "HubA", "Nope", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'Nope' not found."},
    {"NodeSetOfTwo", Base::Frame, KvConstraint::SnapType::Node, "HubA", "Axle", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'Axle' should contain one node."},
    {"EdgeSetMissing", Base::Frame, KvConstraint::SnapType::Edge, "HubB", "Nope", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'Nope' not found."},
    {"EdgeSetOfOne", Base::Frame, KvConstraint::SnapType::Edge, "HubB", "AxleA", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'AxleA' should contain two nodes."},
    {"AxisMissing", Base::Frame, KvConstraint::SnapType::Node, "HubA", "AxleA", "Nope",
     "LATTIX: Soft body 'Wheel'. Nodes set 'Nope' not found."},
    {"AxisOfSix", Base::Frame, KvConstraint::SnapType::Node, "HubA", "AxleA", "Rim",
     "LATTIX: Soft body 'Wheel'. Nodes set 'Rim' should contain two nodes."},
    // Sets the attached body lacks, or of another size than a node or edge
    // snap takes, are skipped without a message.
    {"AttachedSetMissing", Base::Frame, KvConstraint::SnapType::Node, "Nope", "AxleA", nullptr, ""},
    {"AttachedSetOfTwo", Base::Frame, KvConstraint::SnapType::Edge, "Axis", "Axle", nullptr, ""},
    {"PointSetMissing", Base::None, KvConstraint::SnapType::Point, "Nope", "", nullptr, ""},
    {"Holds", Base::Frame, KvConstraint::SnapType::Node, "HubA", "AxleA", "Axis", ""},
    // Indices from a file that the truss does not have never reach the core.
    {"PointOutside", Base::None, KvConstraint::SnapType::Point, "Far", "", nullptr,
     "LATTIX: Soft body 'Wheel'. Nodes set 'Far' holds node 9 outside the truss."},
    {"NodeOutside", Base::Frame, KvConstraint::SnapType::Node, "Below", "AxleA", nullptr,
     "LATTIX: Soft body 'Wheel'. Nodes set 'Below' holds node -1 outside the truss."},
    {"BaseNodeOutside", Base::Frame, KvConstraint::SnapType::Node, "HubA", "Far", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'Far' holds node 8 outside the truss."},
    {"BaseEdgeOutside", Base::Frame, KvConstraint::SnapType::Edge, "HubB", "FarEdge", nullptr,
     "LATTIX: Soft body 'Frame'. Nodes set 'FarEdge' holds node 12 outside the truss."},
    {"AxisOutside", Base::Frame, KvConstraint::SnapType::Node, "HubA", "AxleA", "FarAxis",
     "LATTIX: Soft body 'Wheel'. Nodes set 'FarAxis' holds node 8 outside the truss."},
};

} // namespace

// Joins the wheel scene's helpers with the table parameter, as the scene fixture carries no
// parameter itself.
class KvConstraintMessages : public WheelScene, public testing::WithParamInterface<MessageCase> {};

TEST_P(KvConstraintMessages, ABadSetIsLoggedAndTheRestStillBuilds) {
    const MessageCase& c = GetParam();
    StepSettings();
    // Sets added after the trusses went to the engine, as a mod's truss may
    // name nodes its file never had.
    auto frameTruss = std::make_shared<KvTruss>(*Truss("Frame"));
    auto wheelTruss = std::make_shared<KvTruss>(*Truss("Wheel"));
    KvConstraint& pin = Constrained("Frame", frameTruss, FramePosition, [](KvConstraint& _c) {
        _c.Setup(nullptr, {MakeSnap(SnapType::Point, "Top")}, true, false, "", 0.0f);
    });
    Platform::GameObject& post = Platform::GameObject::Create("Post");
    post.transform().localPosition = FramePosition;
    KvStaticBody& staticBase = post.AddComponent<KvStaticBody>();
    KvBody* base = c.base == Base::Frame    ? static_cast<KvBody*>(pin.attachedBody())
                   : c.base == Base::Static ? &staticBase
                                            : nullptr;
    // The wheel's truss is in the engine before its sets change.
    const int32_t held = KvNative::CreateTruss(wheelTruss.get());
    wheelTruss->nodesSet.push_back({"Far", {9}});
    wheelTruss->nodesSet.push_back({"Below", {-1}});
    wheelTruss->nodesSet.push_back({"FarAxis", {0, 8}});
    frameTruss->nodesSet.push_back({"Far", {8}});
    frameTruss->nodesSet.push_back({"FarEdge", {1, 12}});
    // Started after the frame and the post are built, so only messages from the wheel's creation
    // are counted.
    Platform::LogCapture log;
    KvConstraint& wheel = Constrained("Wheel", wheelTruss, WheelPosition, [&](KvConstraint& _c) {
        // The good snaps around the bad one still build.
        _c.Setup(base, {MakeSnap(c.type, c.node, c.featureB), MakeSnap(SnapType::Point, "Hubs")}, true,
                 c.axis != nullptr, c.axis ? c.axis : "", 20.0f);
        _c.setMotorRate(2.0f);
    });
    // A bad snap or axis is left out on its own; the constraint as a whole must still be created.
    ASSERT_TRUE(wheel.isValid());
    if (*c.message) {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Platform::LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text, c.message);
    } else {
        // The streamed text is only evaluated when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
    // A missing axis keeps the record's nodes 0 and 0; the motor is there all the same.
    if (c.axis) {
        // Only a null axis means no motor. A bad axis name still leaves a motor instance behind.
        EXPECT_NE(wheel.motorInstanceID(), -1);
    }
    Steps(30);
    // The "Hubs" point snap holds the wheel where it was made.
    const auto nodes = wheel.attachedBody()->nodePosition();
    EXPECT_LT(Platform::Distance(nodes[0], WheelPosition + wheelTruss->nodePosition[0]), 0.02f);
    // The count is checked again after 30 steps, since a bad set must be reported once at creation
    // and not while stepping.
    EXPECT_EQ(log.lines().size(), *c.message ? 1u : 0u);
    // Gives back the hold taken by CreateTruss above.
    KvNative::ReleaseTruss(held);
}

INSTANTIATE_TEST_SUITE_P(Cases, KvConstraintMessages, testing::ValuesIn(sm_messageCases),
                         [](const testing::TestParamInfo<MessageCase>& _info) { return _info.param.label; });

// A truss file whose sets name nodes it lacks is refused at upload; the body
// is then inert, and its constraint reaches nothing of the core.
TEST_F(KvConstraintTest, ATrussRefusedAtUploadGivesAConstraintThatTouchesNoNode) {
    StepSettings();
    KvConstraint& pin = PinnedFrame();
    auto bad = std::make_shared<KvTruss>(*Truss("Wheel"));
    bad->name = "BadWheel";
    // Here the bad set is added before any upload, so the whole truss is refused, unlike in the
    // table test where the engine already had it.
    bad->nodesSet.push_back({"Far", {9}});
    Platform::LogCapture log;
    KvConstraint& wheel = Constrained("Wheel", bad, WheelPosition, [&](KvConstraint& _c) {
        _c.Setup(pin.attachedBody(), {MakeSnap(SnapType::Node, "HubA", "AxleA"), MakeSnap(SnapType::Point, "Rim")},
                 true, true, "Axis", 20.0f);
        _c.setMotorRate(5.0f);
    });
    // With no nodes in the engine, even index 0 is out of range. That is why sets that are fine on
    // a good wheel, HubA, Rim and Axis, are reported below, Rim by its node 2.
    EXPECT_EQ(wheel.attachedBody()->nodeCount(), 0);
    EXPECT_TRUE(log.Contains("the truss is not uploaded"));
    EXPECT_TRUE(log.Contains("LATTIX: Soft body 'Wheel'. Nodes set 'HubA' holds node 0 outside the truss."));
    EXPECT_TRUE(log.Contains("LATTIX: Soft body 'Wheel'. Nodes set 'Rim' holds node 2 outside the truss."));
    EXPECT_TRUE(log.Contains("LATTIX: Soft body 'Wheel'. Nodes set 'Axis' holds node 0 outside the truss."));
    // No motor is made on a body without nodes. The constraint still counts as created and
    // unbroken, and the steps at the end show that the scene runs on with it.
    EXPECT_EQ(wheel.motorInstanceID(), -1);
    EXPECT_FALSE(wheel.isBroken());
    Steps(20);
}

// --- Scene files ---

TEST_F(KvConstraintTest, AWheelOnAFrameFromASceneFileSpinsForSecondsFiniteAndOnItsAxis) {
    LoadScene("WheelOnFrame");
    const std::vector<KvConstraint*> constraints = Platform::Scenes::FindObjectsOfType<KvConstraint>();
    // The count is asserted before indexing, and the code below relies on the pin being found
    // before the wheel.
    ASSERT_EQ(constraints.size(), 2u);
    KvConstraint& pin = *constraints[0];
    KvConstraint& wheel = *constraints[1];
    ASSERT_TRUE(pin.isValid() && wheel.isValid());
    KvSoftBody& frame = *pin.attachedBody();
    KvSoftBody& body = *wheel.attachedBody();
    EXPECT_EQ(wheel.baseBody(), &frame);
    EXPECT_EQ(pin.baseBody(), nullptr);
    ASSERT_EQ(wheel.snaps().size(), 2u);
    EXPECT_EQ(wheel.snaps()[1].type, KvConstraint::SnapType::Edge);
    EXPECT_EQ(wheel.snaps()[1].featureB, "Axle");
    EXPECT_FLOAT_EQ(wheel.snaps()[0].strength, 1e6f);
    EXPECT_TRUE(std::isinf(pin.snaps()[0].strength));
    EXPECT_TRUE(wheel.enableMotor());
    EXPECT_EQ(wheel.motorAxis(), "Axis");
    EXPECT_EQ(wheel.motorRate(), 6.0f);
    EXPECT_EQ(wheel.motorTorque(), 20.0f);
    // The editing-only components are gone after their first start; the
    // designer left the wheel's truss as it was.
    const std::string before = KvTrussText::Write(*body.truss());
    const std::vector<KvTrussDesignerComponent*> designers =
        Platform::Scenes::FindObjectsOfType<KvTrussDesignerComponent>();
    ASSERT_EQ(designers.size(), 1u);
    // The designer points at the very truss the body uses, so a change made through it could not
    // go unseen.
    EXPECT_EQ(designers[0]->trussData(), body.truss().get());
    // One step is enough for the components to start and remove themselves.
    Steps(1);
    EXPECT_EQ(Platform::Scenes::FindObjectsOfType<KvTrussDesignerComponent>().size(), 0u);
    EXPECT_EQ(Platform::Scenes::FindObjectsOfType<KvDestroy>().size(), 0u);
    EXPECT_EQ(Platform::Scenes::FindObjectsOfType<KvStaticBody>().size(), 0u);
    EXPECT_EQ(KvTrussText::Write(*body.truss()), before);

    // Four rounds of 50 steps check the wheel once a second, so a slow drift or a late blow-up is
    // caught with the second in which it appeared.
    for (int second = 0; second < 4; ++second) {
        Steps(50);
        const auto wheelNodes = body.nodePosition();
        const auto frameNodes = frame.nodePosition();
        for (int32_t i = 0; i < wheelNodes.Count(); ++i) {
            const Platform::Vec3 p = wheelNodes[i];
            // An assertion, so the test stops at the first bad node and does not go on to report
            // distances computed from it.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << second << " " << i;
        }
        for (int32_t i = 0; i < frameNodes.Count(); ++i) ASSERT_TRUE(std::isfinite(frameNodes[i].y)) << i;
        EXPECT_LT(Platform::Distance(wheelNodes[0], frameNodes[1]), 0.02f) << second;
        EXPECT_LT(DistanceFromLine(wheelNodes[1], frameNodes[1], frameNodes[5]), 0.02f) << second;
        // The rim keeps its distance from the axis: the wheel turns about it.
        for (int32_t i = 2; i < wheelNodes.Count(); ++i)
            EXPECT_NEAR(DistanceFromLine(wheelNodes[i], wheelNodes[0], wheelNodes[1]), 0.3f, 0.02f) << i;
    }
    // After four seconds the motor must have reached the rate of 6 read from the file, within 5
    // percent.
    EXPECT_NEAR(SpinOf(body).rate(), 6.0f, 0.3f);
    EXPECT_FALSE(wheel.isBroken());
}
