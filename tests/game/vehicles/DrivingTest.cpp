/*
 * Drives a car built from its template through simulated time and checks what the physics makes of
 * it: standing still, steering, cornering, jumping, crashing, accelerating and braking. The
 * fixture's constructor builds the ground, Spawn puts a car on it, and time passes only when
 * Seconds runs frames. Tests let the car settle first, then either set controlled and write to
 * input, or throw the car by adding velocity to its frame and wheels. Results are read back from
 * the controller, the frame's links and the components beside them, after enough frames have run
 * for them to change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvPhysicsServices.h"

// The first car, "direda_zizi" "hatchback", from its template on the test
// ground scene, driven headless through the frame loop at the world's step.
namespace VehicleTest {

using Bentfold::Vehicles::EngineEvent;
using Bentfold::Vehicles::VehicleController;

// GoogleTest makes a new fixture for each test, so the runner, the event list and the scene built
// by the constructor start afresh. What is shared between tests is the parsed car template inside
// Spawn.
class DrivingTest : public testing::Test {
protected:
    // One value feeds the fixed physics step, the runner's frame length and the frame count in
    // Seconds. They have to agree, or a test's seconds would no longer match simulated seconds.
    static constexpr double Step = 0.01;

    DrivingTest() {
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        // The component types are registered before Build and Spawn turn files into objects,
        // because the files refer to components by name.
        Platform::PhysicsComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        Build(Parse("scenes/TestGround.json", false));
    }
    ~DrivingTest() override { Platform::FrameLoop::Quit(); }

    // Returns nothing if the file can't be read; otherwise the result is the parser's own, which
    // may be empty too. Callers therefore check the optional before using it.
    static std::optional<Platform::ObjectTree> Parse(const std::string& _file, bool _template) {
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" + _file);
        if (!text) return std::nullopt;
        return _template ? Platform::ObjectTree::ParseTemplate(*text, _file)
                         : Platform::ObjectTree::ParseScene(*text, _file);
    }
    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow, so
    // the check lives in this void function. A fatal failure during construction makes GoogleTest
    // skip the test body, so no test drives on a missing ground.
    static void Build(const std::optional<Platform::ObjectTree>& _tree) {
        ASSERT_TRUE(_tree);
        _tree->Build(Platform::Scenes::activeScene());
    }

    // The car at _position (its origin on the ground under the middle of the wheelbase), heading +z.
    VehicleController& Spawn(Platform::Vec3 _position) {
        // Parsed on the first call and kept for the whole run, so later spawns in this and other
        // tests instantiate from the same tree without reading the file again.
        static const auto s_car = Parse("templates/Vehicles/direda_zizi/hatchback.json", true);
        EXPECT_TRUE(s_car);
        Platform::GameObject& car = s_car->Instantiate(_position, Platform::Quat::Identity());
        VehicleController* controller = car.GetComponent<VehicleController>();
        EXPECT_NE(controller, nullptr);
        // The handler captures the fixture, so events from each spawned car end up in the one list
        // in the order they are raised. Nothing clears it between spawns.
        controller->engineEvent.Add([this](EngineEvent _event) { events.push_back(_event); });
        return *controller;
    }

    // Rounds to the nearest frame, because a quotient such as 0.05 / 0.01 need not come out whole
    // in binary and truncation could lose a frame. Less than half a step runs no frame at all.
    void Seconds(double _seconds) { runner.RunFrames(static_cast<int>(std::lround(_seconds / Step))); }

    Platform::HeadlessRunner runner{Step};
    std::vector<EngineEvent> events;
};

// Uncontrolled, the wheels turn freely and the car rocks a few centimetres on its
// tyres; driven with no throttle, the engine's hold keeps the wheels, so the
// creep is measured from the moment the hold has taken the car.
TEST_F(DrivingTest, TheFirstCarStandsOnTheGroundWithoutCreeping) {
    // The origin starts 2 cm above the ground, so the car drops onto its tyres instead of starting
    // inside the surface; the two seconds that follow let it settle.
    VehicleController& car = Spawn({0.0f, 0.02f, -250.0f});
    Seconds(2.0);
    ASSERT_EQ(car.wheels().size(), 4u);
    ASSERT_TRUE(car.hasSteering());
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.1f);
    car.controlled = true;
    Seconds(1.0);
    const Platform::Vec3 rest = car.transform().position();
    Seconds(3.0);
    EXPECT_LT(Platform::Length(car.transform().position() - rest), 0.02f) << "the parked car creeps";
    // Gears count from zero, so this is the first gear; the acceleration test adds one when it
    // prints the gear.
    EXPECT_EQ(car.gear(), 0);
    EXPECT_LT(car.speedKmh(), 0.5f);
}

TEST_F(DrivingTest, FullLockWritesTheAckermannOffsetsAndTheCarTurnsOnTheCircleTheyPredict) {
    VehicleController& car = Spawn({0.0f, 0.02f, -200.0f});
    Seconds(1.0);
    car.controlled = true;
    car.input.steer = 1.0f;
    // Gives the steering time to travel to its stop; full input is expected to end at 0.5 rad.
    Seconds(0.5);
    ASSERT_FLOAT_EQ(car.steering(), 0.5f);
    const auto truss = car.frame()->truss();
    const auto length = car.frame()->linkLength();
    const auto plastic = car.frame()->linkPlastic();
    const float wheelbase = car.steeringSettings().baseLength, track = car.steeringSettings().baseWidth;
    // Turning right, the right wheel is the inner one and takes the full 0.5 rad. The left wheel
    // runs on a circle wider by the track, so its angle is smaller. With a wheelbase of 2.5 m and
    // a track of 1.5 m, 2.5 / tan(0.5) is 4.58 m, and atan(2.5 / 6.08) gives about 0.39 rad.
    const float right = 0.5f, left = std::atan2(wheelbase, wheelbase / std::tan(0.5f) + track);
    // The link is treated as the chord between two arms of length h that stand at a right angle
    // when the wheels are straight. Such a chord is h times the square root of two, so dividing
    // the rest length by that gives the arm.
    const float h = length[truss->FindLinkSet("Steer_R0")->front()] / 1.4142135f;
    const float quarter = 1.5707964f;
    // The two links of a wheel sit on opposite sides, so one opens by the steering angle while the
    // other closes by it. The left pair has the signs swapped against the right pair.
    const struct {
        const char* set;
        float angle;
    } links[] = {{"Steer_R0", quarter + right},
                 {"Steer_R1", quarter - right},
                 {"Steer_L0", quarter - left},
                 {"Steer_L1", quarter + left}};
    for (const auto& link : links) {
        const int32_t index = truss->FindLinkSet(link.set)->front();
        // Steering shows up as plastic offset on top of an unchanged rest length, so the sum is
        // the length the link now aims for. With h = 0.2 m, Steer_R0 goes from 0.283 m to 0.4 *
        // sin(1.035), about 0.344 m, and Steer_R1 shrinks to about 0.204 m.
        EXPECT_NEAR(length[index] + plastic[index], 2.0f * h * std::sin(link.angle / 2.0f), 1e-4f) << link.set;
    }

    // At a slow pace the car follows a circle: about wheelbase / tan(inner angle) + half the track
    // from its centre to the middle of the rear axle. A touch more throttle gets it rolling.
    car.input.throttle = 0.05f;
    Seconds(1.0);
    car.input.throttle = 0.02f;
    Seconds(2.0);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // Samples 20 s of driving. The car has to complete a full circle in that time, as the extents
    // of a part of one would give too small a radius.
    for (int i = 0; i < 200; ++i) {
        Seconds(0.1);
        const Platform::Vec3 p = car.transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const float predicted = wheelbase / std::tan(0.5f) + track / 2.0f;
    // Each extent of the box round the path is a diameter, so their sum is four radii. Extents of
    // 10 m and 11 m give 5.25 m, which evens out a slightly oval path.
    const float radius = (maxX - minX + maxZ - minZ) / 4.0f;
    std::printf("full-lock circle: radius %.2f m, predicted %.2f m, at %.1f km/h\n", radius, predicted, car.speedKmh());
    // The margin also absorbs that the tracked origin lies ahead of the rear axle, which makes its
    // circle a little wider than the predicted one.
    EXPECT_NEAR(radius, predicted, 0.25f * predicted);
}

// At town speed the car takes a bend: steered at 40 km/h it turns through more
// than 60 degrees in 3 s on either hand, pulling several m/s^2 sideways (4.6 when
// measured; the tyres' rubber grips, where the engine's default friction held it to
// half of that at full throttle and let it spin), and keeps pointing where it goes,
// the speed held with the throttle.
TEST_F(DrivingTest, TheFirstCarTakesABendAtFortyEitherWayWithoutSpinning) {
    for (const float hand : {1.0f, -1.0f}) {
        VehicleController& car = Spawn({hand * 12.0f, 0.02f, -280.0f});
        Seconds(1.0);
        car.controlled = true;
        // Opens the throttle in proportion to the missing speed: 38 km/h against 40 gives 0.4, and
        // 5 km/h or more missing gives full throttle. Above the target it only lifts off, so the
        // brakes don't disturb the bend.
        const auto hold = [&](float _kmh) {
            car.input.throttle = std::clamp((_kmh - car.speedKmh()) * 0.2f, 0.0f, 1.0f);
        };
        // The limit is on the running clock and not on the time since this spawn, so the second
        // car's run-up shares the 30 s with everything the first car did.
        while (car.speedKmh() < 40.0f && Platform::Time::time() < 30.0f) {
            car.input.throttle = 1.0f;
            Seconds(0.1);
        }
        ASSERT_GE(car.speedKmh(), 40.0f);
        // Heading is zero along +z and grows toward +x, so a right-hand bend counts up. That is
        // why the check below multiplies the turn by hand.
        const auto heading = [&] {
            const Platform::Vec3 f = car.transform().forward();
            return std::atan2(f.x, f.z);
        };
        // The angle between where the car moves and where it points, with height left out so that
        // pitching doesn't count. Rounding can push the dot product of two unit vectors just past
        // 1, where acos gives NaN, hence the clamp.
        const auto slip = [&] {
            const Platform::Vec3 v = car.frame()->linearVelocity();
            const Platform::Vec3 f = car.transform().forward();
            return std::acos(std::clamp(Platform::Dot(Platform::Normalized(Platform::Vec3{v.x, 0.0f, v.z}),
                                                      Platform::Normalized(Platform::Vec3{f.x, 0.0f, f.z})),
                                        -1.0f, 1.0f));
        };
        car.input.steer = hand * 0.6f;
        float turned = 0.0f, lateral = 0.0f, worstSlip = 0.0f, slowest = 1e9f;
        float last = heading();
        int samples = 0;
        for (int i = 0; i < 60; ++i) {
            hold(40.0f);
            Seconds(0.05);
            const float now = heading();
            float delta = now - last;
            // Keeps the turn continuous where atan2 jumps between pi and -pi. Going from 3.10 to
            // -3.10 gives -6.20, which becomes a turn of 0.083 rad.
            if (delta > 3.14159265f) delta -= 6.2831853f;
            if (delta < -3.14159265f) delta += 6.2831853f;
            last = now;
            turned += delta;
            // Averages the second half of the bend only, once the car has settled into it.
            // Sideways acceleration is yaw rate times speed: 0.02 rad in 0.05 s is 0.4 rad/s, and
            // at 40 km/h (11.1 m/s) that makes 4.4 m/s^2.
            if (i >= 30) {
                lateral += std::abs(delta) / 0.05f * car.speedKmh() / 3.6f;
                ++samples;
            }
            worstSlip = std::max(worstSlip, slip());
            slowest = std::min(slowest, car.speedKmh());
        }
        lateral /= static_cast<float>(samples);
        std::printf("bend at 40 km/h, steer %+.1f: turned %.0f deg in 3 s, lateral %.1f m/s^2, slip up to %.0f deg, "
                    "slowest %.0f km/h\n",
                    car.input.steer, turned * 57.29578f, lateral, worstSlip * 57.29578f, slowest);
        EXPECT_GT(hand * turned, 1.05f) << "the car hardly turns";
        EXPECT_GT(lateral, 3.5f);
        // 0.35 rad is about 20 degrees between heading and travel.
        EXPECT_LT(worstSlip, 0.35f) << "the car spins";
        // Takes the car off the ground before the next hand's car is spawned; the lambdas above
        // hold references to it and end with this pass of the loop.
        Platform::Object::DestroyImmediate(&car.gameObject());
    }
}

TEST_F(DrivingTest, TelemetrySumsDistanceTopSpeedAndAirTimeOffTheRamp) {
    VehicleController& car = Spawn({-20.0f, 0.02f, -14.0f});
    auto* telemetry = car.gameObject().GetComponent<Bentfold::Vehicles::VehicleTelemetry>();
    ASSERT_NE(telemetry, nullptr);
    Seconds(1.0);
    car.controlled = true; // speeds are refreshed while someone drives
    // Clears whatever was recorded while the car dropped and settled, so that the sums begin at
    // the same moment as start.
    telemetry->ResetStats();
    const Platform::Vec3 start = car.transform().position();
    const Platform::Vec3 velocity{0.0f, 0.0f, 80.0f / 3.6f};
    car.frame()->AddRigidVelocity(velocity, {}, start);
    // The wheels are bodies of their own, so they need the same velocity as the frame; left at
    // rest they would hold it back through their joints.
    for (const auto& wheel : car.wheels()) wheel->attachedBody()->AddRigidVelocity(velocity, {}, start);
    float longestSeen = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Seconds(0.05);
        // Sampled every 0.05 s, so the largest value seen can fall short of the real flight but
        // not exceed it by more than rounding. The last check therefore bounds the recorded flight
        // from below only.
        longestSeen = std::max(longestSeen, telemetry->currentAirSeconds());
    }
    const float travelled = Platform::Length(car.transform().position() - start);
    std::printf("ramp: %.1f m, top %.1f km/h, air %.2f s (longest %.2f s)\n", telemetry->distanceMeters(),
                telemetry->topSpeedKmh(), telemetry->totalAirSeconds(), telemetry->longestAirSeconds());
    // The recorded distance adds up the path while travelled is the straight line between the
    // ends, so the allowance grows with the distance: 30 m permits 3.5 m.
    EXPECT_NEAR(telemetry->distanceMeters(), travelled, 0.1f * travelled + 0.5f);
    EXPECT_GT(telemetry->topSpeedKmh(), 60.0f);
    // With no throttle the car shouldn't gain on the 80 km/h it was given, so the bound leaves
    // just 1 km/h over.
    EXPECT_LE(telemetry->topSpeedKmh(), 81.0f);
    EXPECT_GT(telemetry->totalAirSeconds(), 0.25f);
    EXPECT_GE(telemetry->longestAirSeconds() + 0.02f, longestSeen);
}

// Launched at the wall (every node of the car given the speed) rather than
// driven there, so that the speed at the wall is exact.
TEST_F(DrivingTest, ACrashAtSixtyDentsTheFrontForGoodAndOneAtFifteenLeavesItNearlyWhole) {
    // Copies of what the crash left behind, taken before the car is destroyed so that the checks
    // don't touch it afterwards.
    struct Result {
        int bent = 0;
        std::vector<Bentfold::Vehicles::ImpactLevel> levels;
        bool lamps = false;
        int glass = 0;
        bool engineBroken = false;
    };
    const auto crash = [&](float _kmh) {
        VehicleController& car = Spawn({20.0f, 0.02f, -6.0f});
        auto* damage = car.gameObject().GetComponent<Bentfold::Vehicles::VehicleDamage>();
        Result result;
        // The handler writes to a local of this lambda, which holds because the car is destroyed
        // before the lambda returns. It is attached before the car settles, so an impact raised by
        // the landing would come first in levels and upset the checks on front().
        damage->impact.Add([&](Bentfold::Vehicles::ImpactLevel _level, float) { result.levels.push_back(_level); });
        float largest = 0.0f;
        car.frame()->onCollision.Add([&](const std::shared_ptr<const KvBody::Contact>& _c) {
            largest = std::max(largest, Platform::Length(_c->totalImpulse));
        });
        Seconds(1.0);
        const Platform::Vec3 velocity{0.0f, 0.0f, _kmh / 3.6f};
        car.frame()->AddRigidVelocity(velocity, {}, car.transform().position());
        for (const auto& wheel : car.wheels())
            wheel->attachedBody()->AddRigidVelocity(velocity, {}, car.transform().position());
        Seconds(3.0);
        const auto plastic = car.frame()->linkPlastic();
        // A link counts as bent from 5 mm of lasting change, whether it grew or shrank.
        for (int32_t i = 0; i < plastic.Count(); ++i) result.bent += std::abs(plastic[i]) > 0.005f ? 1 : 0;
        // The dents stay once the car has stopped.
        Seconds(1.0);
        // Counts again with the same 5 mm threshold, so a link creeping across it in either
        // direction without another balancing it shows up as a difference.
        int still = 0;
        for (int32_t i = 0; i < plastic.Count(); ++i) still += std::abs(plastic[i]) > 0.005f ? 1 : 0;
        EXPECT_EQ(still, result.bent);
        EXPECT_LT(car.speedKmh(), 3.0f);
        result.lamps = damage->lightsBroken();
        result.glass = damage->glassState();
        result.engineBroken = car.engineBroken();
        std::printf("crash at %.0f km/h: %d links bent, %zu impacts, lamps %s, glass %d, largest impulse %.1f\n", _kmh,
                    result.bent, result.levels.size(), result.lamps ? "broken" : "whole", damage->glassState(),
                    largest);
        Platform::Object::DestroyImmediate(&car.gameObject());
        return result;
    };
    const Result hard = crash(60.0f);
    EXPECT_GT(hard.bent, 50);
    ASSERT_FALSE(hard.levels.empty());
    EXPECT_EQ(hard.levels.front(), Bentfold::Vehicles::ImpactLevel::Strong);
    EXPECT_TRUE(hard.lamps);
    EXPECT_EQ(hard.glass, 2);
    EXPECT_TRUE(hard.engineBroken);
    const Result soft = crash(15.0f);
    EXPECT_LT(soft.bent, 10);
    ASSERT_FALSE(soft.levels.empty());
    EXPECT_EQ(soft.levels.front(), Bentfold::Vehicles::ImpactLevel::Weak);
    // Lamps break even at 15 km/h, while the glass and the engine come through; the two runs
    // together pin down that order.
    EXPECT_TRUE(soft.lamps);
    EXPECT_EQ(soft.glass, 0);
    EXPECT_FALSE(soft.engineBroken);
}

// Full throttle on flat ground from a standing start: 0-100 km/h in 8.4 s at
// the test ground's eight substeps a step, straight, through the gears; the
// wheel contact loses too much speed at fewer substeps.
TEST_F(DrivingTest, TheFirstCarStandsStillThenAcceleratesThroughItsGearsAndBrakesToAStop) {
    VehicleController& car = Spawn({0.0f, 0.02f, -250.0f});
    Seconds(2.0);
    ASSERT_EQ(car.wheels().size(), 4u);
    ASSERT_TRUE(car.hasSteering());
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.1f);
    car.controlled = true;
    Seconds(1.0);
    const Platform::Vec3 rest = car.transform().position();
    Seconds(3.0);
    EXPECT_LT(Platform::Length(car.transform().position() - rest), 0.02f) << "the parked car creeps";

    car.input.throttle = 1.0f;
    const float start = Platform::Time::time();
    // Stays negative if 100 km/h isn't reached within 30 s, which fails the lower bound further
    // down.
    float to100 = -1.0f;
    int32_t topGear = 0;
    while (Platform::Time::time() - start < 30.0f) {
        // Speed is looked at every 0.1 s, so the measured time can be late by up to that much.
        Seconds(0.1);
        topGear = std::max(topGear, car.gear());
        // Setting DRIVE_TRACE in the environment prints a line for each 0.1 s sample, for looking
        // into a run that misses its bounds.
        if (std::getenv("DRIVE_TRACE"))
            std::printf("t=%.1f v=%.1f gear=%d rpm=%.0f thr=%.2f x=%.2f y=%.2f fx=%.3f w=%.1f %.1f %.1f %.1f st=%g\n",
                        Platform::Time::time() - start, car.speedKmh(), car.gear(), car.engineRpm(), car.throttle(),
                        car.transform().position().x, car.transform().position().y, car.transform().forward().x,
                        Platform::Length(car.wheels()[0]->attachedBody()->angularVelocity()),
                        Platform::Length(car.wheels()[1]->attachedBody()->angularVelocity()),
                        Platform::Length(car.wheels()[2]->attachedBody()->angularVelocity()),
                        Platform::Length(car.wheels()[3]->attachedBody()->angularVelocity()), car.steering());
        if (car.speedKmh() >= 100.0f) {
            to100 = Platform::Time::time() - start;
            break;
        }
    }
    std::printf("direda_zizi hatchback: 0-100 km/h in %.2f s, gear %d, %zu shifts\n", to100, car.gear() + 1,
                events.size());
    // These are fatal because the braking part starts from the speed reached here.
    ASSERT_GT(to100, 6.0f);
    ASSERT_LT(to100, 20.0f);
    // Index 2 is the third gear, and getting there from the first takes the two shifts expected
    // next.
    EXPECT_GE(topGear, 2);
    EXPECT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], EngineEvent::GearShift);
    EXPECT_LT(std::abs(car.transform().position().x), 2.0f) << "the car pulls to a side";

    // Braking: the gear drops, the brake lamps light, the car stops (and then,
    // the pedal still down, backs away).
    car.input.throttle = -1.0f;
    Seconds(0.1);
    EXPECT_EQ(car.gear(), 0);
    EXPECT_TRUE(car.braking());
    const float braking = Platform::Time::time();
    float stopped = -1.0f;
    while (Platform::Time::time() - braking < 10.0f) {
        Seconds(0.1);
        // The speed is signed, so a car already rolling backwards at the sample also counts as
        // stopped. The threshold is 0.5 km/h in m/s.
        if (car.forwardSpeed() < 0.5f / 3.6f) {
            stopped = Platform::Time::time() - braking;
            break;
        }
    }
    // Adds back the 0.1 s that the pedal was down before the braking clock started.
    std::printf("direda_zizi hatchback: 100-0 km/h in %.1f s\n", stopped + 0.1f);
    EXPECT_GT(stopped, 0.0f) << "the car does not stop";
    EXPECT_LT(stopped, 8.0f);
    Seconds(2.0);
    EXPECT_TRUE(car.reversing());
    EXPECT_LT(car.forwardSpeed(), -0.5f);
}

} // namespace VehicleTest
