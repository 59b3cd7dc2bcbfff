/*
 * Drives the placing of a prop in a running session: Begin() stops time and frees the camera, a
 * see-through ghost follows the camera's aim, and Confirm() or Cancel() ends it. The ghost and the
 * placed prop appear some frames after the call that asks for them, so the tests wait with a frame
 * limit before using them. Along the way they check what has to be restored afterwards, the limit
 * on props, a missing template, and online drives, where time must not stop.
 */
#include <gtest/gtest.h>

#include "SessionRig.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

using namespace SessionRig;
using Platform::Vec3;

namespace {

// A drive on the test ground with the fixture crate (its box reaches 0.4 m below its origin).
class PropPlacementTest : public GameSessionTest {
protected:
    PropDefinition crate;
    // Counts the placement's change events; beginning and ending each raise one.
    int changes = 0;

    void SetUp() override {
        GameSessionTest::SetUp();
        crate.id = "crate";
        crate.templateKey = "templates/Fixtures/Crate";
        crate.placeLift = 0.1f;
    }

    void Drive() {
        // The content folder has to be switched before Boot() loads from it. The placement belongs
        // to the session, so its event can only be subscribed to once the drive has started.
        AddScenes({});
        Boot();
        StartDrive();
        Placement().changed.Add([this] { ++changes; });
    }

    static PropPlacement& Placement() { return Session()->propPlacement(); }
    static Platform::Transform& Eye() { return Platform::Camera::main()->transform(); }

    // Puts the free camera at _position looking at _target.
    static void Aim(Vec3 _position, Vec3 _target) {
        // The rotation comes from the difference of the two points, so _position and _target must
        // not be the same.
        Eye().SetPositionAndRotation(_position, Platform::Quat::LookRotation(_target - _position));
        Session()->vehicleCamera()->SetFreeMode(true);
    }

    bool WaitForGhost() {
        return RunUntil([] { return Placement().ghost() != nullptr; }, 20);
    }
};

} // namespace

TEST_F(PropPlacementTest, TimeStopsTheGhostFollowsTheAimAndConfirmingPlacesThePropThere) {
    Platform::LogCapture capture;
    Drive();
    GameSession& session = *Session();
    // A speed other than 1 shows later that the placement restores the earlier time scale and does
    // not just reset it to 1.
    session.SetSlowMotion(0.5f);
    EXPECT_FALSE(session.freeCamera());

    Placement().Begin(&crate);
    EXPECT_TRUE(Placement().active());
    EXPECT_TRUE(session.placingProp());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    EXPECT_TRUE(session.freeCamera());
    EXPECT_FALSE(session.driver()->enabled());
    ASSERT_TRUE(WaitForGhost());

    // The ghost: the template's enabled renderers on active parts, see-through, no shadows.
    Platform::GameObject& ghost = *Placement().ghost();
    EXPECT_EQ(ghost.name, "PropGhost");
    const auto parts = ghost.GetComponentsInChildren<Platform::MeshRenderer>();
    ASSERT_EQ(parts.size(), 2u);
    for (Platform::MeshRenderer* part : parts) {
        ASSERT_EQ(part->sharedMaterials.size(), 1u);
        // Both parts share the placement's one material, so setting a single colour recolours the
        // whole ghost.
        EXPECT_EQ(part->sharedMaterial(), Placement().material());
        EXPECT_EQ(part->shadowCastingMode, Platform::ShadowCastingMode::Off);
        EXPECT_FALSE(part->receiveShadows);
    }
    EXPECT_EQ(parts[1]->gameObject().name, "Lid");
    EXPECT_NEAR(parts[1]->transform().localPosition.y, 0.6f, 1e-5f);
    EXPECT_NEAR(parts[1]->transform().localScale.x, 0.8f, 1e-5f);
    // The lowest point relative to the origin. Resting the crate on the ground therefore lifts its
    // origin by 0.4 m, and placeLift adds 0.1 m, which gives the height of 0.5 m checked below.
    EXPECT_NEAR(Placement().bottom(), -0.4f, 1e-5f);

    // Aimed at the ground away from the car: the crate's lowest point sits on it, plus the lift.
    const Vec3 car = session.vehicle()->transform().position();
    const Vec3 target{car.x + 10.0f, 0.0f, car.z + 12.0f};
    Aim(target + Vec3{-6.0f, 9.0f, -6.0f}, target);
    runner->RunFrames(3);
    EXPECT_TRUE(Placement().grounded);
    EXPECT_NEAR(ghost.transform().position().x, target.x, 0.02f);
    EXPECT_NEAR(ghost.transform().position().y, 0.4f + 0.1f, 0.02f);
    EXPECT_NEAR(ghost.transform().position().z, target.z, 0.02f);
    EXPECT_EQ(Placement().material()->color(), PropPlacement::Valid);

    // Turned for half a second, raised for ten: the lift stops at 8 m.
    Placement().turn = 1.0f;
    // 50 frames of 0.01 s. The time scale is 0 meanwhile, so turning and raising cannot depend on
    // scaled time.
    runner->RunFrames(50);
    Placement().turn = 0.0f;
    const float yaw = Platform::EulerAngles(ghost.transform().rotation()).y;
    Placement().raise = 1.0f;
    Seconds(10.0);
    EXPECT_FLOAT_EQ(Placement().lift, PropPlacement::MaxLift);
    Placement().raise = -1.0f;
    // Six seconds are enough to come down from the upper limit, and the lift stops at 0 without
    // going below it.
    Seconds(6.0);
    EXPECT_FLOAT_EQ(Placement().lift, 0.0f);
    Placement().raise = 0.0f;
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);

    // At the sky: floating 12 m ahead in the other colour.
    Aim(target + Vec3{0.0f, 2.0f, 0.0f}, target + Vec3{0.0f, 12.0f, 20.0f});
    runner->RunFrames(3);
    EXPECT_FALSE(Placement().grounded);
    EXPECT_EQ(Placement().material()->color(), PropPlacement::InAir);
    // The lift is 0 by now, so only the 0.4 m from the crate's lowest point to its origin is added
    // to the point ahead of the eye.
    const Vec3 floating = Eye().position() + Eye().forward() * PropPlacement::AirDistance + Vec3{0.0f, 0.4f, 0.0f};
    EXPECT_LT(Platform::Length(ghost.transform().position() - floating), 0.02f);

    // Confirmed there: the prop stands at the ghost's pose, time and the driver come back.
    const Vec3 placedAt = ghost.transform().position();
    const Platform::Quat placedTurn = ghost.transform().rotation();
    const size_t before = session.props().size();
    Placement().Confirm();
    EXPECT_FALSE(Placement().active());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Platform::Time::timeScale(), 0.5f);
    EXPECT_FALSE(session.freeCamera());
    EXPECT_TRUE(session.driver()->enabled());
    // The prop arrives after some frames, while the time scale and the driver are already restored
    // when Confirm() returns.
    ASSERT_TRUE(RunUntil([&] { return session.props().size() == before + 1; }, 20));
    const Platform::Transform& prop = session.props().back()->transform();
    EXPECT_LT(Platform::Length(prop.position() - placedAt), 0.05f);
    EXPECT_NEAR(Platform::EulerAngles(placedTurn).y, yaw, 0.5f);
    // Leaves a little time for the ghost and its source object to go before they are counted.
    runner->RunFrames(2);
    EXPECT_EQ(GameplayTest::CountObjects("PropGhost"), 0u);
    EXPECT_EQ(GameplayTest::CountObjects("PropGhostSource"), 0u);
    EXPECT_EQ(Errors(capture), "");
}

TEST_F(PropPlacementTest, TheTwentyPropLimitHoldsForPlacedProps) {
    Drive();
    GameSession& session = *Session();
    const Vec3 car = session.vehicle()->transform().position();
    std::vector<Platform::GameObject*> placed;
    for (int prop = 0; prop < 22; ++prop) {
        Placement().Begin(&crate);
        ASSERT_TRUE(WaitForGhost());
        // Two rows of eleven, 1.2 m apart and 2 m between the rows. Prop 13, for example, stands
        // third in the second row, at x - 9.6 and z + 17.
        const Vec3 target{car.x - 12.0f + 1.2f * float(prop % 11), 0.0f, car.z + 15.0f + 2.0f * float(prop / 11)};
        Aim(target + Vec3{0.0f, 6.0f, -6.0f}, target);
        runner->RunFrames(2);
        Placement().Confirm();
        // Once the limit is reached the number of props no longer grows, so a new prop is
        // recognised by a different object at the back of the list. The handle may be empty at
        // first, hence the check of get().
        ASSERT_TRUE(RunUntil([&] { return !session.props().empty() && session.props().back().get() &&
                                          (placed.empty() || session.props().back().get() != placed.back()); },
                             20));
        // These pointers are only compared, never followed, since the oldest props are removed
        // during the loop.
        placed.push_back(session.props().back().get());
    }
    runner->RunFrames(2);
    ASSERT_EQ(session.props().size(), GameSession::MaxProps);
    // The two oldest went.
    EXPECT_EQ(session.props().front().get(), placed[2]);
}

TEST_F(PropPlacementTest, ASecondPropEndsTheFirstAndAnEarlierFreeCameraStaysOn) {
    Drive();
    GameSession& session = *Session();
    Placement().Begin(&crate);
    PropDefinition other = crate;
    other.id = "other";
    // No frame runs between the two calls, so the first ghost may still be on its way. It must not
    // turn up later beside the second one, which the count of one ghost checks.
    Placement().Begin(&other);
    EXPECT_EQ(changes, 3); // begun, ended, begun
    // The placement keeps the address of the definition it was given, so the definition must
    // outlive the placement.
    EXPECT_EQ(Placement().prop(), &other);
    EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
    ASSERT_TRUE(WaitForGhost());
    runner->RunFrames(5);
    EXPECT_EQ(GameplayTest::CountObjects("PropGhost"), 1u);
    Placement().Cancel();
    EXPECT_FALSE(session.freeCamera());
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);

    // Here the camera was already free before the placement began, so ending it must not hand the
    // camera back to the car.
    session.ToggleFreeCamera();
    ASSERT_TRUE(session.freeCamera());
    Placement().Begin(&crate);
    Placement().Cancel();
    EXPECT_TRUE(session.freeCamera());
}

TEST_F(PropPlacementTest, WithoutATemplateThereIsNoGhostAndConfirmingDoesNothing) {
    Drive();
    GameSession& session = *Session();
    PropDefinition missing = crate;
    missing.templateKey = "templates/Fixtures/NoSuchProp";
    Placement().Begin(&missing);
    runner->RunFrames(10);
    EXPECT_EQ(Placement().ghost(), nullptr);
    // With no ghost there is no pose to place at. Confirm() leaves the placement running, and it
    // takes Cancel() to bring time back.
    Placement().Confirm();
    runner->RunFrames(5);
    EXPECT_TRUE(Placement().active());
    EXPECT_TRUE(session.props().empty());
    Placement().Cancel();
    EXPECT_FALSE(Placement().active());
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);

    PropDefinition none = crate;
    none.templateKey.clear();
    Placement().Begin(&none);
    // Beginning with no prop leaves nothing active.
    Placement().Begin(nullptr);
    EXPECT_FALSE(Placement().active());
}

TEST_F(PropPlacementTest, OnlineTimeKeepsRunningWhilePlacing) {
    AddScenes({});
    Boot();
    // Drive() takes no mode, so the steps are written out here with a mode that also implements
    // IOnlineSession.
    StartDrive(std::make_unique<OnlineTestMode>(std::make_shared<ModeLog>()));
    Session()->propPlacement().Begin(&crate);
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
    // Pausing and resuming in the middle of a placement must not change the time scale of an
    // online drive either.
    Session()->Pause();
    Session()->Resume();
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
    Session()->propPlacement().Cancel();
    EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
}
