/*
 * Each test builds a catalog in memory, hands it to Start, launches a stage by its category and
 * stage ids, and calls Go to get past the countdown, before which neither time nor hits count. The
 * outcome is then read from the mode's phase and result and from the stage's saved record. That
 * record outlives a launch, so a second launch in the same test sees the plays and stars of the
 * first. A mode belongs to one session: after a restart or a return to the garage it has to be
 * fetched anew.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CareerFixture.h"
#include "features/scenarios/bots/BotDriver.h"
#include "features/scenarios/bots/ScenarioBots.h"
#include "features/scenarios/course/CourseView.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "runtime/components/KvSoftBody.h"

// Every stage type started through the service on the fixture track, won and
// lost: by driving where the first car can drive it, else by scripted state
// (impacts raised on the car, its nodes pushed, crates moved).
namespace CareerTest {

using Bentfold::Vehicles::ImpactLevel;

class ScenarioTypes : public CareerFixture {
protected:
    // Waits until the garage is back, so that the next Launch in the same test starts from there.
    // It returns void because the ASSERT macros need that.
    void Leave() {
        Session()->ExitToGarage();
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 300));
    }
};

TEST_F(ScenarioTypes, ACheckpointRunIsDrivenThroughItsGatesAndRetried) {
    ScenarioStage run = Stage("run", ScenarioType::CheckpointRun);
    // The marks of a timed stage are upper limits, so the three-star mark is the smaller number.
    run.star3 = 100.0f;
    run.star2 = 200.0f;
    ScenarioCatalog catalog;
    // The second stage gives the result a next stage to point to.
    catalog.categories.push_back(Category("runs", {run, Stage("run_next", ScenarioType::CheckpointRun)}));
    Start(&catalog);
    ScenarioMode& mode = Launch("runs", "run");
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "runs");
    ASSERT_NE(Car(), nullptr);
    EXPECT_NEAR(Session()->spawnPosition().y, 0.6f, 1e-5f);
    EXPECT_NEAR(Session()->spawnPosition().z, -200.0f, 1e-5f);
    EXPECT_EQ(mode.course()->gateCount(), 2);
    EXPECT_FALSE(Session()->driver()->enabled()) << "the countdown holds the player";
    Seconds(1.0);
    EXPECT_EQ(mode.phase(), ScenarioPhase::Countdown);
    // One second has passed and about 2.0 remain, so the countdown begins near 3.
    EXPECT_NEAR(mode.countdown(), 2.0f, 0.05f);
    EXPECT_TRUE(Car()->input.handbrake);
    EXPECT_EQ(mode.elapsed(), 0.0f) << "time counts only while running";
    Go();
    EXPECT_TRUE(Session()->driver()->enabled());

    Session()->driver()->touch.gas = true;
    // nextGate counts from zero, so 1 means that the first of the two gates is behind the car. The
    // target is then the second gate at z -180, while a respawn goes back to the first at z -190.
    ASSERT_TRUE(RunUntil([&] { return mode.nextGate() == 1; }, 2000));
    runner->RunFrame();
    ASSERT_TRUE(mode.nextTarget());
    EXPECT_NEAR(mode.nextTarget()->z, -180.0f, 1e-4f);
    Vec3 position;
    Platform::Quat rotation;
    mode.RespawnPoint(position, rotation);
    EXPECT_NEAR(position.z, -190.0f, 1e-4f) << "respawns go to the last gate passed";
    EXPECT_NEAR(position.y, 1.2f, 1e-4f);
    // Turning the forward axis by the respawn rotation still gives +z, so the car faces along the
    // path, from -190 towards -180.
    EXPECT_NEAR((rotation * Vec3{0.0f, 0.0f, 1.0f}).z, 1.0f, 1e-5f);
    DriveUntilDecided(30.0);
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    EXPECT_EQ(mode.lap(), 1);
    EXPECT_FALSE(mode.nextTarget().has_value());
    EXPECT_FLOAT_EQ(mode.result().value, mode.elapsed());
    EXPECT_EQ(mode.result().stars, 3);
    EXPECT_EQ(mode.result().coins, 1500);
    ASSERT_NE(mode.result().next, nullptr);
    EXPECT_EQ(mode.result().next->id, "run_next");
    EXPECT_TRUE(Car()->input.handbrake) << "the car is braked at the end";
    // Copied now, because the restart below replaces the mode this value is read from.
    const float firstTime = mode.result().value;

    // The pause menu's restart: a new mode for the same stage in a new session.
    const ScenarioMode* first = &mode;
    Session()->Restart(Session()->mode()->Retry());
    // The old mode is used only as an address to tell the new one from it. The session is compared
    // too, so that the wait ends only when the new mode is attached to the current session.
    ASSERT_TRUE(
        RunUntil([&] { return Mode() && Mode() != first && Session() && Mode()->session() == Session(); }, 900));
    ScenarioMode& again = *Mode();
    EXPECT_EQ(again.phase(), ScenarioPhase::Countdown);
    Go();
    DriveUntilDecided(30.0);
    ASSERT_EQ(again.phase(), ScenarioPhase::Won);
    EXPECT_EQ(again.result().previousStars, 3);
    // 300 is 30 % of 1000, not of the 1500 paid for the first win with three stars.
    EXPECT_EQ(again.result().coins, 300) << "a replay without more stars pays 30 %";
    // The best of a timed stage is the smaller value, whichever of the two runs it came from.
    EXPECT_FLOAT_EQ(again.result().best, std::min(firstTime, again.result().value));
    EXPECT_EQ(Record("run")->plays, 2);
}

TEST_F(ScenarioTypes, ADeliveryIsWonWithinItsHardHitsAndLostBeyondThem) {
    ScenarioStage delivery = Stage("delivery", ScenarioType::Delivery);
    // The limit is the number of hard hits still allowed: one hit wins below, and the second one
    // loses.
    delivery.damageLimit = 1.0f;
    delivery.star3 = 100.0f;
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("loads", {delivery}));
    Start(&catalog);
    ScenarioMode& mode = Launch("loads", "delivery");
    Impact(ImpactLevel::Strong);
    EXPECT_EQ(mode.hardHits(), 0) << "hits count only while running";
    Go();
    Impact(ImpactLevel::Medium);
    Impact(ImpactLevel::Weak);
    // Medium counts as a hard hit and Weak does not; the Strong one raised during the countdown
    // was dropped.
    EXPECT_EQ(mode.hardHits(), 1);
    DriveUntilDecided(30.0);
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    Leave();

    ScenarioMode& broken = Launch("loads", "delivery");
    Go();
    Impact(ImpactLevel::Medium);
    Impact(ImpactLevel::Strong);
    // The loss comes from the second hit itself, so a few frames are enough and the car need not
    // drive.
    ASSERT_TRUE(RunUntil(Decided, 5));
    EXPECT_EQ(broken.phase(), ScenarioPhase::Lost);
    EXPECT_EQ(broken.result().failKey, "sc.fail.cargo");
    EXPECT_EQ(Record("delivery")->plays, 2);
    EXPECT_EQ(Record("delivery")->stars, 3) << "a loss keeps the earlier stars";
}

TEST_F(ScenarioTypes, ARaceIsWonAheadOfAHeldBotAndLostBehindOneThatFinished) {
    ScenarioStage race = Stage("race", ScenarioType::Race);
    race.bots = 1;
    race.botVehicle = "direda_zizi";
    race.botConfiguration = "hatchback";
    // Target and marks are finishing places here. Second place misses the target of 1, so the race
    // is lost although the two-star mark is 2.
    race.target = 1.0f;
    race.star2 = 2.0f;
    race.star3 = 1.0f;
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("races", {race}));
    Start(&catalog);

    ScenarioMode& mode = Launch("races", "race");
    // The bot's car arrives some time after the launch. Waiting for two racers, the player and the
    // bot, makes sure that bots() below has an entry.
    ASSERT_TRUE(RunUntil([&] { return mode.racers() == 2; }, 200)) << "the bot's car arrives";
    Go();
    std::vector<Bentfold::Scenarios::BotDriver*> bots = mode.bots()->bots();
    ASSERT_EQ(bots.size(), 1u);
    // Ptr tests false once its object is gone, so the loop below can check it before each use.
    Platform::Ptr<Bentfold::Scenarios::BotDriver> bot(bots[0]);
    Session()->driver()->touch.gas = true;
    // The bot is kept on the grid.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (bot) bot->hold = true;
            return Decided();
        },
        3000));
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    EXPECT_EQ(mode.place(), 1);
    // The value of a won race is the place, not the time.
    EXPECT_EQ(mode.result().value, 1.0f);
    EXPECT_EQ(mode.result().stars, 3);
    Leave();

    ScenarioMode& lost = Launch("races", "race");
    ASSERT_TRUE(RunUntil([&] { return lost.racers() == 2; }, 200));
    Go();
    Platform::Ptr<Bentfold::Scenarios::BotDriver> winner(lost.bots()->bots()[0]);
    // The bot has reached the end of the path: it finishes first.
    winner->tracker->Reset(static_cast<int>(race.path.size()) - 1, 0);
    // Gives the bot time to notice that its tracker stands on the last point of the path. The
    // player drops to second place at once, but the race is decided only when the player finishes
    // too.
    Seconds(0.1);
    ASSERT_TRUE(winner->finished);
    EXPECT_EQ(lost.place(), 2);
    DriveUntilDecided(30.0);
    ASSERT_EQ(lost.phase(), ScenarioPhase::Lost);
    EXPECT_EQ(lost.result().failKey, "sc.fail.place");
    EXPECT_FLOAT_EQ(lost.result().value, lost.elapsed()) << "a lost race reports its time";
    EXPECT_EQ(lost.result().coins, 0);
    EXPECT_EQ(Record("race")->plays, 2);
}

TEST_F(ScenarioTypes, ADriftBanksItsComboAndLosesItOnAHardHit) {
    ScenarioStage drift = OpenStage("drift", ScenarioType::Drift);
    // The marks are scores here, so more is better and the three-star mark is the largest number.
    drift.target = 10.0f;
    drift.star2 = 30.0f;
    drift.star3 = 60.0f;
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("slides", {drift}));
    Start(&catalog);
    ScenarioMode& mode = Launch("slides", "drift");
    Go();
    int lost = 0;
    mode.comboLost.Add([&] { ++lost; });
    // The car slides at 40 km/h, 30 degrees off its heading.
    const auto slide = [&](double _seconds) {
        // The speed is corrected again in each frame, since the tyres and the ground keep changing
        // it between pushes.
        for (int i = 0; i < int(_seconds / Step); ++i) {
            const Vec3 forward = Car()->transform().forward();
            // The heading is flattened to the ground, turned by 30 degrees and scaled to 40 / 3.6,
            // about 11.1 m/s. Dividing by the flattened length keeps that speed when the car's
            // nose points up or down.
            const Vec3 wanted = Platform::Quat::Euler(0.0f, 30.0f, 0.0f) * Vec3{forward.x, 0.0f, forward.z} *
                                (40.0f / 3.6f / Platform::Length(Vec3{forward.x, 0.0f, forward.z}));
            const Vec3 now = Car()->frame()->linearVelocity();
            // Pushes by the difference between wanted and present velocity; y stays 0, so the
            // vertical motion is left to the simulation.
            Push({wanted.x - now.x, 0.0f, wanted.z - now.z});
            runner->RunFrame();
        }
    };
    slide(0.5);
    EXPECT_GT(mode.comboPoints(), 5.0f);
    Impact(ImpactLevel::Medium);
    // The hit throws the combo away instead of banking it, so the score stays at 0 as well.
    EXPECT_EQ(mode.comboPoints(), 0.0f);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(mode.score(), 0.0f);

    // Long enough for more than 2 s of it to count (the pushed speed swings through the 22 km/h floor).
    slide(5.0);
    EXPECT_GE(mode.comboMultiplier(), 1.5f);
    // Read while the drift still runs, because banking sets the points back to 0. Being over 60,
    // it is enough for three stars once banked.
    const float combo = mode.comboPoints() * mode.comboMultiplier();
    EXPECT_GT(combo, 60.0f);
    EXPECT_EQ(mode.score(), 0.0f) << "a running combo is not banked";
    ASSERT_TRUE(RunUntil(Decided, 400)) << "banked 1.2 s after the drift ends";
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    // At least the combo and not equal to it: the drift may earn a little more before it ends.
    EXPECT_GE(mode.score(), combo);
    EXPECT_FLOAT_EQ(mode.result().value, mode.score());
    EXPECT_EQ(mode.comboPoints(), 0.0f);
    EXPECT_EQ(mode.result().stars, 3);
}

TEST_F(ScenarioTypes, ACrashTestScoresItsImpacts) {
    ScenarioStage crash = OpenStage("crash", ScenarioType::CrashTest);
    crash.target = 500.0f;
    crash.star2 = 800.0f;
    crash.star3 = 1200.0f;
    crash.timeLimit = 3.0f;
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("crashes", {crash}));
    Start(&catalog);
    ScenarioMode& mode = Launch("crashes", "crash");
    Go();
    Seconds(0.5);
    std::vector<int> scored;
    // Listens only from here on, so the list holds just the impacts raised below.
    mode.crashScored.Add([&](ImpactLevel, int _points) { scored.push_back(_points); });
    Impact(ImpactLevel::Light);
    Impact(ImpactLevel::Strong);
    Impact(ImpactLevel::Weak);
    // Strong gives 600 and Weak 100, while Light scores nothing and is not announced.
    EXPECT_EQ(scored, (std::vector<int>{600, 100})) << "at rest: the bases alone";
    Seconds(0.05);
    EXPECT_EQ(mode.phase(), ScenarioPhase::Running);
    // The 700 points so far are past the target of 500, yet the stage keeps running. Medium adds
    // 250, which makes 950: over the two-star mark of 800 and under the 1200 that would end the
    // stage early.
    Impact(ImpactLevel::Medium);
    Seconds(0.05);
    EXPECT_EQ(mode.phase(), ScenarioPhase::Running) << "950 is short of the 3-star mark: the stage runs to its time";
    ASSERT_TRUE(RunUntil(Decided, 400));
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    EXPECT_EQ(mode.result().value, 950.0f);
    EXPECT_EQ(mode.result().stars, 2);
    // Strong and Medium are the two; Light and Weak are not hard hits.
    EXPECT_EQ(mode.hardHits(), 2);
}

TEST_F(ScenarioTypes, StuntAirCountsAcrossARespawnAndWinsAtTimeUp) {
    ScenarioStage stunt = OpenStage("stunt", ScenarioType::Stunt);
    stunt.target = 0.2f;
    // These marks are far above what one jump earns, so the stage cannot end early on three stars.
    // It runs to its time limit and wins with one star for passing 0.2.
    stunt.star2 = 50.0f;
    stunt.star3 = 60.0f;
    stunt.timeLimit = 6.0f;
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("air", {stunt}));
    Start(&catalog);
    ScenarioMode& mode = Launch("air", "stunt");
    Go();
    Seconds(0.5);
    Push({0.0f, 7.0f, 12.0f});
    ASSERT_TRUE(RunUntil([&] { return mode.score() > 0.4f; }, 300)) << "the car flies";
    const float before = mode.score();
    // Kept only to compare addresses: a respawn makes a new car, and Car() may be null in between,
    // which is why the wait checks both.
    const Bentfold::Vehicles::VehicleController* first = Car();
    Session()->Respawn();
    ASSERT_TRUE(RunUntil([&] { return Car() && Car() != first; }, 300));
    // Lets the mode run with the new car before the score is compared, so that a score restarted
    // from zero would show.
    Seconds(0.05);
    EXPECT_GE(mode.score(), before) << "the old car's air stays in the score";
    ASSERT_TRUE(RunUntil(Decided, 1000));
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won) << mode.result().failKey;
    EXPECT_GE(mode.result().value, before);
    EXPECT_EQ(mode.result().stars, 1);
}

TEST_F(ScenarioTypes, ABulldozerStageWinsWhenEnoughCratesAreInTheZone) {
    ScenarioStage bulldozer = OpenStage("bulldozer", ScenarioType::Bulldozer);
    bulldozer.zone = {0.0f, 0.0f, -150.0f};
    bulldozer.zoneRadius = 5.0f;
    // The target is a number of crates, while the star marks are times, where less is better.
    bulldozer.target = 2.0f;
    bulldozer.star3 = 30.0f;
    bulldozer.star2 = 40.0f;
    // Both crates start 10 away from the zone's centre, outside its radius of 5. The unknown prop
    // between them is logged and skipped, which leaves two crates.
    bulldozer.props = {{"crate", {10.0f, 0.0f, -150.0f}, 0.0f},
                       {"nothing", {0.0f, 0.0f, -140.0f}, 0.0f},
                       {"crate", {-10.0f, 0.0f, -150.0f}, 90.0f}};
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("dozers", {bulldozer}));
    // Has to exist before Launch, as the unknown prop is reported while the stage is set up.
    Platform::LogCapture capture;
    Start(&catalog);
    ScenarioMode& mode = Launch("dozers", "bulldozer");
    EXPECT_TRUE(capture.Contains("[Scenarios] bulldozer: unknown prop nothing"));
    ASSERT_TRUE(RunUntil([&] { return mode.crates().size() == 2; }, 100));
    Go();
    Seconds(0.1);
    EXPECT_EQ(mode.cratesInZone(), 0);
    ASSERT_TRUE(mode.nextTarget());
    EXPECT_EQ(mode.nextTarget()->z, -150.0f);
    // One off in x and one in z is about 1.41 from the centre, well inside the radius.
    mode.crates()[0]->transform().setPosition({1.0f, 0.0f, -151.0f});
    Seconds(0.1);
    EXPECT_EQ(mode.cratesInZone(), 1);
    EXPECT_EQ(mode.phase(), ScenarioPhase::Running);
    // Only the distance along the ground counts: 4.9 is inside the radius of 5, while with the
    // height of 3 it would be about 5.75 and outside.
    mode.crates()[1]->transform().setPosition({-4.9f, 3.0f, -150.0f});
    ASSERT_TRUE(RunUntil(Decided, 5));
    ASSERT_EQ(mode.phase(), ScenarioPhase::Won);
    EXPECT_FLOAT_EQ(mode.result().value, mode.elapsed());
    EXPECT_EQ(mode.result().stars, 3);
}

TEST_F(ScenarioTypes, EachLossCarriesItsFailKeyAndCountsAPlay) {
    // One row per loss. The ids differ so that each stage has its own record, which must show
    // exactly one play.
    struct Loss {
        const char* id;
        ScenarioType type;
        const char* key;
    };
    const Loss losses[] = {{"run_late", ScenarioType::CheckpointRun, "sc.fail.time"},
                           {"race_late", ScenarioType::Race, "sc.fail.time"},
                           {"drift_short", ScenarioType::Drift, "sc.fail.score"},
                           {"crash_short", ScenarioType::CrashTest, "sc.fail.score"},
                           {"stunt_short", ScenarioType::Stunt, "sc.fail.score"},
                           {"delivery_late", ScenarioType::Delivery, "sc.fail.time"},
                           {"bulldozer_late", ScenarioType::Bulldozer, "sc.fail.time"},
                           {"run_fell", ScenarioType::CheckpointRun, "sc.fail.fell"}};
    std::vector<ScenarioStage> stages;
    for (const Loss& loss : losses) {
        ScenarioStage stage = Stage(loss.id, loss.type);
        stage.timeLimit = 0.5f;
        // Out of reach within half a second, so the drift, crash and stunt stages end short of
        // their score.
        stage.target = 100.0f;
        // Below the fall height from the start; the time runs out in the same frame as the fall.
        if (std::string(loss.key) == "sc.fail.fell") {
            stage.failOnFall = true;
            // The stage's car spawns at a height of about 0.6, already under 1.0. The expected key
            // shows that a fall goes before a timeout when both come together.
            stage.fallY = 1.0f;
            stage.timeLimit = 0.005f;
        }
        stages.push_back(stage);
    }
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("losses", stages));
    Start(&catalog);
    // Read before the first loss, so that the check after the loop covers all the stages together.
    const int64_t coins = Coins();
    for (const Loss& loss : losses) {
        ScenarioMode& mode = Launch("losses", loss.id);
        Go();
        ASSERT_TRUE(RunUntil(Decided, 200)) << loss.id;
        EXPECT_EQ(mode.phase(), ScenarioPhase::Lost) << loss.id;
        const Bentfold::Scenarios::ScenarioResult& result = mode.result();
        EXPECT_FALSE(result.won);
        EXPECT_EQ(result.failKey, loss.key) << loss.id;
        // A loss reports the time, also for the types whose win reports a score.
        EXPECT_FLOAT_EQ(result.value, mode.elapsed()) << loss.id;
        EXPECT_EQ(result.stars, 0);
        EXPECT_EQ(result.coins, 0);
        // Stays null although each stage but the last has another one after it in the category.
        EXPECT_EQ(result.next, nullptr);
        EXPECT_EQ(Session()->state(), Bentfold::Gameplay::SessionState::Results);
        ASSERT_NE(Record(loss.id), nullptr);
        EXPECT_EQ(Record(loss.id)->plays, 1);
        EXPECT_EQ(Record(loss.id)->stars, 0);
        // Leaving ends the mode: its course goes and the driver is back.
        Platform::Ptr<Platform::GameObject> course(mode.course()->root());
        Bentfold::Gameplay::PlayerDriver* driver = Session()->driver();
        // The mode ends inside this call: Mode() is null and the driver enabled before another
        // frame runs. The course object is checked only after the garage has loaded, through a Ptr
        // taken while the mode still existed.
        Session()->ExitToGarage();
        EXPECT_EQ(Mode(), nullptr);
        EXPECT_TRUE(driver->enabled());
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 300));
        EXPECT_FALSE(course);
    }
    EXPECT_EQ(Coins(), coins);
}

} // namespace CareerTest
