/*
 * Drives scenario bots over a synthetic stadium loop and checks their grid, lanes, finish order,
 * braking and re-spawns, then tests the safe cornering speed on small hand-made paths. A scene
 * test builds a stage, hands it to ScenarioBots together with the session's extras, spawns, and
 * waits some frames for the cars to arrive. The session records each vehicle request, so the
 * length of that list shows how many spawns and re-spawns were asked for. Bots start held and do
 * not race until Hold(false) is called, before or after the spawn. Finishes are read after
 * UpdateBots, which the tests call themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ScenarioScene.h"
#include "features/scenarios/bots/BotDriver.h"
#include "features/scenarios/bots/ScenarioBots.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "runtime/components/KvPhysicsServices.h"

// Bots of the first car racing on a stadium loop laid on the test ground: two
// 40 m straights joined by half circles of 16 m, driven clockwise seen from
// above, the start on the left straight heading +z.
namespace ScenarioTest {

using Bentfold::Scenarios::BotDriver;
using Bentfold::Scenarios::ScenarioBots;
using Bentfold::Scenarios::ScenarioStage;
using Platform::Vec3;

namespace {

constexpr float Radius = 16.0f;
constexpr float Bottom = -200.0f;
constexpr float Top = -160.0f;
// The first car holds little in bends as yet (about 1 m/s^2 at 12 km/h):
// the bots plan with that and keep below 16 km/h at skill 1, whatever its top speed.
constexpr float CarGrip = 1.0f;
constexpr float CarCornerKmh = 10.0f;
constexpr float CarTopKmh = 16.0f;

// Builds the loop as 44 points: 10 on each straight, 4 m apart, and 12 on each half circle, 15
// degrees or about 4.2 m apart. Each part stops short of its end point because the next part
// begins there, so no point is doubled. The last point is not the first one again; the stage's
// loop flag closes the gap.
std::vector<Vec3> Stadium() {
    std::vector<Vec3> path;
    for (float z = Bottom; z < Top; z += 4.0f) path.push_back({-Radius, 0.0f, z});
    for (int k = 0; k < 12; ++k) {
        const float t = static_cast<float>(k) * 15.0f * Platform::Deg2Rad;
        // At t = 0 this is the end of the left straight, (-16, -160); at 90 degrees it is the far
        // point of the bend, (0, -144).
        path.push_back({-Radius * std::cos(t), 0.0f, Top + Radius * std::sin(t)});
    }
    for (float z = Top; z > Bottom; z -= 4.0f) path.push_back({Radius, 0.0f, z});
    for (int k = 0; k < 12; ++k) {
        const float t = static_cast<float>(k) * 15.0f * Platform::Deg2Rad;
        path.push_back({Radius * std::cos(t), 0.0f, Bottom - Radius * std::sin(t)});
    }
    return path;
}

// Metres from the loop's centre line, horizontally.
float OffTheLoop(Vec3 _p) {
    // Past the ends of the straights the distance is taken to the half circle round (0, Top) or
    // (0, Bottom). The point (0, -140) is 20 m from the upper centre and so 4 m off the line.
    if (_p.z > Top) return std::abs(std::hypot(_p.x, _p.z - Top) - Radius);
    if (_p.z < Bottom) return std::abs(std::hypot(_p.x, _p.z - Bottom) - Radius);
    // Between the bends the nearer straight counts, whichever side the point is on: x = -18.6 and
    // x = 13.4 are both 2.6 m off.
    return std::abs(std::abs(_p.x) - Radius);
}

// One lap at skill 1 with the start on the first path point. Tests change single fields of the
// returned copy before they build ScenarioBots from it.
ScenarioStage RaceStage(int _bots) {
    ScenarioStage stage;
    stage.id = "test_race";
    stage.type = Bentfold::Scenarios::ScenarioType::Race;
    stage.path = Stadium();
    stage.loop = true;
    stage.laps = 1;
    stage.start = {-Radius, 0.0f, Bottom};
    stage.bots = _bots;
    stage.botVehicle = "direda_zizi";
    stage.botConfiguration = "hatchback";
    stage.botSkill = 1.0f;
    return stage;
}

} // namespace

class BotRace : public ScenarioScene {
protected:
    // The bots once their cars are there.
    std::vector<BotDriver*> Arrive(ScenarioBots& _bots, int _count) {
        // Cars arrive some frames after they are requested, so this polls for up to 10 frames. A
        // shortfall is only recorded, because gtest's ASSERT macros need a void function; tests
        // that index several bots check the size themselves.
        for (int i = 0; i < 10 && static_cast<int>(_bots.bots().size()) < _count; ++i) Frames(1);
        EXPECT_EQ(static_cast<int>(_bots.bots().size()), _count);
        return _bots.bots();
    }
};

TEST_F(BotRace, TheGridStaggersTheBotsBehindTheStartOnTheGround) {
    ScenarioStage stage = RaceStage(5);
    // The start is moved off the loop, raised 5 m and turned to +x, so that the expected places
    // can come only from the start pose and the ground below it, not from the path.
    stage.start = {0.0f, 5.0f, -100.0f};
    stage.startYaw = 90.0f;
    ScenarioBots bots(stage, session->Extras());
    bots.SpawnBots();
    ASSERT_EQ(session->vehicleRequests.size(), 5u);
    // Each place is 4 m further back than the one before, and the sides alternate by 3.6 m. Bot 0
    // stands at (-4, 0.6, -103.6), bot 1 at (-8, 0.6, -96.4).
    const float backs[5] = {4.0f, 8.0f, 12.0f, 16.0f, 20.0f};
    for (size_t i = 0; i < 5; ++i) {
        const TestSession::VehicleRequest& request = session->vehicleRequests[i];
        EXPECT_EQ(request.vehicle, "direda_zizi");
        EXPECT_EQ(request.configuration, "hatchback");
        // Heading +x: right is -z; the ground ray finds the floor under the start's height.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(request.position.x, -backs[i], 1e-4f) << i;
        EXPECT_NEAR(request.position.z, -100.0f - 3.6f * side, 1e-4f) << i;
        // 0.6 m above the floor at height 0, although the start itself is at 5.
        EXPECT_NEAR(request.position.y, 0.6f, 1e-4f) << i;
        const Vec3 forward = request.rotation * Vec3{0.0f, 0.0f, 1.0f};
        EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    }
    const std::vector<BotDriver*> racers = Arrive(bots, 5);
    ASSERT_EQ(racers.size(), 5u);
    // Each place costs 0.04 of the stage's skill of 1, so the fifth bot has 1 - 4 * 0.04 = 0.84.
    // The lane is on the same side as the grid place, 2.6 m from the path instead of 3.6 m.
    const float skills[5] = {1.0f, 0.96f, 0.92f, 0.88f, 0.84f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(racers[i]->skill, skills[i], 1e-6f);
        EXPECT_EQ(racers[i]->lane, i % 2 == 0 ? 2.6f : -2.6f);
        EXPECT_TRUE(racers[i]->hold) << "the race starts in its countdown";
        EXPECT_TRUE(racers[i]->vehicle()->controlled);
        ASSERT_TRUE(racers[i]->tracker);
        EXPECT_EQ(racers[i]->tracker->index(), 0);
    }

    // Without ground under it a bot stands at the start's height.
    EXPECT_EQ(ScenarioBots::Ground({500.0f, 5.0f, 0.0f}, 5.0f), 5.0f);
    // The same height over the test ground finds the floor instead.
    EXPECT_NEAR(ScenarioBots::Ground({0.0f, 5.0f, 0.0f}, 5.0f), 0.0f, 1e-4f);
}

TEST_F(BotRace, NoBotsWithoutACarOrAPath) {
    ScenarioStage stage = RaceStage(3);
    stage.botVehicle.clear();
    ScenarioBots withoutCar(stage, session->Extras());
    withoutCar.SpawnBots();
    stage = RaceStage(3);
    // A single point has no segment to drive along, so it counts as no path.
    stage.path.resize(1);
    ScenarioBots withoutPath(stage, session->Extras());
    withoutPath.SpawnBots();
    // Both sets of bots share the session, so one empty list covers the two cases.
    EXPECT_TRUE(session->vehicleRequests.empty());

    // A car that does not come leaves the race a racer short.
    session->makeVehicle = [](const TestSession::VehicleRequest&) { return nullptr; };
    stage = RaceStage(2);
    ScenarioBots refused(stage, session->Extras());
    refused.SpawnBots();
    Frames(2);
    // The requests were made and recorded; it is the cars that are missing, and no bot is created
    // without one.
    EXPECT_EQ(session->vehicleRequests.size(), 2u);
    EXPECT_TRUE(refused.bots().empty());
}

TEST_F(BotRace, ThreeSkillsDriveTwoLapsOnTheRoadInTheirLanesAndFinishInOrder) {
    ScenarioStage stage = RaceStage(3);
    stage.laps = 2;
    ScenarioBots bots(stage, session->Extras());
    bots.SpawnBots();
    std::vector<BotDriver*> racers = Arrive(bots, 3);
    ASSERT_EQ(racers.size(), 3u);
    // These values replace the skills handed out on the grid, to spread the three bots far apart.
    // The lanes from the grid stay as they are.
    const float skills[3] = {1.2f, 0.85f, 0.5f};
    for (size_t i = 0; i < 3; ++i) {
        racers[i]->skill = skills[i];
        racers[i]->grip = CarGrip;
        racers[i]->minCornerKmh = CarCornerKmh;
        racers[i]->maxSpeedKmh = CarTopKmh;
    }
    // A re-spawn destroys the old bot, and a raw pointer would dangle. These handles read as null
    // then, which the loop below checks before it touches the bot.
    std::vector<Platform::Ptr<BotDriver>> watched(racers.begin(), racers.end());

    // The countdown: held bots settle on the grid and stay there.
    Seconds(0.5);
    // The positions are taken after half a second, so the drop onto the wheels does not count as
    // movement. In the second that follows, a held bot may shift by less than 0.5 m.
    std::vector<Vec3> grid;
    for (BotDriver* bot : racers) grid.push_back(bot->transform().position());
    Seconds(1.0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LT(Platform::Distance(racers[i]->transform().position(), grid[i]), 0.5f) << "held bot " << i << " moved";
        EXPECT_TRUE(racers[i]->vehicle()->input.handbrake);
    }
    bots.Hold(false);

    std::vector<BotDriver*> finishing;
    float farthest = 0.0f, lowest = 1e9f, widest = 0.0f;
    // Per bot, the sum and count of its offsets to the right of the path on the straights.
    float offsets[3] = {0.0f, 0.0f, 0.0f};
    int samples[3] = {0, 0, 0};
    // Bounds the race at 240 s of game time, so a stuck bot fails the test instead of hanging it.
    const float limit = Platform::Time::time() + 240.0f;
    while (static_cast<int>(finishing.size()) < 3 && Platform::Time::time() < limit) {
        // Tracing steps one frame at a time, because the print below needs a frame count divisible
        // by 10; steps of 10 from another count would never meet one.
        Frames(std::getenv("BOT_TRACE") ? 1 : 10);
        bots.UpdateBots();
        for (size_t i = 0; i < 3; ++i) {
            BotDriver* bot = watched[i].get();
            ASSERT_NE(bot, nullptr) << "bot " << i << " was re-spawned";
            const Vec3 p = bot->transform().position();
            // From the grid onto the loop first.
            if (bot->tracker->index() > 0 || bot->tracker->lap() > 0) farthest = std::max(farthest, OffTheLoop(p));
            // Height and width are sampled from the grid on, unlike the distance from the loop,
            // which waits until the bot has reached the path.
            lowest = std::min(lowest, p.y);
            widest = std::max(widest, std::abs(p.x));
            // The second half of each straight, once out of the bend before it.
            const bool left = p.x < 0.0f, settled = left ? p.z > Bottom + 20.0f : p.z < Top - 20.0f;
            // On the left straight this samples z from -180 to -160, on the right one z from -180
            // down to -200. An index above 0 leaves out the grid.
            if (bot->tracker->index() > 0 && settled && p.z > Bottom && p.z < Top) {
                // Heading +z on the left straight (right is +x), -z on the right one.
                offsets[i] += left ? p.x + Radius : Radius - p.x;
                // Positive offsets lie to the driver's right, which is the inside of this
                // clockwise loop. In the +2.6 m lane x is -13.4 on the left straight and 13.4 on
                // the right one, and both give 2.6.
                ++samples[i];
            }
            if (std::getenv("BOT_TRACE") && Platform::Time::frameCount() % 10 == 0)
                std::printf("t=%.1f bot %zu p=(%.1f %.1f %.1f) v=%.1f i=%d lap=%d d=%.1f thr=%.2f st=%.2f up=%.2f\n",
                            Platform::Time::time(), i, p.x, p.y, p.z, bot->vehicle()->speedKmh(), bot->tracker->index(),
                            bot->tracker->lap(), bot->tracker->distanceToPath(), bot->vehicle()->input.throttle,
                            bot->vehicle()->input.steer, bot->transform().up().y);
            // A finished bot stays finished, so the search keeps it from being added at every
            // later step. Bots that finish within the same step are added in index order.
            if (bot->finished && std::find(finishing.begin(), finishing.end(), bot) == finishing.end())
                finishing.push_back(bot);
        }
    }
    std::printf("race done in %.1f s; farthest from the path %.1f m, lowest %.2f m, widest |x| %.1f m\n",
                Platform::Time::time() - (limit - 240.0f), farthest, lowest, widest);
    ASSERT_EQ(finishing.size(), 3u) << "not every bot finished its laps";
    // The road: 8 m either side of the loop's centre line, on the floor.
    EXPECT_LT(farthest, 8.0f) << "a bot left the road";
    // The straights lie at |x| = 16, so the 8 m road reaches 24; the limit leaves 2 m more.
    EXPECT_LT(widest, 26.0f);
    EXPECT_GT(lowest, -0.3f);
    EXPECT_EQ(session->vehicleRequests.size(), 3u) << "no bot needed a re-spawn";
    // The count is asserted before the loop indexes the finishers, whose order must match the one
    // observed above.
    ASSERT_EQ(bots.finishedCount(), 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bots.finishedBots()[i].get(), finishing[i]);
    for (BotDriver* bot : finishing) EXPECT_GE(bot->tracker->lap(), 2);
    // Lanes: +2.6 m (right) for the first bot, -2.6 m for the second.
    ASSERT_GT(samples[0], 0);
    ASSERT_GT(samples[1], 0);
    // The third bot's sample count is not asserted above, so the divisor is kept at 1 or more.
    std::printf("mean offsets on the straights: %.2f, %.2f, %.2f m\n", offsets[0] / samples[0], offsets[1] / samples[1],
                offsets[2] / std::max(1, samples[2]));
    // Only the side and a clear distance are required, not the full 2.6 m, since the mean also
    // takes in samples where a bot is still moving towards its lane.
    EXPECT_GT(offsets[0] / samples[0], 1.0f);
    EXPECT_LT(offsets[1] / samples[1], -1.0f);

    // Finished bots brake and stay finished.
    Seconds(4.0);
    // Another update after the finish must not count a bot twice.
    bots.UpdateBots();
    EXPECT_EQ(bots.finishedCount(), 3);
    for (BotDriver* bot : finishing) {
        EXPECT_TRUE(bot->vehicle()->input.handbrake);
        EXPECT_LT(bot->vehicle()->speedKmh(), 3.0f);
    }
}

TEST_F(BotRace, AHeldBotBrakesWithTheHandbrake) {
    const ScenarioStage stage = RaceStage(1);
    ScenarioBots bots(stage, session->Extras());
    bots.SpawnBots();
    BotDriver* bot = Arrive(bots, 1).front();
    Seconds(0.5);
    EXPECT_EQ(bot->vehicle()->input.throttle, 0.0f) << "a bot at rest holds without braking";
    EXPECT_TRUE(bot->vehicle()->input.handbrake);
    Bentfold::Vehicles::VehicleController& car = *bot->vehicle();
    // 4 m/s along the car's heading, or 14.4 km/h. The wheels have bodies of their own and get the
    // same push, so that the car moves as a whole.
    const Vec3 push{0.0f, 0.0f, 4.0f};
    car.frame()->AddRigidVelocity(push, {}, car.transform().position());
    for (const auto& wheel : car.wheels())
        wheel->attachedBody()->AddRigidVelocity(push, {}, car.transform().position());
    Frames(3);
    // The car must still be rolling here: at rest a held bot gives no throttle, and the check for
    // full braking below would fail for the wrong reason.
    ASSERT_GT(car.speedKmh(), 2.0f);
    EXPECT_EQ(car.input.throttle, -1.0f);
    EXPECT_EQ(car.input.steer, 0.0f);
    EXPECT_TRUE(car.input.handbrake);
    EXPECT_TRUE(car.input.directThrottle);
}

TEST_F(BotRace, AnOverturnedBotIsRespawnedOnThePathAndGetsTheCooldown) {
    // The first car comes down on its roof.
    session->makeVehicle = [this](const TestSession::VehicleRequest& _request) {
        // The request is already in the list when this runs, so a size of 1 marks the first car.
        // Later cars arrive upright.
        const bool first = session->vehicleRequests.size() == 1;
        const Platform::Quat roof = first ? Platform::Quat::Euler(0.0f, 0.0f, 180.0f) : Platform::Quat::Identity();
        // The overturned car is raised by 1.5 m to leave it room to fall onto its roof.
        return &Car().Instantiate(_request.position + Vec3{0.0f, first ? 1.5f : 0.0f, 0.0f}, _request.rotation * roof);
    };
    const ScenarioStage stage = RaceStage(1);
    ScenarioBots bots(stage, session->Extras());
    // Releasing before the spawn also works: the bots that arrive later are not held.
    bots.Hold(false);
    bots.SpawnBots();
    BotDriver* flipped = Arrive(bots, 1).front();
    // Both values differ from what the grid gives a lone bot, skill 1 and lane 2.6, so finding
    // them on the new bot proves that they were carried over.
    flipped->skill = 0.7f;
    flipped->lane = -1.5f;
    const float start = Platform::Time::time();
    while (session->vehicleRequests.size() < 2 && Platform::Time::time() - start < 6.0f) Frames(1);
    ASSERT_EQ(session->vehicleRequests.size(), 2u) << "the overturned bot asked for no re-spawn";
    const float asked = Platform::Time::time() - start;
    // Lying on the roof has to last a while before a re-spawn is asked for; the time measured here
    // also includes the fall.
    EXPECT_GT(asked, 2.5f);
    EXPECT_LT(asked, 4.5f);
    EXPECT_EQ(session->destroyed, 1) << "the old car is released";
    EXPECT_TRUE(bots.bots().empty()) << "the old bot leaves the race at once";

    // At the path point it had reached, 1.2 m up, facing along the path.
    const TestSession::VehicleRequest& respawn = session->vehicleRequests[1];
    // The bot never left the start, so the point it had reached is the first one, which makes the
    // place (-16, 1.2, -200).
    const Vec3 expected = stage.path[0] + Vec3{0.0f, 1.2f, 0.0f};
    EXPECT_NEAR(Platform::Distance(respawn.position, expected), 0.0f, 1e-4f);
    const Vec3 facing = respawn.rotation * Vec3{0.0f, 0.0f, 1.0f};
    EXPECT_NEAR(facing.z, 1.0f, 1e-5f);
    // The request was made in the last frame; the new car and its bot come with this one.
    Frames(1);
    const std::vector<BotDriver*> after = bots.bots();
    ASSERT_EQ(after.size(), 1u);
    BotDriver* fresh = after.front();
    EXPECT_NE(fresh, flipped);
    EXPECT_EQ(fresh->skill, 0.7f);
    EXPECT_EQ(fresh->lane, -1.5f);
    EXPECT_FALSE(fresh->hold);
    EXPECT_EQ(fresh->tracker->index(), 0);
    const float mark = bots.RespawnMark(*fresh);
    EXPECT_EQ(mark, Platform::Time::time()) << "the mark is set when the new car arrives";

    // Within the cooldown its requests are ignored; after it, it is re-spawned again.
    Seconds(3.5);
    // Raised by hand 3.5 s after the mark and again at about 4.1 s. Only the second request gets
    // through, so the cooldown must end between the two.
    fresh->needsRespawn.Raise(*fresh);
    EXPECT_EQ(session->vehicleRequests.size(), 2u);
    Seconds(0.6);
    fresh->needsRespawn.Raise(*fresh);
    EXPECT_EQ(session->vehicleRequests.size(), 3u);
}

TEST_F(BotRace, EachOfTwoBotsRespawnedAtOnceGetsItsOwnCooldown) {
    const ScenarioStage stage = RaceStage(2);
    ScenarioBots bots(stage, session->Extras());
    bots.SpawnBots();
    std::vector<BotDriver*> racers = Arrive(bots, 2);
    ASSERT_EQ(racers.size(), 2u);
    // Both requests go out before a frame runs, so two new cars are pending together. A mark kept
    // for just one pending re-spawn would leave the other bot without a cooldown.
    racers[0]->needsRespawn.Raise(*racers[0]);
    racers[1]->needsRespawn.Raise(*racers[1]);
    ASSERT_EQ(session->vehicleRequests.size(), 4u);
    Frames(1);
    const std::vector<BotDriver*> fresh = bots.bots();
    ASSERT_EQ(fresh.size(), 2u);
    for (BotDriver* bot : fresh) {
        EXPECT_EQ(bots.RespawnMark(*bot), Platform::Time::time());
        EXPECT_TRUE(bot->hold) << "a bot re-spawned in the countdown is held";
        // No time has passed since the mark, so these requests must be dropped and the total stays
        // at two spawns and two re-spawns.
        bot->needsRespawn.Raise(*bot);
    }
    EXPECT_EQ(session->vehicleRequests.size(), 4u) << "both are within their cooldown";
}

TEST_F(BotRace, ABotWithoutProgressForEightSecondsAsksForARespawn) {
    const ScenarioStage stage = RaceStage(1);
    ScenarioBots bots(stage, session->Extras());
    bots.Hold(false);
    bots.SpawnBots();
    BotDriver* bot = Arrive(bots, 1).front();
    // An engine without power: the bot tries, reverses, and stays where it is.
    bot->vehicle()->SetEnginePower(0.0f);
    const float start = Platform::Time::time();
    while (session->vehicleRequests.size() < 2 && Platform::Time::time() - start < 12.0f) Frames(5);
    ASSERT_EQ(session->vehicleRequests.size(), 2u);
    // Measured from just after the car's arrival and polled every 5 frames, hence a small margin
    // round the 8 s.
    const float asked = Platform::Time::time() - start;
    EXPECT_GT(asked, 7.9f);
    EXPECT_LT(asked, 8.3f);
}

// Cars without a body, moved by hand: the finish rules alone.
TEST_F(BotRace, ABotFinishesAtTheEndOfAnOpenPathOrAfterItsLaps) {
    Platform::LogCapture capture; // an inert car warns that it has no frame
    session->makeVehicle = [](const TestSession::VehicleRequest& _request) {
        Platform::GameObject& car = Platform::GameObject::Create("Inert");
        car.transform().SetPositionAndRotation(_request.position, _request.rotation);
        car.AddComponent<Bentfold::Vehicles::VehicleController>();
        return &car;
    };
    // Both stages use the same 44 points; they differ in whether the path closes and in the number
    // of laps.
    ScenarioStage open = RaceStage(2);
    open.loop = false;
    ScenarioStage looped = RaceStage(1);
    looped.laps = 0; // counts as one lap, as it does of the player
    ScenarioBots openBots(open, session->Extras()), loopBots(looped, session->Extras());
    openBots.Hold(false);
    loopBots.Hold(false);
    openBots.SpawnBots();
    loopBots.SpawnBots();
    // The cars have no physics body, so from here on they move only when the test places them.
    Frames(2);
    const std::vector<BotDriver*> runners = openBots.bots();
    ASSERT_EQ(runners.size(), 2u);
    BotDriver* lapper = loopBots.bots().front();
    openBots.UpdateBots();
    loopBots.UpdateBots();
    // An update on the grid must finish nobody, although on a loop the start is also where a lap
    // ends.
    EXPECT_EQ(openBots.finishedCount(), 0);
    EXPECT_EQ(loopBots.finishedCount(), 0) << "laps 0 does not finish a bot at the start";

    // The second bot reaches the end of the open path first, then the first one.
    const std::vector<Vec3>& path = open.path;
    const auto walk = [&](BotDriver& _bot, int _from, int _to) {
        // Jumps 5 path points per frame and gives the bot a frame to follow each jump. The modulo
        // lets an index run past the end of a loop: 45 becomes point 1.
        for (int i = _from; i <= _to; i += 5) {
            _bot.transform().setPosition(path[static_cast<size_t>(i % path.size())]);
            Frames(1);
        }
    };
    const int last = static_cast<int>(path.size()) - 1;
    walk(*runners[1], 0, last);
    // Steps of 5 from 0 stop at index 40 of 43, so the end point is set separately.
    runners[1]->transform().setPosition(path.back());
    Frames(1);
    // Updating between the two walks lets the second bot be counted before the first one sets off,
    // which fixes the order checked below.
    openBots.UpdateBots();
    walk(*runners[0], 0, last);
    runners[0]->transform().setPosition(path.back());
    Frames(1);
    openBots.UpdateBots();
    ASSERT_EQ(openBots.finishedCount(), 2);
    EXPECT_EQ(openBots.finishedBots()[0].get(), runners[1]);
    EXPECT_EQ(openBots.finishedBots()[1].get(), runners[0]);
    EXPECT_TRUE(runners[0]->finished);

    // Visits 5, 10 and so on to 40, then 45, which is point 1 again. That crosses the start once
    // and completes a single lap.
    walk(*lapper, 5, last + 6);
    loopBots.UpdateBots();
    EXPECT_EQ(lapper->tracker->lap(), 1);
    ASSERT_EQ(loopBots.finishedCount(), 1);
    EXPECT_TRUE(lapper->finished);
}

// Turning round takes the first car a while (it grips little): within the 8 s
// a bot has before it asks for a re-spawn, it backs and turns towards the path.
TEST_F(BotRace, ABotFacingAwayBacksRoundTowardsThePath) {
    // The half turn is added to the requested rotation, so the car stands in its grid place but
    // heads -z, away from the path.
    session->makeVehicle = [](const TestSession::VehicleRequest& _request) {
        return &Car().Instantiate(_request.position, _request.rotation * Platform::Quat::Euler(0.0f, 180.0f, 0.0f));
    };
    const ScenarioStage stage = RaceStage(1);
    ScenarioBots bots(stage, session->Extras());
    bots.Hold(false);
    bots.SpawnBots();
    BotDriver* bot = Arrive(bots, 1).front();
    bot->maxSpeedKmh = CarTopKmh;
    bot->grip = CarGrip;
    Seconds(0.3);
    EXPECT_EQ(bot->vehicle()->input.throttle, -1.0f) << "the target is behind: it backs round";
    const float backSteer = bot->vehicle()->input.steer;
    // Backing straight would never turn the car, so it has to steer while it reverses.
    EXPECT_NE(backSteer, 0.0f);
    bool forwardAgain = false;
    for (int i = 0; i < 60; ++i) {
        Frames(10);
        // Latches the first forward throttle seen, because the bot may well be reversing again
        // when the loop ends.
        forwardAgain = forwardAgain || bot->vehicle()->input.throttle > 0.0f;
    }
    EXPECT_TRUE(forwardAgain) << "the reversal ends";
    const Vec3 forward = bot->transform().forward();
    std::printf("after 6 s the bot heads (%.2f, %.2f)\n", forward.x, forward.z);
    // The heading starts at z = -1, and -0.5 is the cosine of 120 degrees, so passing it means a
    // turn of more than 60 degrees.
    EXPECT_GT(forward.z, -0.5f) << "it turned less than 60 degrees";
    EXPECT_EQ(session->vehicleRequests.size(), 1u);
}

TEST(BotDriver, SafeSpeedFollowsTheBendsAhead) {
    // _straight segments of _length along +z, then two turned by _turn radians.
    const auto bend = [](int _straight, float _turn, float _length = 10.0f) {
        std::vector<Vec3> path;
        for (int i = 0; i <= _straight; ++i) path.push_back({0.0f, 0.0f, _length * static_cast<float>(i)});
        // Both last segments point the same way, so the path has a single bend, at the end of the
        // straight part. A turn of 0.5 over segments of 10 m gives a radius of 10 / 0.5 = 20 m.
        const Vec3 turned{std::sin(_turn), 0.0f, std::cos(_turn)};
        path.push_back(path.back() + turned * _length);
        path.push_back(path.back() + turned * _length);
        return path;
    };
    const float largest = std::numeric_limits<float>::max();
    struct Case {
        std::string name;
        std::vector<Vec3> path;
        float skill;
        float kmh;
    };
    // The limit is sqrt(vBend^2 + 2 * braking * room), with 6.5 m/s^2 of braking and a room 6 m
    // shorter than the way to the bend. Lateral grip is 6 m/s^2 times a share that rises from 0.7
    // at skill 0.5 to 1.05 at 1.2; at 0.85 it is 0.875, or 5.25. The hairpin's radius of 5 / 3 m
    // alone would allow about 10.6 km/h, so the floor of 22.4 applies. The last path bends only
    // after 170 m.
    const std::vector<Case> cases = {
        // r = 20 m, vBend^2 = 5.25 * 20, 4 m to brake in.
        {"a bend 10 m ahead", bend(1, 0.5f), 0.85f, std::sqrt(105.0f + 2.0f * 6.5f * 4.0f) * 3.6f},
        {"the same bend 50 m ahead", bend(5, 0.5f), 0.85f, std::sqrt(105.0f + 2.0f * 6.5f * 44.0f) * 3.6f},
        {"grip falls to 70 % at skill 0.5", bend(1, 0.5f), 0.5f, std::sqrt(4.2f * 20.0f + 52.0f) * 3.6f},
        {"and rises to 105 % at 1.2 and above", bend(1, 0.5f), 2.0f, std::sqrt(6.3f * 20.0f + 52.0f) * 3.6f},
        {"a close hairpin is held at the floor", bend(1, 3.0f, 5.0f), 0.85f, 32.0f * 0.7f},
        {"no bend, no limit", bend(3, 0.0f), 0.85f, largest},
        {"a bend beyond 160 m does not count", bend(17, 0.5f), 0.85f, largest},
    };
    Platform::GameObject& object = Platform::GameObject::Create("Bot");
    for (const Case& c : cases) {
        // Each case gets a new component on the same object, so no skill or path carries over from
        // the case before.
        BotDriver& bot = object.AddComponent<BotDriver>();
        bot.Init(c.path, false, 0, 0);
        bot.skill = c.skill;
        // Without a limit the result is exactly the largest float, so it is compared without a
        // tolerance.
        if (c.kmh == largest)
            EXPECT_EQ(bot.SafeSpeedKmh(), largest) << c.name;
        else
            EXPECT_NEAR(bot.SafeSpeedKmh(), c.kmh, 0.01f) << c.name;
    }
    // Checks the expected formula itself against a number worked out by hand: sqrt(105 + 52) =
    // 12.53 m/s, which is 45.1 km/h.
    EXPECT_NEAR(cases[0].kmh, 45.1f, 0.05f);
}

} // namespace ScenarioTest
