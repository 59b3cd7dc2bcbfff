/*
 * Tests how an engine rigid body is coupled to its counterpart in the soft-body world: who pushes
 * whom in the Light, Heavy and Kinematic modes, how sleep crosses over, and which collider shape
 * is taken and given back. Scenes are put together by the fixture's helpers, advanced with Steps
 * and then judged from both sides, by the engine's transform and RigidBody and by what KvNative
 * reports for the crate's IDs. StepSettings comes before the first object is made. The angular
 * velocity test calls a static function directly and steps nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SoftScene.h"
#include "platform/base/Log.h"

using namespace ComponentTest;
using Platform::Vec3;

namespace {

// Adds only static helpers to the scene fixture and keeps no state of its own.
class KvRigidBodyTest : public SoftScene {
protected:
    // Ground in both worlds: an engine box collider the soft-body world inherits.
    static void BothGrounds() {
        Platform::GameObject& ground = Platform::GameObject::Create("Ground");
        ground.SetActive(false);
        // Centred at y = -0.5 and 1 m thick, so its top lies at y = 0 and a 1 m crate placed at y
        // = 0.5 starts just touching it.
        ground.transform().localPosition = {0.0f, -0.5f, 0.0f};
        ground.AddComponent<Platform::BoxCollider>().setSize({40.0f, 1.0f, 40.0f});
        ground.AddComponent<KvStaticBody>().collision = KvStaticBody::CollisionType::Inherit;
        ground.SetActive(true);
    }

    // A 1 m crate of 10 kg with a box collider, coupled in `_mode`.
    static KvRigidBody& Crate(Vec3 _position, KvRigidBody::InteractionType _mode, bool _gravity = true) {
        Platform::GameObject& object = Platform::GameObject::Create("Crate");
        // Inactive until the last line, so that the creation triggered by activation finds the
        // collider, the mass and the mode already in place.
        object.SetActive(false);
        object.transform().localPosition = _position;
        object.AddComponent<Platform::BoxCollider>();
        auto& body = object.AddComponent<Platform::RigidBody>();
        body.setMass(10.0f);
        body.useGravity = _gravity;
        // Light and Heavy leave the engine body dynamic, so the engine can still move it by
        // forces; only this mode pins it.
        if (_mode == KvRigidBody::InteractionType::Kinematic) body.setIsKinematic(true);
        KvRigidBody& crate = object.AddComponent<KvRigidBody>();
        crate.collision = KvRigidBody::CollisionType::Inherit;
        crate.interaction = _mode;
        object.SetActive(true);
        return crate;
    }

    // The lookup is dereferenced unchecked, so the crate must carry an engine body, as one from
    // Crate() does.
    static Platform::RigidBody& Engine(KvRigidBody& _crate) {
        return *_crate.gameObject().GetComponent<Platform::RigidBody>();
    }
};

} // namespace

TEST_F(KvRigidBodyTest, ALightCrateAndASoftBoxPushEachOther) {
    StepSettings();
    BothGrounds();
    KvRigidBody& crate = Crate({0.0f, 0.5f, 0.0f}, KvRigidBody::InteractionType::Light);
    KvSoftBody& box = MakeSoftBox("SoftBox", {-2.0f, 0.55f, 0.0f});
    EXPECT_EQ(KvNative::RigidGetType(crate.rigidID()), 2);
    // Lets the soft box settle from its 5 cm drop before the push, so that it slides into the
    // crate and does not fall onto it.
    Steps(10);
    box.AddRigidVelocity({6.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, box.transform().position());
    Steps(40);
    EXPECT_GT(crate.transform().position().x, 0.2f);
    EXPECT_LT(box.linearVelocity().x, 4.0f);
    // Two 1 m boxes in contact have their centres 1 m apart; 0.9 leaves 0.1 m for squash but fails
    // if the soft box sinks into the crate or passes through.
    EXPECT_LT(box.transform().position().x, crate.transform().position().x - 0.9f);
}

// Disabled, a known fault: with the world stepped asynchronously a Light body
// takes back, after the engine's step, the pose the advance still in flight was
// handed, and hands that same pose on; it never falls. Enable once the coupling
// allows for the advance that is one step behind.
TEST_F(KvRigidBodyTest, DISABLED_ALightCrateFallsUnderTheAsynchronousWorld) {
    StepSettings(true);
    BothGrounds();
    KvRigidBody& crate = Crate({0.0f, 3.0f, 0.0f}, KvRigidBody::InteractionType::Light);
    Steps(50);
    EXPECT_LT(crate.transform().position().y, 0.7f);
}

// Gravity is off for the crate and there is no ground, so the soft box landing from 0.1 m above is
// the only thing that can move it down.
TEST_F(KvRigidBodyTest, AHeavyCrateReceivesTheSoftBodysForce) {
    StepSettings();
    KvRigidBody& crate = Crate({0.0f, 0.5f, 0.0f}, KvRigidBody::InteractionType::Heavy, false);
    KvSoftBody& box = MakeSoftBox("SoftBox", {0.0f, 1.6f, 0.0f});
    Steps(30);
    // The soft box rides on the crate, which its weight pushes down.
    EXPECT_NEAR(LowestY(box), crate.transform().position().y + 0.5f, 0.1f);
    EXPECT_LT(Engine(crate).linearVelocity().y, -0.1f);
    EXPECT_LT(crate.transform().position().y, 0.45f);
}

TEST_F(KvRigidBodyTest, AKinematicCrateIsNotMoved) {
    StepSettings();
    KvRigidBody& crate = Crate({0.0f, 0.5f, 0.0f}, KvRigidBody::InteractionType::Kinematic, false);
    KvSoftBody& box = MakeSoftBox("SoftBox", {0.0f, 2.0f, 0.0f});
    Steps(60);
    EXPECT_NEAR(LowestY(box), 1.0f, 0.05f);
    // Exact comparison on purpose: the landing may not shift a kinematic crate by even a rounding
    // error.
    EXPECT_EQ(crate.transform().position().y, 0.5f);
    EXPECT_EQ(Engine(crate).linearVelocity().y, 0.0f);
}

TEST_F(KvRigidBodyTest, SleepIsMirroredBothWays) {
    StepSettings();
    BothGrounds();
    KvRigidBody& crate = Crate({0.0f, 0.5f, 0.0f}, KvRigidBody::InteractionType::Light);
    Platform::RigidBody& engine = Engine(crate);
    // Falling asleep takes an unknown number of steps, so it is polled in tens, up to 400, before
    // the check.
    for (int i = 0; i < 40 && !engine.IsSleeping(); ++i) Steps(10);
    ASSERT_TRUE(engine.IsSleeping());
    // One more step carries the engine's sleep over to the soft-body world.
    Steps(1);
    EXPECT_FALSE(KvNative::WorldObjectIsActive(crate.worldID(), crate.objectID()));
    engine.WakeUp();
    Steps(1);
    EXPECT_TRUE(KvNative::WorldObjectIsActive(crate.worldID(), crate.objectID()));
    // The soft-body world putting it to sleep sends the engine body to sleep.
    KvNative::WorldObjectSetActive(crate.worldID(), crate.objectID(), false);
    // Called directly, so that only the hand-over runs, with no world step in between that could
    // change the activity just set.
    crate.OnAfterStep();
    EXPECT_TRUE(engine.IsSleeping());
}

TEST_F(KvRigidBodyTest, AChangedInheritColliderIsReleasedAsItWasMade) {
    StepSettings();
    KvRigidBody& crate = Crate({0.0f, 0.5f, 0.0f}, KvRigidBody::InteractionType::Light, false);
    const int32_t box = crate.colliderID();
    ASSERT_TRUE(KvNative::ConvexExists(box));
    // The box collider goes and a convex mesh takes its place before the crate is taken down.
    Platform::Object::DestroyImmediate(crate.gameObject().GetComponent<Platform::BoxCollider>());
    auto& hull = crate.gameObject().AddComponent<Platform::MeshCollider>();
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    hull.SetSharedMesh(points, std::vector<int>{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2});
    hull.setConvex(true);
    // Detection looks at the colliders present now and reports the hull, while the crate still
    // holds the box made at its creation.
    EXPECT_EQ(crate.DetectCollisionType().kind, KvColliderShape::Kind::Convex);
    crate.setEnabled(false);
    // Release has to go by what was created. Going by the kind detected now would look for a
    // shared convex and leave this box behind.
    EXPECT_FALSE(KvNative::ConvexExists(box));
    EXPECT_TRUE(KvNative::sm_sharedConvexes.empty());
}

TEST_F(KvRigidBodyTest, InheritOnATerrainGivesARigidBodyNoGeometry) {
    StepSettings();
    Platform::GameObject& object = Platform::GameObject::Create("Ground");
    std::vector<float> heights(4, 0.0f);
    // Two samples a side need the four heights above. A static body turns such a collider into a
    // terrain shape; a rigid body must end with no collider and an empty shape.
    object.AddComponent<Platform::TerrainCollider>().setTerrainData(
        std::make_shared<Platform::TerrainData>(2, heights, Vec3{1.0f, 1.0f, 1.0f}));
    object.AddComponent<Platform::RigidBody>().setIsKinematic(true);
    object.SetActive(false);
    KvRigidBody& rigid = object.AddComponent<KvRigidBody>();
    rigid.collision = KvRigidBody::CollisionType::Inherit;
    object.SetActive(true);
    EXPECT_EQ(rigid.colliderID(), -1);
    EXPECT_EQ(KvNative::ShapeGetType(rigid.shapeID()), KvNative::ShapeType::NONE);
}

TEST_F(KvRigidBodyTest, AngularVelocityTakesTheShortWayRound) {
    const Platform::Quat turn = Platform::Quat::AngleAxis(0.5729578f, {0.0f, 1.0f, 0.0f}); // 0.01 rad
    const Platform::Quat flipped{-turn.x, -turn.y, -turn.z, -turn.w};
    for (const Platform::Quat& q : {turn, flipped}) {
        const Vec3 w = KvRigidBody::AngularVelocity(q, Platform::Quat::Identity(), 0.02f);
        EXPECT_NEAR(w.y, 0.5f, 1e-3f);
        EXPECT_NEAR(w.x, 0.0f, 1e-6f);
    }
    // Equal poses leave no axis to normalise; the result must be exactly zero and not NaN.
    EXPECT_EQ(KvRigidBody::AngularVelocity(turn, turn, 0.02f).y, 0.0f);
}

TEST_F(KvRigidBodyTest, WithoutAnEngineBodyTheCreationFailsCleanly) {
    StepSettings();
    Platform::GameObject& object = Platform::GameObject::Create("Lonely");
    object.SetActive(false);
    KvRigidBody& rigid = object.AddComponent<KvRigidBody>();
    // With no engine body to ask, the mass reads as infinite, even before activation.
    EXPECT_TRUE(std::isinf(rigid.mass()));
    // Installed before activation, because the creation that logs the failure runs inside
    // SetActive.
    Platform::LogCapture log;
    object.SetActive(true);
    EXPECT_FALSE(rigid.isValid());
    EXPECT_EQ(rigid.rigidID(), -1);
    ASSERT_FALSE(log.lines().empty());
}
