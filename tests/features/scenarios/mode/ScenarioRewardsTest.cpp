/*
 * Checks what a win pays and records. The first two tests feed numbers straight to the coin and
 * star rules without booting the game. The third boots it and plays four runs in a row, comparing
 * the result, wallet, events, progress and owned cars after them. Its runs build on each other:
 * the stars saved by one decide what a later one pays.
 */
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "game/core/services/GameEvents.h"
#include "platform/base/Log.h"

// Coins, stars, progress and the reward car: stages that are won on their first
// running frame (a bulldozer stage that asks for no crates), so the rules of the
// win stand out.
namespace CareerTest {

namespace {

// With a target of zero crates the win comes within a frame or so of the start, far below the 10
// seconds of star3, so a run earns three stars. The reward is left as the one thing that differs
// between stages.
ScenarioStage Quick(const std::string& _id, int32_t _reward) {
    ScenarioStage stage = OpenStage(_id, ScenarioType::Bulldozer);
    stage.target = 0.0f;
    stage.star2 = 20.0f;
    stage.star3 = 10.0f;
    stage.reward = _reward;
    return stage;
}

// previous is the best star count before the run; zero means the stage was not cleared yet.
struct CoinCase {
    int32_t reward;
    int stars;
    int previous;
    int coins;
};

} // namespace

// A first clear pays the reward plus a quarter for each star after the first: 1000 with three
// stars gives 1500. A replay pays 30 percent plus a quarter for each star gained: from one star to
// three, 300 + 500 = 800. Fewer stars than before take nothing off. Halves go to the even number:
// 1562.5 becomes 1562 and 301.5 becomes 302.
TEST(ScenarioCoins, FirstClearsAndReplaysRoundHalvesToEven) {
    for (const CoinCase& c :
         {CoinCase{1000, 3, 0, 1500}, CoinCase{1000, 2, 0, 1250}, CoinCase{1000, 1, 0, 1000}, CoinCase{1000, 3, 1, 800},
          CoinCase{1000, 1, 3, 300}, CoinCase{1000, 3, 3, 300}, CoinCase{1000, 2, 3, 300}, CoinCase{1250, 2, 0, 1562},
          CoinCase{1005, 1, 1, 302}, CoinCase{1005, 2, 1, 553}, CoinCase{0, 3, 0, 0}}) {
        EXPECT_EQ(ScenarioMode::Coins(c.reward, c.stars, c.previous), c.coins)
            << c.reward << " " << c.stars << " after " << c.previous;
    }
}

// A value exactly on a mark earns it, and one that misses both still has one star, as StarsFor
// judges a stage already won. The type value 9 counts upward like the scores: 50 is past 40, so
// three stars.
TEST(ScenarioStars, MarksCountInTheDirectionOfTheType) {
    struct StarCase {
        ScenarioType type;
        float value;
        int stars;
    };
    ScenarioCategory category;
    // Times, places and crate times: 3 stars up to 30, 2 up to 40. Scores and air: 3 from 40, 2 from 30.
    for (const StarCase& c :
         {StarCase{ScenarioType::CheckpointRun, 30.0f, 3}, StarCase{ScenarioType::CheckpointRun, 31.0f, 2},
          StarCase{ScenarioType::CheckpointRun, 41.0f, 1}, StarCase{ScenarioType::Race, 30.0f, 3},
          StarCase{ScenarioType::Bulldozer, 40.0f, 2}, StarCase{ScenarioType::Delivery, 99.0f, 1},
          StarCase{ScenarioType::Drift, 40.0f, 3}, StarCase{ScenarioType::Drift, 39.0f, 2},
          StarCase{ScenarioType::CrashTest, 29.0f, 1}, StarCase{ScenarioType::Stunt, 30.0f, 2},
          StarCase{static_cast<ScenarioType>(9), 50.0f, 3}}) {
        ScenarioStage stage;
        stage.type = c.type;
        // The two marks swap with the direction, so that star3 is the harder one in both cases.
        const bool lower = stage.lowerIsBetter();
        stage.star3 = lower ? 30.0f : 40.0f;
        stage.star2 = lower ? 40.0f : 30.0f;
        // No scene or session is needed for this rule. The category and stage are declared before
        // the mode and so outlive it.
        ScenarioMode mode(category, stage);
        EXPECT_EQ(mode.StarsFor(c.value), c.stars) << int(c.type) << " " << c.value;
    }
}

class ScenarioRewards : public CareerFixture {};

// The category holds two stages, so the car is due when the second one also reaches three stars,
// and not again on the replays.
TEST_F(ScenarioRewards, TheCategoryCarComesOnceWithTheLastStarAndReplaysPayTheirShare) {
    ScenarioCatalog catalog;
    catalog.categories.push_back(
        Category("quick", {Quick("quick_one", 1000), Quick("quick_two", 20000)}, "reward_car"));
    Start(&catalog);
    std::vector<std::string> completed;
    // The listener writes to a local of this test, so the token is kept to take it off before the
    // test ends.
    const auto token = Bentfold::GameEvents::scenarioCompleted.Add(
        [&](const std::string& _category, const std::string& _stage, int32_t _stars) {
            completed.push_back(_category + "/" + _stage + "/" + std::to_string(_stars));
        });

    struct Run {
        const char* stage;
        int previous;
        int coins;
        bool car;
    };
    // The second stage's first clear is 20000 + 2 x 5000 = 30000: the wallet's stage limit pays 13500.
    const Run runs[] = {{"quick_one", 0, 1500, false},
                        {"quick_two", 0, 13500, true},
                        {"quick_two", 3, 6000, false},
                        {"quick_one", 3, 300, false}};
    int plays = 0;
    // The order of the runs is part of the test. The third pays 30 percent of 20000, 6000, which
    // stays under the limit that cut the second; the fourth pays 30 percent of 1000.
    for (const Run& run : runs) {
        Platform::LogCapture capture;
        const int64_t before = Coins();
        ScenarioMode& mode = Launch("quick", run.stage);
        Go();
        ASSERT_TRUE(RunUntil([&] { return mode.phase() == ScenarioPhase::Won; }, 5)) << run.stage;
        // Read before the exit to the garage, which ends the mode that owns the result.
        const Bentfold::Scenarios::ScenarioResult& result = mode.result();
        EXPECT_TRUE(result.won);
        EXPECT_EQ(result.stars, 3);
        EXPECT_EQ(result.previousStars, run.previous);
        EXPECT_EQ(result.coins, run.coins) << run.stage;
        EXPECT_EQ(Coins() - before, run.coins) << "the result shows what the wallet paid";
        // The last two runs also end with all stars in the category, but the car was given in the
        // second.
        EXPECT_EQ(result.vehicleReward != nullptr, run.car) << run.stage;
        EXPECT_EQ(result.newBest, run.previous == 0) << "the same time again is no new best";
        EXPECT_TRUE(result.failKey.empty());
        EXPECT_EQ(Session()->state(), Bentfold::Gameplay::SessionState::Results);
        EXPECT_FALSE(Session()->driver()->enabled());
        const auto* record = Record(run.stage);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->stars, 3);
        EXPECT_FLOAT_EQ(record->best, result.best);
        ++plays;
        // Each run starts from the garage again, so the exit has to finish loading before the next
        // launch.
        Session()->ExitToGarage();
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 300));
        EXPECT_EQ(Mode(), nullptr) << "leaving ended the mode";
    }
    EXPECT_TRUE(Owns("reward_car"));
    // The event comes with replays too, four times in the order played.
    EXPECT_EQ(completed, (std::vector<std::string>{"quick/quick_one/3", "quick/quick_two/3", "quick/quick_two/3",
                                                   "quick/quick_one/3"}));
    // The progress and the save are on disk.
    const auto progress = Platform::Files::ReadText(folder + "/scenarios.json");
    ASSERT_TRUE(progress);
    // These searches match the file's exact text: no spaces, and the id right before the stars.
    EXPECT_NE(progress->find(R"("rewardedCategories":["quick"])"), std::string::npos) << *progress;
    EXPECT_NE(progress->find(R"("id":"quick_two","stars":3)"), std::string::npos) << *progress;
    Bentfold::GameEvents::scenarioCompleted.Remove(token);
}

} // namespace CareerTest
