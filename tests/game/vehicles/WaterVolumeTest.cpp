#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VehicleRig.h"
#include "game/vehicles/IWaterReceiver.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/WaterVolume.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"

using namespace VehicleTest;
using Bentfold::Vehicles::IWaterReceiver;
using Bentfold::Vehicles::WaterVolume;

namespace {

class CountingReceiver final : public Platform::Component, public IWaterReceiver {
public:
    void OnWaterEnter() override { ++enters; }
    void OnWaterExit() override { ++exits; }
    int enters = 0;
    int exits = 0;
};

// A pool of water: a static trigger box of _size with its top face at y = _top.
class WaterVolumeTest : public VehicleRig {
protected:
    static WaterVolume& Pool(Platform::Vec3 _size, float _top = 0.0f, float _drag = 0.0f) {
        Platform::GameObject& object = Platform::GameObject::Create("Water");
        object.transform().localPosition = {0.0f, _top - _size.y / 2.0f, 0.0f};
        auto& trigger = object.AddComponent<Platform::BoxCollider>();
        trigger.setSize(_size);
        trigger.setIsTrigger(true);
        WaterVolume& water = object.AddComponent<WaterVolume>();
        water.Setup(_drag);
        return water;
    }

    // The fixture soft box (16 kg, light) moved by a kinematic rigid body, with
    // one 1 m box collider at each of _centers and a counting receiver.
    struct Probe {
        KvSoftBody* body = nullptr;
        CountingReceiver* receiver = nullptr;
        std::vector<Platform::BoxCollider*> colliders;
    };
    static Probe MakeProbe(Platform::Vec3 _position, std::vector<Platform::Vec3> _centers, float _massScale = 1.0f) {
        Probe probe;
        probe.body = &MakeSoftBody("Probe", _position, [&](KvSoftBody& _body) {
            Scale(_body, _massScale);
            Platform::GameObject& object = _body.gameObject();
            object.AddComponent<Platform::RigidBody>().setIsKinematic(true);
            for (Platform::Vec3 center : _centers) {
                auto& collider = object.AddComponent<Platform::BoxCollider>();
                collider.setCenter(center);
                probe.colliders.push_back(&collider);
            }
            probe.receiver = &object.AddComponent<CountingReceiver>();
        });
        return probe;
    }

    // The fixture box again with another mass scale, before the body is enabled.
    static void Scale(KvSoftBody& _body, float _massScale) {
        _body.Setup(BoxTruss(), {nullptr}, true, 0.01f, true, false, 0.0f, 1.0f, false, _massScale, true, 0.2f, 2.0f);
    }

    static Platform::Vec3 Velocity(const KvSoftBody& _body) { return _body.linearVelocity(); }
};

TEST_F(WaterVolumeTest, ABodyWithTwoCollidersInsideIsLiftedOncePerStep) {
    Weightless();
    Pool({40.0f, 200.0f, 40.0f}, 100.0f);
    Probe probe = MakeProbe({0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.2f}});
    Steps(5);
    ASSERT_EQ(probe.receiver->enters, 1);
    const float before = Velocity(*probe.body).y;
    Steps(10);
    // 16 kg is light: the root gets 16 x 0.12 x 2 upward each step, 0.24 m/s.
    EXPECT_NEAR(Velocity(*probe.body).y - before, 10 * 0.24f, 0.05f);
    EXPECT_EQ(probe.receiver->enters, 1);
    EXPECT_EQ(probe.receiver->exits, 0);
}

// The splash and lift of the root and of a body under it, light or heavy by
// mass times mass scale (the fixture boxes weigh 16 kg).
struct FactorCase {
    float rootScale, childScale;
    float rootSplash, childSplash; // share of the velocity taken away
    float rootLift, childLift;     // m/s per step
};

class WaterFactors : public WaterVolumeTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(WaterFactors, SplashAndLiftFollowTheTables) {
    const FactorCase c = GetParam();
    Weightless();
    Pool({6.0f, 400.0f, 40.0f}, 200.0f);
    Probe probe = MakeProbe({-5.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}}, c.rootScale);
    KvSoftBody& child = MakeSoftBody(
        "Part", {0.0f, 0.0f, 3.0f}, [&](KvSoftBody& _b) { Scale(_b, c.childScale); }, &probe.body->gameObject());
    Steps(1);
    const Platform::Vec3 push{4.0f, 0.0f, 0.0f};
    probe.body->AddRigidVelocity(push, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    child.AddRigidVelocity(push, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    int steps = 0;
    while (probe.receiver->enters == 0 && steps++ < 100) Steps(1);
    ASSERT_EQ(probe.receiver->enters, 1);
    Steps(3);
    EXPECT_NEAR(Velocity(*probe.body).x, push.x * (1.0f - c.rootSplash), 0.03f);
    EXPECT_NEAR(Velocity(child).x, push.x * (1.0f - c.childSplash), 0.03f);
    const float rootBefore = Velocity(*probe.body).y, childBefore = Velocity(child).y;
    Steps(10);
    EXPECT_NEAR((Velocity(*probe.body).y - rootBefore) / 10.0f, c.rootLift, 0.003f);
    EXPECT_NEAR((Velocity(child).y - childBefore) / 10.0f, c.childLift, 0.003f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, WaterFactors,
                         ::testing::Values(FactorCase{1.0f, 1.0f, 0.12f * 6, 0.10f * 4, 0.12f * 2, 0.18f},
                                           FactorCase{100.0f, 100.0f, 0.10f * 6, 0.08f * 4, 0.10f * 2, 0.15f},
                                           // 16 x 56.25 is 900 exactly: heavy; just below it light.
                                           FactorCase{56.25f, 56.24f, 0.10f * 6, 0.10f * 4, 0.10f * 2, 0.18f}));

TEST_F(WaterVolumeTest, ABodyThatEntersWithTwoCollidersSplashesOnceAndLeavesWithItsLastCollider) {
    Weightless();
    // Deep enough for the lift of the six seconds inside.
    Pool({6.0f, 1000.0f, 40.0f}, 500.0f);
    // The leading collider 3 m ahead of the body enters and leaves first.
    Probe probe = MakeProbe({-8.0f, 0.0f, 0.0f}, {{3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    Steps(1);
    probe.body->AddRigidVelocity({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    float x = -100.0f;
    int steps = 0;
    while (probe.receiver->enters == 0 && steps++ < 200) Steps(1);
    ASSERT_EQ(probe.receiver->enters, 1);
    Steps(3);
    // The root's splash: -v x 16 x 0.12 x 6, so 5 m/s becomes 5 x 0.28.
    const float afterSplash = Velocity(*probe.body).x;
    EXPECT_NEAR(afterSplash, 5.0f * 0.28f, 0.05f);
    // The second collider goes in without a second splash.
    while (probe.body->transform().position().x < -2.0f && steps++ < 400) Steps(1);
    EXPECT_NEAR(Velocity(*probe.body).x, afterSplash, 0.05f);
    EXPECT_EQ(probe.receiver->enters, 1);
    // The leading collider is out; the body is still in.
    while ((x = probe.body->transform().position().x) < 1.5f && steps++ < 1000) Steps(1);
    ASSERT_GE(x, 1.5f);
    EXPECT_EQ(probe.receiver->exits, 0);
    while (probe.body->transform().position().x < 4.0f && steps++ < 1500) Steps(1);
    EXPECT_EQ(probe.receiver->exits, 1);
    EXPECT_EQ(probe.receiver->enters, 1);
}

TEST_F(WaterVolumeTest, ACarDroppedInSplashesFloatsFloodsAndLeavesWithItsLastCollider) {
    StepSettings(false);
    Pool({20.0f, 10.0f, 20.0f}, 0.0f, 1.0f);
    std::vector<Platform::BoxCollider*> colliders;
    Car car = MakeCar(
        [&](VehicleController& _c) {
            for (Platform::Vec3 center : {Platform::Vec3{0.0f, 0.0f, 0.3f}, Platform::Vec3{0.0f, 0.0f, -0.3f}}) {
                auto& collider = _c.gameObject().AddComponent<Platform::BoxCollider>();
                collider.setCenter(center);
                colliders.push_back(&collider);
            }
        },
        {}, {0.0f, 3.0f, 0.0f});
    auto& receiver = car.frame->gameObject().AddComponent<CountingReceiver>();
    Listen(car);
    int steps = 0;
    while (!car.controller->inWater() && steps++ < 200) Steps(1);
    ASSERT_TRUE(car.controller->inWater());
    const float entrySpeed = -Velocity(*car.frame).y;
    Steps(1);
    // 16 kg x 1000 is heavy: the root loses 0.10 x 6 of its velocity at once.
    EXPECT_LT(-Velocity(*car.frame).y, entrySpeed * 0.6f);

    // It sinks a little, then the lift brings it back up.
    float lowest = 1e9f;
    for (int i = 0; i < 245; ++i) {
        Steps(1);
        lowest = std::min(lowest, car.frame->transform().position().y);
    }
    EXPECT_FALSE(car.controller->engineBroken());
    EXPECT_GT(lowest, -5.0f);
    Steps(10);
    EXPECT_TRUE(car.controller->engineBroken());
    const std::vector<EngineEvent> broken = {EngineEvent::Broken};
    EXPECT_EQ(car.events, broken);
    Steps(250);
    const float later = car.frame->transform().position().y;
    EXPECT_GT(later, lowest + 0.5f);
    EXPECT_GT(later, -3.0f);
    EXPECT_EQ(receiver.enters, 1);

    // One collider out (leaving the world ends its overlap at once): still in the water.
    colliders[0]->setEnabled(false);
    EXPECT_TRUE(car.controller->inWater());
    EXPECT_EQ(receiver.exits, 0);
    colliders[1]->setEnabled(false);
    EXPECT_FALSE(car.controller->inWater());
    EXPECT_EQ(receiver.exits, 1);
}

TEST_F(WaterVolumeTest, ARigidCrateFloatsWithoutGravityAndGetsItBackWhenItLeaves) {
    StepSettings(false);
    Pool({20.0f, 10.0f, 20.0f});
    Platform::GameObject& object = Platform::GameObject::Create("Crate");
    object.transform().localPosition = {0.0f, 3.0f, 0.0f};
    object.AddComponent<Platform::BoxCollider>();
    auto& second = object.AddComponent<Platform::BoxCollider>();
    second.setCenter({0.0f, 0.2f, 0.0f});
    auto& crate = object.AddComponent<Platform::RigidBody>();
    crate.setMass(50.0f);
    Steps(100);
    EXPECT_FALSE(crate.useGravity);
    EXPECT_FLOAT_EQ(crate.linearDamping, 0.99f);
    EXPECT_FLOAT_EQ(crate.angularDamping, 0.8f);
    // One of its colliders out: still floating.
    second.setEnabled(false);
    EXPECT_FALSE(crate.useGravity);
    second.setEnabled(true);
    Steps(400);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 250; ++i) {
        Steps(1);
        lowest = std::min(lowest, crate.position().y);
        highest = std::max(highest, crate.position().y);
    }
    // It bobs at the surface: lifted inside, falling back once out.
    EXPECT_GT(lowest, -2.0f);
    EXPECT_LT(highest, 2.0f);

    crate.setPosition({0.0f, 50.0f, 0.0f});
    Steps(2);
    EXPECT_TRUE(crate.useGravity);
    EXPECT_FLOAT_EQ(crate.linearDamping, 0.0f);
    EXPECT_FLOAT_EQ(crate.angularDamping, 0.05f);
}

TEST_F(WaterVolumeTest, TheWaterGoingInactiveLetsEverythingInsideOut) {
    Weightless();
    WaterVolume& water = Pool({40.0f, 200.0f, 40.0f}, 100.0f);
    Probe probe = MakeProbe({0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}});
    Steps(3);
    ASSERT_EQ(probe.receiver->enters, 1);
    water.gameObject().SetActive(false);
    EXPECT_EQ(probe.receiver->exits, 1);
    water.gameObject().SetActive(true);
    Steps(3);
    EXPECT_EQ(probe.receiver->enters, 2);
}

TEST_F(WaterVolumeTest, SceneFilesNameTheWaterVolumeAndTheSwingProp) {
    Bentfold::Vehicles::VehicleComponentTypes::Register();
    EXPECT_TRUE(Platform::ComponentRegistry::Has("PropSwing"));
    auto tree = Platform::ObjectTree::ParseScene(
        R"({"roots": [{"name": "Water", "components": [{"type": "BoxCollider", "isTrigger": true},
                                                       {"type": "WaterVolume", "m_drag": 2.5}]}]})",
        "scenes/Water.json");
    ASSERT_TRUE(tree);
    tree->Build(Platform::Scenes::activeScene());
    Platform::GameObject* water = nullptr;
    for (Platform::GameObject* root : Platform::Scenes::activeScene().rootObjects())
        if (root->name == "Water") water = root;
    ASSERT_TRUE(water);
    ASSERT_TRUE(water->GetComponent<WaterVolume>());
    EXPECT_EQ(water->GetComponent<WaterVolume>()->drag(), 2.5f);
}

} // namespace
