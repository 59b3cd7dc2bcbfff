/*
 * Runs the same three tests on each car of the line-up: a steered lap followed by a crash, a
 * sprint with a stop, and a check of the parts its template brings. The fixture joins a headless
 * runner with the shared scene, which spawns the car named by the test parameter. Tests write to
 * the car's input, run some frames and read the result, so a new entry in the list is covered
 * without new code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LineUpScene.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"

// Every car of the shipped line-up, from its template on the test ground scene.
namespace VehicleTest {

using Bentfold::Vehicles::VehicleController;

// Every node of the frame and of the wheels is where a number can say.
bool Finite(const VehicleController& _car) {
    // The wheels are separate bodies from the frame, so they are gathered with it into one list to
    // check.
    std::vector<const KvSoftBody*> bodies{_car.frame()};
    for (const auto& wheel : _car.wheels()) bodies.push_back(wheel->attachedBody());
    for (const KvSoftBody* body : bodies) {
        // A missing body counts as a failure too, so a car that has lost one doesn't pass for
        // sound.
        if (!body) return false;
        const auto nodes = body->nodePosition();
        for (int32_t i = 0; i < nodes.Count(); ++i)
            if (!std::isfinite(nodes[i].x) || !std::isfinite(nodes[i].y) || !std::isfinite(nodes[i].z)) return false;
    }
    // Speed and engine revs are checked apart, since they can go bad while the node positions are
    // still finite.
    return std::isfinite(_car.speedKmh()) && std::isfinite(_car.engineRpm());
}

class LineUpDrive : public testing::TestWithParam<const char*> {
protected:
    // Quit runs in the destructor's body, so the frame loop ends before the members go. These are
    // then destroyed in reverse order, the scene with its parsed templates before the runner.
    ~LineUpDrive() override { Platform::FrameLoop::Quit(); }
    void Seconds(double _seconds) { runner.RunFrames(static_cast<int>(std::lround(_seconds / LineUpScene::Step))); }

    Platform::HeadlessRunner runner{LineUpScene::Step};
    LineUpScene scene;
};

// Round a 20 m by 35 m rectangle of the test ground, steered at the next
// corner at town pace, then launched at the wall at 50 km/h.
TEST_P(LineUpDrive, SpawnsDrivesALapAndCrashesWithoutNaN) {
    VehicleController* car = scene.Spawn(GetParam(), {-10.0f, 0.05f, -258.0f});
    ASSERT_NE(car, nullptr);
    Seconds(1.0);
    ASSERT_EQ(car->wheels().size(), 4u) << "one wheel set active";
    ASSERT_TRUE(car->hasSteering());
    EXPECT_NEAR(car->transform().position().y, 0.0f, 0.15f) << "the car stands on its wheels";
    car->controlled = true;
    // The last point lies on the first leg again, so reaching it closes the lap.
    const Platform::Vec3 corners[] = {{-10.0f, 0.0f, -215.0f},
                                      {10.0f, 0.0f, -215.0f},
                                      {10.0f, 0.0f, -250.0f},
                                      {-10.0f, 0.0f, -250.0f},
                                      {-10.0f, 0.0f, -230.0f}};
    std::size_t next = 0;
    float top = 0.0f;
    const float start = Platform::Time::time();
    while (next < std::size(corners) && Platform::Time::time() - start < 90.0f) {
        const Platform::Vec3 p = car->transform().position(), f = car->transform().forward();
        const Platform::Vec3 to = corners[next] - p;
        // Within 5 m a corner counts as reached. The loop goes on without running a frame, so the
        // car is steered at the next corner from the same position.
        if (std::hypot(to.x, to.z) < 5.0f) {
            ++next;
            continue;
        }
        const float bearing = std::atan2(to.x, to.z) - std::atan2(f.x, f.z);
        // Brings the difference into -pi to pi so that the car takes the shorter way round: a
        // bearing of 6.0 becomes -0.28 rad.
        const float turn = std::remainder(bearing, 6.2831853f);
        // Reaches full lock at 0.5 rad off course and eases off as the car lines up.
        car->input.steer = std::clamp(turn * 2.0f, -1.0f, 1.0f);
        // Slows to 15 km/h while the corner is more than 0.4 rad to the side, otherwise aims for
        // 30.
        const float pace = std::abs(turn) > 0.4f ? 15.0f : 30.0f;
        // At 28 km/h against 30 this gives 0.3 throttle; at 34 it would be -0.6 and is held to
        // -0.5, so the car brakes gently.
        car->input.throttle = std::clamp((pace - car->speedKmh()) * 0.15f, -0.5f, 1.0f);
        Seconds(0.05);
        top = std::max(top, car->speedKmh());
        // Checked after each 0.05 s of driving, so a failure tells when the numbers went bad.
        ASSERT_TRUE(Finite(*car)) << GetParam() << " at " << Platform::Time::time() - start << " s";
    }
    std::printf("%s: lap in %.1f s, top %.0f km/h\n", GetParam(), Platform::Time::time() - start, top);
    EXPECT_EQ(next, std::size(corners)) << GetParam() << " did not get round";
    EXPECT_GT(top, 20.0f);
    // An up vector with y of 0.7 leans about 45 degrees.
    EXPECT_GT(car->transform().up().y, 0.7f) << GetParam() << " rolled over";
    Platform::Object::DestroyImmediate(&car->gameObject());

    // A fresh car, so wear from the lap can't affect the crash.
    VehicleController* crash = scene.Spawn(GetParam(), {20.0f, 0.05f, -8.0f});
    ASSERT_NE(crash, nullptr);
    Seconds(1.0);
    const Platform::Vec3 velocity{0.0f, 0.0f, 50.0f / 3.6f};
    crash->frame()->AddRigidVelocity(velocity, {}, crash->transform().position());
    for (const auto& wheel : crash->wheels())
        wheel->attachedBody()->AddRigidVelocity(velocity, {}, crash->transform().position());
    // Covers the approach, the impact and the settling after it, 3 s in all.
    for (int i = 0; i < 30; ++i) {
        Seconds(0.1);
        ASSERT_TRUE(Finite(*crash)) << GetParam() << " in the crash";
    }
    // The car starts at z = -8 heading toward +z, so an origin still below zero means that the
    // wall held it.
    EXPECT_LT(crash->transform().position().z, 0.0f) << GetParam() << " went through the wall";
}

// Full throttle from a standing start on the long straight: each car reaches
// 50 km/h in the time its kind would (a coupe fast, a dumper slowly), goes
// straight, and brakes back to a stop within a few seconds.
TEST_P(LineUpDrive, AcceleratesStraightToFiftyAndBrakesToAStop) {
    VehicleController* car = scene.Spawn(GetParam(), {-20.0f, 0.05f, -280.0f});
    ASSERT_NE(car, nullptr);
    Seconds(1.0);
    car->controlled = true;
    car->input.throttle = 1.0f;
    const float start = Platform::Time::time();
    while (car->speedKmh() < 50.0f && Platform::Time::time() - start < 25.0f) Seconds(0.1);
    // If 50 km/h isn't reached, this comes out at 25 s or more and fails the upper bound below.
    const float to50 = Platform::Time::time() - start;
    car->input.throttle = -1.0f;
    const float braking = Platform::Time::time();
    while (car->forwardSpeed() > 0.5f / 3.6f && Platform::Time::time() - braking < 10.0f) Seconds(0.1);
    const float stopped = Platform::Time::time() - braking;
    std::printf("%s: 0-50 km/h in %.1f s, 50-0 in %.1f s, %.2f m off the line\n", GetParam(), to50, stopped,
                car->transform().position().x + 20.0f);
    EXPECT_GT(to50, 1.5f);
    EXPECT_LT(to50, 20.0f);
    EXPECT_LT(stopped, 6.0f);
    EXPECT_LT(std::abs(car->transform().position().x + 20.0f), 1.5f) << GetParam() << " pulls to a side";
    EXPECT_TRUE(Finite(*car));
}

// Each car's template brings its engine sounds, lamps, cockpit, camera anchors and
// tuning, every name it gives resolving (no warning); tuning switches the wheel set
// and the engine's power; the dumper's bucket tips.
TEST_P(LineUpDrive, CarriesItsPartsAndTuningSwitchesThem) {
    // Capturing starts before the spawn, so that messages from loading the template are caught as
    // well as those of the first frames.
    Platform::LogCapture log;
    VehicleController* car = scene.Spawn(GetParam(), {0.0f, 0.05f, -100.0f});
    ASSERT_NE(car, nullptr);
    Seconds(0.1);
    // Each captured line fails the test with its own text, so all of them are reported in one run.
    for (const Platform::LogCapture::Line& line : log.lines()) ADD_FAILURE() << line.text;
    Platform::GameObject& object = car->gameObject();
    auto* audio = object.GetComponent<Bentfold::Vehicles::VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->engineLoop() && audio->startClip() && audio->stopClip());
    auto* lights = object.GetComponent<Bentfold::Vehicles::VehicleLights>();
    ASSERT_NE(lights, nullptr);
    // The lamps are dark until the lights show them; a head lamp glows and lights the road.
    Platform::GameObject* headLamp = nullptr;
    // Looks among the car's direct children only.
    for (Platform::GameObject* child : object.children()) {
        if (child->name == "HeadL") headLamp = child;
    }
    ASSERT_NE(headLamp, nullptr);
    EXPECT_FALSE(headLamp->activeSelf());
    lights->ToggleHeadlights();
    EXPECT_TRUE(lights->headlights());
    // The toggle changes the lights' state at once, but the lamp object is checked only after some
    // frames have run.
    Seconds(0.05);
    EXPECT_TRUE(headLamp->activeInHierarchy());
    auto* glow = headLamp->GetComponent<Platform::MeshFilter>();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->sharedMesh(), nullptr);
    EXPECT_GT(glow->sharedMesh()->vertexCount(), 0);
    EXPECT_EQ(headLamp->GetComponentsInChildren<Platform::Light>().size(), 1u);
    auto* anchors = object.GetComponent<Bentfold::Vehicles::VehicleCameraAnchors>();
    ASSERT_NE(anchors, nullptr);
    ASSERT_NE(anchors->cockpit(), nullptr);
    EXPECT_NE(anchors->cockpit()->gameObject().GetComponent<Bentfold::Vehicles::SteeringWheelVisual>(), nullptr);
    EXPECT_GT(anchors->chasePivot().position().y, car->transform().position().y + 0.5f);

    auto* tuning = object.GetComponent<Bentfold::Vehicles::VehicleTuning>();
    ASSERT_NE(tuning, nullptr);
    // The test applies index 1 of both lists, which takes at least two entries in each.
    ASSERT_GE(tuning->wheelSetCount(), 2);
    ASSERT_GE(tuning->engineCount(), 2);
    // Taken before Apply, so that the car and its sound are compared with the definition and not
    // with each other.
    const auto second = tuning->GetEngine(1);
    ASSERT_TRUE(second && second->loop);
    tuning->Apply(1, 1);
    EXPECT_EQ(car->drivetrain().enginePower, second->power);
    EXPECT_EQ(audio->engineLoop(), second->loop);
    // Counts the sets in the template as well as the active ones, which catches both a set unknown
    // to the tuning and two sets active at once.
    int sets = 0, active = 0;
    for (const Platform::GameObject* child : object.children())
        if (child->name == "Wheels")
            for (const Platform::GameObject* set : child->children()) {
                ++sets;
                active += set->activeSelf() ? 1 : 0;
            }
    EXPECT_EQ(sets, tuning->wheelSetCount());
    EXPECT_EQ(active, 1);

    auto* bucket = object.GetComponent<Bentfold::Vehicles::VehicleBucket>();
    // The comparison works both ways: the dumper must have a bucket and the other cars must not.
    EXPECT_EQ(bucket != nullptr, std::string(GetParam()) == "kopatel_d1/dumper");
    if (bucket) {
        bucket->input = 1.0f;
        Seconds(1.0);
        // Tipping turns the bucket toward negative angles.
        EXPECT_LT(bucket->angle(), -5.0f) << "the bucket tips";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so direda_zizi/van
// becomes direda_zizi_van.
INSTANTIATE_TEST_SUITE_P(Cars, LineUpDrive, testing::ValuesIn(LineUp), [](const auto& _info) {
    std::string name = _info.param;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
});

} // namespace VehicleTest
