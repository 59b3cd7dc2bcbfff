#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "DrivingRig.h"
#include "game/gameplay/camera/CameraAnchors.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"

using Bentfold::Gameplay::CameraAnchors;
using Bentfold::Gameplay::CameraMode;
using Bentfold::Gameplay::PlayerDriver;
using Bentfold::Gameplay::VehicleCamera;
using Bentfold::Vehicles::VehicleController;
using Platform::Key;
using Platform::Vec3;

namespace {

constexpr Vec3 Up{0.0f, 1.0f, 0.0f};

class VehicleCameraTest : public GameplayTest::DrivingRig {
protected:
    VehicleCamera* camera = nullptr;
    Platform::Camera* lens = nullptr;

    void SetUp() override {
        DrivingRig::SetUp();
        Platform::GameObject& object = Platform::GameObject::Create("Camera");
        lens = &object.AddComponent<Platform::Camera>();
        camera = &object.AddComponent<VehicleCamera>();
    }

    void TearDown() override {
        CameraAnchors::Use(nullptr);
        Platform::Time::setTimeScale(1.0f);
        DrivingRig::TearDown();
    }

    // The first car without the camera anchors of its template, so that the camera
    // takes its own measures (the tests that need anchors give the car their own).
    VehicleController& Spawn(Vec3 _position, double _settle = 1.0) {
        VehicleController& car = DrivingRig::Spawn(_position, _settle);
        if (auto* anchors = car.gameObject().GetComponent<Bentfold::Vehicles::VehicleCameraAnchors>())
            Platform::Object::DestroyImmediate(anchors);
        return car;
    }

    Platform::Transform& view() const { return camera->transform(); }
    static Vec3 Focus(const VehicleController& _car, float _offset = 0.8f) {
        return _car.transform().position() + Up * _offset;
    }
    // Where the chase view puts the camera at _distance, before obstacles.
    Vec3 Chase(const VehicleController& _car, float _distance) const {
        const Platform::Quat rotation =
            Platform::Quat::Euler(camera->m_pitch + camera->orbitPitch(), camera->yaw() + camera->orbitYaw(), 0.0f);
        return Focus(_car, camera->focusOffset()) - rotation * Vec3{0.0f, 0.0f, 1.0f} * _distance +
               Up * (camera->carHeight() * camera->m_lift);
    }
    // The camera's way from the car's focus, flattened.
    Vec3 Behind(const VehicleController& _car) const {
        Vec3 offset = view().position() - Focus(_car, camera->focusOffset());
        offset.y = 0.0f;
        return Platform::Normalized(offset);
    }
    static Vec3 Flat(Vec3 _v) { return Platform::Normalized(Vec3{_v.x, 0.0f, _v.z}); }
    void ExpectNear(Vec3 _actual, Vec3 _expected, float _tolerance) const {
        EXPECT_NEAR(_actual.x, _expected.x, _tolerance);
        EXPECT_NEAR(_actual.y, _expected.y, _tolerance);
        EXPECT_NEAR(_actual.z, _expected.z, _tolerance);
    }
    void ExpectLooksAtFocus(const VehicleController& _car) const {
        const Vec3 toFocus = Platform::Normalized(Focus(_car, camera->focusOffset()) - view().position());
        EXPECT_GT(Platform::Dot(view().forward(), toFocus), 0.9999f);
    }
};

} // namespace

TEST_F(VehicleCameraTest, TheChaseViewSitsBehindTheCarAndFollowsWhereItDrives) {
    // Near the floor's left edge: the turn is to the right.
    VehicleController& car = Spawn({-22.0f, 0.02f, -200.0f});
    camera->SetTarget(&car);
    // No anchors, no renderers: 7 m, the default measures.
    EXPECT_FLOAT_EQ(camera->focusOffset(), 0.8f);
    EXPECT_FLOAT_EQ(camera->carHeight(), 1.5f);
    ExpectNear(view().position(), Chase(car, 7.0f), 1e-3f);
    EXPECT_LT(view().position().z, car.transform().position().z - 6.0f);
    ExpectLooksAtFocus(car);

    // Driven by the keyboard: ahead, a turn to the right, ahead again.
    auto& driver = Platform::GameObject::Create("Driver").AddComponent<PlayerDriver>();
    driver.vehicle = &car;
    input.KeyDown(Key::W);
    Seconds(2.0);
    input.KeyDown(Key::D);
    Seconds(0.8);
    input.KeyUp(Key::D);
    Seconds(2.4);
    const Vec3 before = Flat(car.frame()->linearVelocity());
    Seconds(0.1);
    const Vec3 travel = Flat(car.frame()->linearVelocity());
    ASSERT_GT(car.forwardSpeed(), 2.0f);
    EXPECT_GT(travel.x, 0.3f) << "the car has turned right";
    // Easing at 3/s towards a heading that still turns at w deg/s trails it by w / 3.
    const auto yaw = [](Vec3 _v) { return std::atan2(_v.x, _v.z) * Platform::Rad2Deg; };
    const float turning = Platform::DeltaAngle(yaw(before), yaw(travel)) / 0.1f;
    EXPECT_LT(std::fabs(Platform::DeltaAngle(camera->yaw(), yaw(travel))), 2.0f + std::fabs(turning) / 3.0f);
    EXPECT_LT(Platform::Dot(Behind(car), travel), -0.99f) << "the camera trails the direction of travel";
    // Smoothing at 12/s trails a car at velocity v by about v / 12, back along the travel (which
    // the chase view, raised above the car, meets at an angle).
    const Vec3 lag = car.frame()->linearVelocity() * (-1.0f / 12.0f);
    EXPECT_NEAR(Platform::Distance(view().position(), Focus(car)),
                Platform::Distance(Chase(car, 7.0f) + lag, Focus(car)), 0.15f);
    ExpectLooksAtFocus(car);
}

TEST_F(VehicleCameraTest, TheHeadingIsTheTravelUnlessTheCarGoesBackwards) {
    struct Case {
        const char* name;
        Vec3 velocity;
        float heading;
    };
    const Case cases[] = {
        {"sliding sideways", {10.0f, 0.0f, 0.0f}, 90.0f},
        {"reversing", {0.0f, 0.0f, -6.0f}, 0.0f},
        {"reversing at an angle", {-8.0f, 0.0f, -3.0f}, 0.0f},
        {"rolling back slowly while sliding", {3.0f, 0.0f, -0.5f}, 99.46f},
        {"too slow to have a direction", {1.0f, 0.0f, 1.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the air, so that nothing but gravity changes the velocity.
        VehicleController& car = Spawn({0.0f, 40.0f, 0.0f}, 0.01);
        Launch(car, c.velocity);
        camera->SetTarget(&car);
        Seconds(1.0);
        // Smoothing at 3/s covers 1 - e^-3 of the turn in a second.
        EXPECT_NEAR(Platform::DeltaAngle(0.0f, camera->yaw()), c.heading * (1.0f - std::exp(-3.0f)), 2.0f);
        Platform::Object::DestroyImmediate(&car.gameObject());
    }
}

TEST_F(VehicleCameraTest, TheOrbitIsHeldForADragsDelayThenEasesBackTheShortWayEvenWhilePaused) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    camera->SetTarget(&car);

    const struct {
        float dy;
        float pitch;
    } pitches[] = {{90.0f, -25.0f}, {-90.0f, 60.0f}, {10.0f, -10.0f}};
    for (const auto& p : pitches) {
        camera->SetTarget(&car);
        camera->Drag(0.0f, p.dy);
        EXPECT_FLOAT_EQ(camera->orbitPitch(), p.pitch) << p.dy;
    }

    camera->SetTarget(&car);
    Platform::Time::setTimeScale(0.0f);
    camera->Drag(90.0f, 0.0f);
    Seconds(1.7);
    EXPECT_FLOAT_EQ(camera->orbitYaw(), 90.0f);
    // Swung round to the car's left side.
    EXPECT_GT(Platform::Dot(Behind(car), Vec3{-1.0f, 0.0f, 0.0f}), 0.99f);
    Seconds(3.0);
    EXPECT_NEAR(camera->orbitYaw(), 0.0f, 0.5f);
    EXPECT_LT(Platform::Dot(Behind(car), Vec3{0.0f, 0.0f, 1.0f}), -0.99f) << "back behind the car";

    // 270 degrees is 90 the other way: the orbit goes on to 360 rather than back through 180.
    camera->Drag(270.0f, 0.0f);
    float last = camera->orbitYaw();
    Seconds(1.85);
    for (int i = 0; i < 30; ++i) {
        Seconds(0.1);
        EXPECT_GE(camera->orbitYaw(), last);
        last = camera->orbitYaw();
    }
    EXPECT_NEAR(camera->orbitYaw(), 360.0f, 0.5f);
}

TEST_F(VehicleCameraTest, AWallBetweenCarAndCameraPullsTheCameraInFrontOfItButTheCarsOwnCollidersDoNot) {
    // The test ground's wall spans x 16..24, z -0.5..0.5 and 2 m up; the car stands before it,
    // facing away, with colliders of its own: round its body, and a spoiler across the view.
    VehicleController& car = Spawn({20.0f, 0.02f, 4.0f});
    const auto part = [&](const char* _name, Vec3 _position, Vec3 _size) {
        Platform::GameObject& object = Platform::GameObject::Create(_name);
        object.SetParent(&car.gameObject(), false);
        object.transform().localPosition = _position;
        object.AddComponent<Platform::BoxCollider>().setSize(_size);
    };
    part("Hull", {0.0f, 0.7f, 0.0f}, {1.7f, 1.2f, 3.8f});
    part("Spoiler", {0.0f, 1.3f, -1.8f}, {1.6f, 0.4f, 0.3f});
    runner.RunFrame();

    camera->SetTarget(&car);
    const Vec3 focus = Focus(car);
    const Vec3 open = Chase(car, 7.0f);
    const Vec3 unit = Platform::Normalized(open - focus);
    // The sphere of 0.25 m touches the wall's face at z = 0.5; the camera stops 0.1 m short of that.
    const float expected = (focus.z - 0.5f - 0.25f) / -unit.z - 0.1f;
    ASSERT_LT(expected, Platform::Distance(open, focus) - 2.0f);
    EXPECT_NEAR(Platform::Distance(view().position(), focus), expected, 0.01f);
    ExpectNear(Platform::Normalized(view().position() - focus), unit, 1e-3f);
    Seconds(1.0);
    EXPECT_NEAR(Platform::Distance(view().position(), Focus(car)), expected, 0.05f);
    EXPECT_GT(view().position().z, 0.5f);

    // Only the obstacle layers count: without layer 0 the wall is no obstacle.
    camera->m_obstacles = ~1;
    camera->Snap();
    EXPECT_NEAR(Platform::Distance(view().position(), Focus(car)), Platform::Distance(Chase(car, 7.0f), Focus(car)),
                0.01f);
    camera->m_obstacles = Platform::Physics::AllLayers;

    // Something right behind the focus: never nearer than 0.8 m.
    Platform::GameObject& beam = Platform::GameObject::Create("Beam");
    beam.transform().localPosition = Focus(car) + Vec3{0.0f, 0.0f, -0.6f};
    beam.AddComponent<Platform::BoxCollider>().setSize({3.0f, 3.0f, 0.2f});
    runner.RunFrame();
    camera->Snap();
    EXPECT_NEAR(Platform::Distance(view().position(), Focus(car)), 0.8f, 1e-3f);
}

TEST_F(VehicleCameraTest, ZoomStaysWithinItsLimitsAndALongCarIsNeverTooClose) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    // A body 10 m long, 2 m wide and 1 m tall, 0.2 m above the ground.
    Platform::GameObject& body = Platform::GameObject::Create("Body");
    body.SetParent(&car.gameObject(), false);
    body.transform().localPosition = {0.0f, 0.7f, 0.0f};
    body.transform().localScale = {2.0f, 1.0f, 10.0f};
    body.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube(1.0f));
    body.AddComponent<Platform::MeshRenderer>();
    camera->SetTarget(&car);
    // Measured in the car's frame, which has settled a little nose down: 10 m of body turned by
    // a few tenths of a degree stand up to 4 cm taller.
    EXPECT_NEAR(camera->carHeight(), 1.0f, 0.04f);
    EXPECT_NEAR(camera->focusOffset(), 0.2f + 0.55f, 0.02f);
    EXPECT_NEAR(camera->halfLength(), 5.0f, 0.05f);
    EXPECT_NEAR(camera->fitDistance(), 10.0f * 0.9f + 0.8f + 1.0f, 0.05f);
    ExpectNear(view().position(), Chase(car, camera->fitDistance()), 1e-3f);

    const float tail = camera->halfLength() + 1.2f;
    const struct {
        float amount;
        float zoom;
        bool tail; // the fitting distance x zoom is nearer than half the length + 1.2
    } zooms[] = {
        {std::log(2.0f), 0.5f, true}, {-std::log(2.0f), 1.0f, false},
        {-0.2f, 1.2214f, false},      {-10.0f, 2.6f, false},
        {3.0f, 0.4f, true},           {10.0f, 0.4f, true},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.amount);
        camera->Zoom(z.amount);
        EXPECT_NEAR(camera->zoom(), z.zoom, 1e-3f);
        camera->Snap();
        ExpectNear(view().position(), Chase(car, z.tail ? tail : camera->fitDistance() * camera->zoom()), 1e-3f);
    }
}

TEST_F(VehicleCameraTest, TheCockpitViewSitsOnTheCockpitAnchorAndACarWithoutOneKeepsTheChaseView) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    camera->SetTarget(&car);
    camera->CycleMode();
    EXPECT_EQ(camera->mode, CameraMode::Chase);
    ExpectNear(view().position(), Chase(car, 7.0f), 1e-3f);

    Platform::GameObject& seat = Platform::GameObject::Create("Seat");
    seat.SetParent(&car.gameObject(), false);
    seat.transform().localPosition = {-0.35f, 1.1f, 0.1f};
    seat.transform().localRotation = Platform::Quat::Euler(5.0f, 0.0f, 0.0f);
    car.gameObject().AddComponent<Bentfold::Vehicles::VehicleCameraAnchors>().Setup(nullptr, 7.0f, &seat.transform());
    camera->SetTarget(&car);
    camera->CycleMode();
    EXPECT_EQ(camera->mode, CameraMode::Cockpit);
    ExpectNear(view().position(), seat.transform().position(), 1e-4f);
    EXPECT_GT(Platform::Dot(view().forward(), seat.transform().forward()), 0.99999f);

    // Looking round from the seat, and the cockpit's zoom narrows the view: 62 x 0.45.
    camera->Drag(30.0f, 0.0f);
    camera->Zoom(10.0f);
    Seconds(1.0);
    const Vec3 look = (seat.transform().rotation() * Platform::Quat::Euler(0.0f, 30.0f, 0.0f)) * Vec3{0, 0, 1};
    EXPECT_GT(Platform::Dot(view().forward(), look), 0.9999f);
    EXPECT_NEAR(lens->fieldOfView, 62.0f * 0.45f, 0.2f);
    ExpectNear(view().position(), seat.transform().position(), 1e-3f);

    camera->CycleMode();
    EXPECT_EQ(camera->mode, CameraMode::Chase);
    EXPECT_FLOAT_EQ(camera->orbitYaw(), 0.0f);
    EXPECT_LT(Platform::Dot(Behind(car), Vec3{0.0f, 0.0f, 1.0f}), -0.99f);
}

TEST_F(VehicleCameraTest, AnchorsFoundForTheCarSetThePivotAndTheChaseDistance) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    Platform::GameObject& pivot = Platform::GameObject::Create("Pivot");
    pivot.SetParent(&car.gameObject(), false);
    pivot.transform().localPosition = {0.0f, 1.0f, 0.5f};
    CameraAnchors::Use([&](VehicleController& _car) -> std::optional<CameraAnchors> {
        if (&_car != &car) return std::nullopt;
        CameraAnchors anchors;
        anchors.chasePivot = &pivot.transform();
        anchors.chaseDistance = 10.0f;
        return anchors;
    });
    camera->SetTarget(&car);
    const Vec3 focus = pivot.transform().position() + Up * 0.8f;
    const Platform::Quat rotation = Platform::Quat::Euler(11.0f, camera->yaw(), 0.0f);
    ExpectNear(view().position(), focus - rotation * Vec3{0.0f, 0.0f, 12.0f} + Up * (1.5f * 0.35f), 1e-3f);
    camera->CycleMode();
    EXPECT_EQ(camera->mode, CameraMode::Chase) << "no cockpit anchor";
}

TEST_F(VehicleCameraTest, TheFieldOfViewWidensWithSpeedFromTheSettingsFov) {
    struct Case {
        const char* name;
        std::optional<float> settingsFov;
        float kmh;
        float fov;
    };
    const Case cases[] = {
        {"standing, no settings", {}, 0.0f, 62.0f},
        {"80 km/h", {}, 80.0f, 69.0f},
        {"200 km/h", {}, 200.0f, 76.0f},
        {"settings 50 at 80 km/h", 50.0f, 80.0f, 57.0f},
        {"settings 90 is held at 70", 90.0f, 0.0f, 70.0f},
        {"settings 30 is held at 45", 30.0f, 0.0f, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.settingsFov) {
            Settings().fov = *c.settingsFov;
        } else {
            Bentfold::GameServices::Clear();
        }
        VehicleController& car = Spawn({0.0f, 40.0f, 0.0f}, 0.01);
        Launch(car, {0.0f, 0.0f, c.kmh / 3.6f});
        camera->SetTarget(&car);
        Seconds(1.0);
        EXPECT_NEAR(car.speedKmh(), c.kmh, 0.5f);
        EXPECT_NEAR(lens->fieldOfView, c.fov, 0.3f);
        Platform::Object::DestroyImmediate(&car.gameObject());
    }
}

TEST_F(VehicleCameraTest, TheFreeCameraFliesByKeysStickMouseAndGesturesAndSnapsBackWhenSwitchedOff) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    camera->SetTarget(&car);
    const Platform::Quat chase = view().rotation();
    camera->freeMove = {1.0f, 1.0f};
    camera->SetFreeMode(true);
    EXPECT_TRUE(camera->freeMode);
    EXPECT_EQ(camera->freeMove.x, 0.0f);
    runner.RunFrame();
    // It keeps the chase view's angles.
    EXPECT_GT(Platform::Dot(view().forward(), chase * Vec3{0, 0, 1}), 0.99999f);

    const auto fly = [&](double _seconds) {
        const Vec3 from = view().position();
        Seconds(_seconds);
        return view().position() - from;
    };
    const Vec3 ahead = view().forward(), right = view().right();
    input.KeyDown(Key::W);
    ExpectNear(fly(1.0), ahead * 14.0f, 0.02f);
    input.KeyDown(Key::LeftShift);
    ExpectNear(fly(0.5), ahead * 20.0f, 0.02f);
    input.KeyDown(Key::S);
    ExpectNear(fly(0.5), ahead * -20.0f, 0.02f); // S wins
    input.KeyUp(Key::W);
    input.KeyUp(Key::S);
    input.KeyUp(Key::LeftShift);
    runner.RunFrame();
    input.KeyDown(Key::A);
    input.KeyDown(Key::D);
    ExpectNear(fly(1.0), right * -14.0f, 0.02f); // A wins
    input.KeyUp(Key::A);
    input.KeyUp(Key::D);
    input.KeyDown(Key::Q);
    input.KeyDown(Key::E);
    runner.RunFrame();
    ExpectNear(fly(1.0), Up * -14.0f, 0.02f); // Q wins
    input.KeyUp(Key::Q);
    input.KeyUp(Key::E);
    runner.RunFrame();

    // The HUD's stick and lift.
    camera->freeMove = {0.0f, -0.5f};
    camera->freeLift = 1.0f;
    ExpectNear(fly(1.0), ahead * -7.0f + Up * 14.0f, 0.02f);
    camera->freeMove = {0.0f, 0.0f};
    camera->freeLift = 0.0f;

    // The right mouse button held turns the view by 0.15 degrees a pixel.
    const float yaw = Platform::EulerAngles(view().rotation()).y;
    input.MouseButtonDown(Platform::MouseButton::Right);
    input.MouseMotion({100.0f, 0.0f}, {100.0f, 0.0f});
    runner.RunFrame();
    input.MouseButtonUp(Platform::MouseButton::Right);
    runner.RunFrame();
    EXPECT_NEAR(Platform::DeltaAngle(yaw, Platform::EulerAngles(view().rotation()).y), 15.0f, 0.01f);
    // A drag turns it too, its pitch held at 85.
    camera->Drag(-15.0f, -200.0f);
    runner.RunFrame();
    EXPECT_NEAR(Platform::DeltaAngle(yaw, Platform::EulerAngles(view().rotation()).y), 0.0f, 0.01f);
    EXPECT_NEAR(Platform::EulerAngles(view().rotation()).x, 85.0f, 0.01f);
    EXPECT_FLOAT_EQ(camera->orbitYaw(), 0.0f) << "the orbit is the chase view's";
    // A pinch flies 10 m a unit along the view.
    const Vec3 before = view().position();
    camera->Zoom(0.5f);
    ExpectNear(view().position() - before, view().forward() * 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);
    EXPECT_NEAR(lens->fieldOfView, 62.0f, 0.01f);

    // The car is left where it is; switched off, the camera is back behind it.
    EXPECT_GT(Platform::Distance(view().position(), Focus(car)), 10.0f);
    camera->SetFreeMode(false);
    ExpectNear(view().position(), Chase(car, 7.0f), 1e-3f);
}

TEST_F(VehicleCameraTest, ACameraWhoseCarIsGoneStaysWhereItIs) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    camera->SetTarget(&car);
    const Vec3 where = view().position();
    Platform::Object::DestroyImmediate(&car.gameObject());
    Seconds(0.5);
    EXPECT_EQ(camera->target(), nullptr);
    ExpectNear(view().position(), where, 0.0f);
    camera->Snap();
    camera->CycleMode();
    camera->SetTarget(nullptr);
    ExpectNear(view().position(), where, 0.0f);
}

TEST_F(VehicleCameraTest, SceneFilesNameTheCameraAndTheDriverAndSetTheCamerasSettings) {
    const auto rig = Platform::ObjectTree::ParseTemplate(
        R"({"name": "Rig", "components": [
              {"type": "VehicleCamera", "m_pitch": 20, "m_focusHeight": 0.5, "m_lift": 0.3,
               "m_followSharpness": 4, "m_returnDelay": 2.5, "m_minDistance": 6, "m_baseFov": 55,
               "m_speedFov": 10, "m_obstacles": 6},
              {"type": "PlayerDriver"}]})",
        "templates/Rig.json");
    ASSERT_TRUE(rig);
    Platform::GameObject& object = rig->Instantiate({}, Platform::Quat::Identity());
    const auto* read = object.GetComponent<VehicleCamera>();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(object.GetComponent<PlayerDriver>(), nullptr);
    const float expected[] = {20, 0.5f, 0.3f, 4, 2.5f, 6, 55, 10};
    const float actual[] = {read->m_pitch,       read->m_focusHeight, read->m_lift,    read->m_followSharpness,
                            read->m_returnDelay, read->m_minDistance, read->m_baseFov, read->m_speedFov};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
    EXPECT_EQ(read->m_obstacles, 6);
    EXPECT_FLOAT_EQ(read->baseFov(), 55.0f);
}
