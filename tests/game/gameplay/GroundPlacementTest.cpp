#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/gameplay/factory/GroundPlacement.h"
#include "platform/base/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

using namespace Bentfold::Gameplay;
using Platform::Vec3;

namespace {

class GroundPlacementTest : public ::testing::Test {
protected:
    Platform::HeadlessRunner runner{0.02};

    static Platform::BoxCollider& Box(const std::string& _name, Vec3 _position, Vec3 _size,
                                      Platform::Quat _rotation = Platform::Quat::Identity()) {
        Platform::GameObject& object = Platform::GameObject::Create(_name);
        object.transform().localPosition = _position;
        object.transform().localRotation = _rotation;
        Platform::BoxCollider& box = object.AddComponent<Platform::BoxCollider>();
        box.setSize(_size);
        return box;
    }

    // A car whose body is a 4 x 1 x 2 m box around its origin, 0.5 m above its lowest point,
    // and a wheel child hanging 0.3 m lower that a tuning choice may switch off.
    static Platform::GameObject& Car(Vec3 _position, bool _lowWheel = false) {
        Platform::GameObject& car = Platform::GameObject::Create("Car");
        car.transform().localPosition = _position;
        Platform::GameObject& body = Platform::GameObject::Create("Body");
        body.SetParent(&car, false);
        body.transform().localScale = {4.0f, 1.0f, 2.0f};
        body.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube(1.0f));
        Platform::GameObject& wheel = Platform::GameObject::Create("OffroadWheel");
        wheel.SetParent(&car, false);
        wheel.transform().localPosition = {0.0f, -0.8f, 0.0f};
        wheel.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube(0.2f));
        wheel.SetActive(_lowWheel);
        return car;
    }

    static float Lowest(Platform::GameObject& _car) { return _car.transform().position().y - 0.5f; }
};

} // namespace

TEST_F(GroundPlacementTest, TheLowestPointEndsUpJustAboveTheGround) {
    Box("Floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    runner.RunFrame();
    for (float start : {-0.5f, 3.0f, 0.12f}) { // buried, floating, already in place
        SCOPED_TRACE(start);
        Platform::GameObject& car = Car({0.0f, start + 0.5f, 0.0f}); // lowest point at start
        GroundPlacement::PlaceOnGround(car);
        EXPECT_NEAR(Lowest(car), 0.12f, 1e-4f);
        Platform::Object::DestroyImmediate(&car);
    }
}

TEST_F(GroundPlacementTest, TheHighestProbeWinsAndRigidBodiesAndTriggersAreNoGround) {
    Box("Floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    // A ramp rising along +x under the car's front: its top at x = 2 is 0.6 m high.
    Box("Ramp", {2.0f, 0.0f, 0.0f}, {2.0f, 1.2f, 6.0f});
    // A crate under the middle probe of the second car, and a trigger over its corners.
    Platform::BoxCollider& crate = Box("Crate", {20.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    crate.gameObject().AddComponent<Platform::RigidBody>().setIsKinematic(true);
    Box("Zone", {20.0f, 1.0f, 0.0f}, {10.0f, 2.0f, 10.0f}).setIsTrigger(true);
    runner.RunFrame();

    Platform::GameObject& onRamp = Car({0.0f, 2.0f, 0.0f});
    GroundPlacement::PlaceOnGround(onRamp);
    EXPECT_NEAR(Lowest(onRamp), 0.6f + 0.12f, 1e-4f);

    Platform::GameObject& overCrate = Car({20.0f, 2.0f, 0.0f});
    GroundPlacement::PlaceOnGround(overCrate);
    EXPECT_NEAR(Lowest(overCrate), 0.12f, 1e-4f);
}

TEST_F(GroundPlacementTest, InactiveMeshesDoNotCountAndGroundOutOfReachLeavesTheCar) {
    Box("Floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    runner.RunFrame();
    Platform::GameObject& stock = Car({0.0f, 2.0f, 0.0f}, false);
    GroundPlacement::PlaceOnGround(stock);
    EXPECT_NEAR(Lowest(stock), 0.12f, 1e-4f);
    Platform::GameObject& lifted = Car({5.0f, 2.0f, 5.0f}, true); // the low wheel set counts
    GroundPlacement::PlaceOnGround(lifted);
    EXPECT_NEAR(Lowest(lifted) - 0.4f, 0.12f, 1e-4f);

    for (float y : {-4.5f, 8.5f}) { // ground more than 4 m above or 8 m below the origin
        SCOPED_TRACE(y);
        Platform::GameObject& car = Car({30.0f, y, 30.0f});
        GroundPlacement::PlaceOnGround(car);
        EXPECT_FLOAT_EQ(car.transform().position().y, y);
    }
    Platform::GameObject& empty = Platform::GameObject::Create("NoMesh");
    empty.transform().localPosition = {0.0f, 5.0f, 0.0f};
    GroundPlacement::PlaceOnGround(empty);
    EXPECT_FLOAT_EQ(empty.transform().position().y, 5.0f);
    EXPECT_TRUE(std::isnan(GroundPlacement::GroundAt({60.0f, 0.0f, 60.0f})));
}
