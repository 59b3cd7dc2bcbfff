/*
 * Raises game events, moves a settable clock and checks the counters, daily draws, claims, payouts
 * and titles that follow. An event feeds two sets of counters: today's, which dailies read, and
 * the lifetime ones, which achievements read. A claim pays through the wallet and marks the
 * mission. The service is static and keeps its state in memory, so a missions file written by hand
 * counts only after Restart. Moving the clock does nothing by itself; the next access to the
 * service notices the new date. Stored reads a counter from the file, not from memory, and gives
 * -1 when there is no such entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MissionsTestSupport.h"
#include "features/missions/DailyDraw.h"
#include "features/missions/MissionService.h"
#include "game/core/services/GameEvents.h"
#include "platform/base/Log.h"

using namespace Bentfold;
using namespace Bentfold::Missions;

namespace {

class Missions : public MissionsTest::Fixture {
protected:
    // Enough of every metric for any daily of the pool.
    static void PlayEverything() {
        // The expected counts of claimable missions below hang on these numbers: 20 km, 200 and 5
        // reach the first tier of their achievements, while 30000 coins, three runs and two wins
        // stay below theirs. The 1 km of each finished run is not added, so the lifetime distance
        // stays at 20.
        GameEvents::RunProgress(20, 200, 5);
        for (int i = 0; i < 3; ++i) GameEvents::RunFinished(1, 1, 1, 0);
        for (int i = 0; i < 2; ++i) GameEvents::ScenarioCompleted("city", "s1", 3);
        GameEvents::CoinsEarned(30000);
        GameEvents::VehiclePainted("pickup");
        GameEvents::VehicleTuned("pickup");
    }

    static std::vector<std::string> DailyIds() {
        std::vector<std::string> ids;
        // Copies the ids in the order drawn, so a list taken before a restart or midnight can be
        // compared with a later one.
        for (const MissionDef* mission : MissionService::dailies()) ids.push_back(mission->id);
        return ids;
    }

    static std::string DayOf(const Platform::LocalDateTime& _date) {
        char key[16];
        // Zero-padded to eight digits, the form the file stores: 3 February 2025 gives "20250203".
        std::snprintf(key, sizeof key, "%04d%02d%02d", _date.year, _date.month, _date.day);
        return key;
    }
};

} // namespace

TEST_F(Missions, ThePoolAndTheAchievementsAreTheTables) {
    const std::vector<MissionDef>& pool = MissionService::dailyPool();
    ASSERT_EQ(pool.size(), 12u);
    EXPECT_EQ(pool.front().id, "d_km5");
    EXPECT_EQ(pool.back().id, "d_tune");
    // The goal comes from the table and not from the id: this one asks for 30000.
    const MissionDef& coins = Mission("d_coins5k");
    EXPECT_EQ(coins.goal, 30000);
    EXPECT_EQ(coins.reward, 3000);
    EXPECT_TRUE(std::all_of(pool.begin(), pool.end(), [](const MissionDef& m) { return m.daily; }));

    const std::vector<MissionDef>& achievements = MissionService::achievements();
    ASSERT_EQ(achievements.size(), 24u);
    const char* order[] = {"DriveKm",    "TopSpeed", "LongestAir",  "ScenarioWins",
                           "ThreeStars", "Garage",   "CoinsEarned", "Runs"};
    for (size_t i = 0; i < achievements.size(); ++i) {
        // Eight metrics with three tiers each, in table order: i = 7 is metric 7 / 3 = 2 and tier
        // index 1, so "a_LongestAir_1", and Tier counts from 1 and gives 2.
        EXPECT_EQ(achievements[i].id, std::string("a_") + order[i / 3] + "_" + std::to_string(i % 3));
        EXPECT_FALSE(achievements[i].daily);
        EXPECT_EQ(MissionService::Tier(achievements[i]), int(i % 3) + 1);
    }
    EXPECT_EQ(Mission("a_CoinsEarned_2").goal, 2500000);
    EXPECT_EQ(Mission("a_CoinsEarned_2").reward, 75000);
    EXPECT_EQ(Mission("a_Garage_1").goal, 8);
    EXPECT_EQ(Mission("a_LongestAir_0").icon, "\xEE\x94\xB9");
}

// Each game event moves its metric, today's and the lifetime value alike;
// progress and coins only mark the state changed, the others write the file.
TEST_F(Missions, CountersFollowEachGameEvent) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* metric;
        float value;
        bool writes;
    };
    // A lambda may raise several events, which shows how a metric combines them: distances add up
    // (1.5 + 2 = 3.5), speeds keep the maximum (140, then 100, stays 140). The values are exact in
    // binary, so they can be compared with EXPECT_EQ.
    const std::vector<Case> cases = {
        {"run progress: km", [] { GameEvents::RunProgress(2.5f, 90, 1.25f); }, "DriveKm", 2.5f, false},
        {"run progress: top speed", [] { GameEvents::RunProgress(2.5f, 90, 1.25f); }, "TopSpeed", 90, false},
        {"run progress: longest air", [] { GameEvents::RunProgress(2.5f, 90, 1.25f); }, "LongestAir", 1.25f, false},
        {"0 km still takes the maxima", [] { GameEvents::RunProgress(0, 140, 3); }, "TopSpeed", 140, false},
        {"a lower top speed keeps the maximum",
         [] {
             GameEvents::RunProgress(0, 140, 3);
             GameEvents::RunProgress(0, 100, 1);
         },
         "TopSpeed", 140, false},
        {"reports add up their km",
         [] {
             GameEvents::RunProgress(1.5f, 10, 0);
             GameEvents::RunProgress(2, 10, 0);
         },
         "DriveKm", 3.5f, false},
        {"run finished", [] { GameEvents::RunFinished(3, 100, 2, 0.5f); }, "Runs", 1, true},
        {"stage won with 3 stars", [] { GameEvents::ScenarioCompleted("c", "s", 3); }, "ThreeStars", 1, true},
        {"stage won", [] { GameEvents::ScenarioCompleted("c", "s", 2); }, "ScenarioWins", 1, true},
        {"coins earned through the wallet", [] { GameServices::Get<Wallet>()->Add(1200, CoinSource::Run); },
         "CoinsEarned", 1200, false},
        {"painted", [] { GameEvents::VehiclePainted("pickup"); }, "Paints", 1, true},
        {"tuned", [] { GameEvents::VehicleTuned("pickup"); }, "Tunes", 1, true},
        {"purchased, which no mission asks for", [] { GameEvents::VehiclePurchased("van"); }, "Purchases", 1, true},
    };
    for (const Case& c : cases) {
        // Restart reads the file, so it has to be gone first, or the counters of the last case
        // would be added to.
        std::filesystem::remove(MissionsPath());
        Restart();
        c.raise();
        SCOPED_TRACE(c.what);
        if (c.writes) {
            EXPECT_EQ(Stored("counters", c.metric), c.value);
            EXPECT_EQ(Stored("dayCounters", c.metric), c.value);
        } else {
            // No file yet, and one after the flush: the event changed the state in memory and
            // marked it dirty, but did not write it.
            EXPECT_FALSE(Platform::Files::Exists(MissionsPath()));
            MissionService::FlushIfDirty();
            EXPECT_EQ(Stored("counters", c.metric), c.value);
            EXPECT_EQ(Stored("dayCounters", c.metric), c.value);
        }
    }
    // Two stars win a stage but are no three-star result.
    std::filesystem::remove(MissionsPath());
    Restart();
    GameEvents::ScenarioCompleted("c", "s", 2);
    // -1 means that the file has no entry for the metric at all, which is more than a count of 0.
    EXPECT_EQ(Stored("counters", "ThreeStars"), -1);
}

// Listeners hear every change of the counters and every write.
TEST_F(Missions, ChangedFollowsProgressAndWrites) {
    int raised = 0;
    MissionService::changed.Add([&raised] { ++raised; });
    GameEvents::RunProgress(1, 0, 0);
    EXPECT_EQ(raised, 1);
    GameEvents::CoinsEarned(10);
    EXPECT_EQ(raised, 2);
    // This event changes a counter and also writes the file, yet listeners are called once for
    // both. With everything written, the flush that follows finds nothing to do and stays silent.
    GameEvents::VehicleTuned("pickup");
    EXPECT_EQ(raised, 3);
    MissionService::FlushIfDirty();
    EXPECT_EQ(raised, 3);
    // The listener holds a reference to the local counter, while the event outlives this test, so
    // it has to be removed here.
    MissionService::changed.Clear();
}

TEST_F(Missions, ProgressReadsTodayForDailiesAndTheLifetimeForAchievements) {
    GameEvents::RunProgress(7.3f, 0, 0);
    clock.SetLocalNow({2024, 3, 15, 9, 0, 0});
    // This report is the first access on the 15th. The day must change before the 4 km are
    // counted, or they would be cleared with the old day's counters. Today then holds 4 of 5 km,
    // the lifetime 7.3 + 4 = 11.3 of 10.
    GameEvents::RunProgress(4, 0, 0);
    EXPECT_FLOAT_EQ(MissionService::Progress(Mission("d_km5")), 4);
    EXPECT_FLOAT_EQ(MissionService::Progress(Mission("a_DriveKm_0")), 11.3f);
    EXPECT_TRUE(MissionService::IsDone(Mission("a_DriveKm_0")));
    EXPECT_FALSE(MissionService::IsDone(Mission("d_km5")));
}

// One date draws the same three dailies on every run, of three different
// metrics, all from the pool; other dates draw other ones.
TEST_F(Missions, TheDailyDrawFollowsTheDate) {
    const std::vector<std::string> first = DailyIds();
    ASSERT_EQ(first.size(), 3u);
    Restart();
    EXPECT_EQ(DailyIds(), first);
    EXPECT_EQ(DailyDraw::Draw("20240314", MissionService::dailyPool(), 3), first);

    std::set<std::vector<std::string>> draws;
    for (int day = 1; day <= 28; ++day) {
        const std::string key = DayOf({2025, 2, day, 0, 0, 0});
        const std::vector<std::string> ids = DailyDraw::Draw(key, MissionService::dailyPool(), 3);
        ASSERT_EQ(ids.size(), 3u) << key;
        std::set<Metric> metrics;
        for (const std::string& id : ids) metrics.insert(Mission(id).metric);
        // A set drops duplicates, so a size of 3 means that no two of the missions share a metric.
        EXPECT_EQ(metrics.size(), 3u) << key;
        draws.insert(ids);
    }
    // Dates may share a draw, so only more than 20 of the 28 have to differ. The lists keep their
    // order: the same ids in another order count as another draw.
    EXPECT_GT(draws.size(), 20u);
    // The draw is fixed for good: a stored file keeps its meaning across builds.
    EXPECT_EQ(DailyDraw::Hash("20240314"), 0xe284da5du);
}

// At local midnight the first access starts the new day: new dailies, today's
// counters and daily claims gone, lifetime counters and achievement claims kept.
TEST_F(Missions, LocalMidnightStartsANewDay) {
    clock.SetLocalNow({2024, 3, 14, 23, 59, 50});
    PlayEverything();
    const std::vector<std::string> before = DailyIds();
    // Refers to the mission itself and not to its place in today's list, so it still means
    // yesterday's daily when it is checked after midnight.
    const MissionDef& daily = *MissionService::dailies().front();
    ASSERT_TRUE(MissionService::Claim(daily, 1));
    ASSERT_TRUE(MissionService::Claim(Mission("a_DriveKm_0"), 1));
    EXPECT_EQ(MissionService::untilReset().count(), 10);

    clock.Advance(9);
    EXPECT_EQ(DailyIds(), before);
    EXPECT_TRUE(MissionService::IsClaimed(daily));
    clock.Advance(1);
    // At 00:00:00 the time left is a whole day, not 0. This call is also the first access of the
    // new day.
    EXPECT_EQ(MissionService::untilReset().count(), 24 * 3600);
    EXPECT_EQ(DailyIds(), DailyDraw::Draw("20240315", MissionService::dailyPool(), 3));
    for (const MissionDef* mission : MissionService::dailies()) {
        EXPECT_EQ(MissionService::Progress(*mission), 0) << mission->id;
        EXPECT_FALSE(MissionService::IsClaimed(*mission)) << mission->id;
    }
    EXPECT_FALSE(MissionService::IsClaimed(daily));
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
    EXPECT_FLOAT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 20);
    // The new day reaches the file with the next write.
    MissionService::FlushIfDirty();
    // The flush writes only because the change of day marked the state dirty; no event was raised
    // since.
    EXPECT_EQ(StoredMissions()["day"], "20240315");
    EXPECT_EQ(Stored("dayCounters", "DriveKm"), -1);
    EXPECT_EQ(Stored("counters", "DriveKm"), 20);
}

// Skipped days and a clock set back: each date the game meets gets its own
// draw, and nothing of the lifetime is lost.
TEST_F(Missions, ASkippedDayAndAClockSetBack) {
    PlayEverything();
    // With this tier claimed, the 20 km have nothing more to offer: they do not reach the second
    // tier. That is why two achievements, not three, are left to claim after the day changes
    // below.
    ASSERT_TRUE(MissionService::Claim(Mission("a_DriveKm_0"), 1));

    // An hour back on the same date changes nothing.
    const std::vector<std::string> today = DailyIds();
    const MissionDef& daily = *MissionService::dailies().front();
    ASSERT_TRUE(MissionService::Claim(daily, 1));
    clock.SetLocalNow({2024, 3, 14, 11, 0, 0});
    EXPECT_EQ(DailyIds(), today);
    EXPECT_TRUE(MissionService::IsClaimed(daily));
    // Today's counters must survive the hour back. The file can stand in for the expected value,
    // as the claim above has just written it.
    EXPECT_EQ(MissionService::Progress(daily), Stored("dayCounters", Metrics::Name(daily.metric).data()));
    const int64_t coins = wallet->coins();

    clock.SetLocalNow({2024, 3, 17, 8, 0, 0});
    EXPECT_EQ(DailyIds(), DailyDraw::Draw("20240317", MissionService::dailyPool(), 3));
    // Only achievements, of what the lifetime reaches: top speed and air.
    EXPECT_EQ(MissionService::claimable(), 2);
    // A date before the stored one starts a new day too: what counts is that the date differs, not
    // that it is later.
    clock.SetLocalNow({2024, 3, 12, 8, 0, 0});
    EXPECT_EQ(DailyIds(), DailyDraw::Draw("20240312", MissionService::dailyPool(), 3));
    for (const MissionDef* mission : MissionService::dailies()) EXPECT_EQ(MissionService::Progress(*mission), 0);
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
    EXPECT_FLOAT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 20);
    EXPECT_GE(MissionService::untilReset().count(), 1);
    EXPECT_LE(MissionService::untilReset().count(), 24 * 3600);
    EXPECT_EQ(wallet->coins(), coins);

    MissionService::FlushIfDirty();
    Restart();
    EXPECT_EQ(StoredMissions()["day"], "20240312");
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
}

// A file of today's date whose draw is not whole (two ids, an id of no
// mission) is drawn again, which also clears today's counters and daily claims.
TEST_F(Missions, AnIncompleteDrawOfTodayIsDrawnAgain) {
    // The third list has three known ids, but d_km5 and d_km15 share the DriveKm metric, so it is
    // no valid draw either. The file claims a daily and an achievement, to show that only the
    // daily claim goes.
    for (const char* dailies :
         {R"(["d_km5","d_air2"])", R"(["d_km5","d_air2","d_gone"])", R"(["d_km5","d_km15","d_air2"])"}) {
        WriteMissions(std::string(R"({"version":1,"day":"20240314","dailies":)") + dailies +
                      R"(,"dayCounters":[{"key":"DriveKm","value":9}],"counters":[{"key":"DriveKm","value":9}],)"
                      R"("claimed":["d_km5","a_DriveKm_0"]})");
        Restart();
        EXPECT_EQ(DailyIds(), DailyDraw::Draw("20240314", MissionService::dailyPool(), 3)) << dailies;
        EXPECT_EQ(MissionService::Progress(Mission("d_km5")), 0) << dailies;
        EXPECT_FALSE(MissionService::IsClaimed(Mission("d_km5"))) << dailies;
        EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0"))) << dailies;
        EXPECT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 9) << dailies;
    }
}

// Only the first unclaimed tier of a metric can be claimed; once all three
// are, the last one stays on show and cannot be claimed again.
TEST_F(Missions, AchievementsAreClaimedTierByTier) {
    // 250 km reach all three tiers at once, so from here on the order of the claims alone decides
    // what can be claimed, not the progress.
    GameEvents::RunProgress(250, 0, 0);
    const MissionDef& first = Mission("a_DriveKm_0");
    const MissionDef& second = Mission("a_DriveKm_1");
    const MissionDef& third = Mission("a_DriveKm_2");
    EXPECT_TRUE(MissionService::IsDone(second));
    EXPECT_FALSE(MissionService::IsCurrentTier(second));
    EXPECT_FALSE(MissionService::CanClaim(second));
    EXPECT_FALSE(MissionService::Claim(second, 1));
    EXPECT_EQ(MissionService::currentAchievements().front(), &first);

    ASSERT_TRUE(MissionService::Claim(first, 1));
    EXPECT_TRUE(MissionService::IsCurrentTier(second));
    EXPECT_TRUE(MissionService::CanClaim(second));
    EXPECT_EQ(MissionService::currentAchievements().front(), &second);
    ASSERT_TRUE(MissionService::Claim(second, 1));
    ASSERT_TRUE(MissionService::Claim(third, 1));

    // One entry for each of the eight metrics, in table order. DriveKm stays in front with its
    // last tier though nothing is left to claim there.
    const std::vector<const MissionDef*> current = MissionService::currentAchievements();
    ASSERT_EQ(current.size(), 8u);
    EXPECT_EQ(current.front(), &third);
    EXPECT_FALSE(MissionService::CanClaim(third));
    EXPECT_FALSE(MissionService::IsCurrentTier(third));
    EXPECT_EQ(current[1]->id, "a_TopSpeed_0");
    EXPECT_EQ(current.back()->id, "a_Runs_0");
}

TEST_F(Missions, ClaimableCountsTodaysDailiesAndTheCurrentTiers) {
    EXPECT_EQ(MissionService::claimable(), 0);
    PlayEverything();
    // All three dailies, and of the achievements: DriveKm 20 of 10, TopSpeed 200 of 150, LongestAir 5 of 3.
    EXPECT_EQ(MissionService::claimable(), 6);
    // A daily has no next tier to take its place, so the count drops by exactly one.
    ASSERT_TRUE(MissionService::Claim(*MissionService::dailies()[1], 1));
    EXPECT_EQ(MissionService::claimable(), 5);
}

// A claim pays once, through the wallet and within its limits, and writes the
// save and the missions file; both still hold it at the next start.
TEST_F(Missions, AClaimPaysOnceWithinTheWalletsLimitsAndIsKept) {
    // Raises the metric only. No coins reach the wallet, so the balances below are made up of
    // rewards alone.
    GameEvents::CoinsEarned(2500000);
    const MissionDef& big = Mission("a_CoinsEarned_2");
    // The lower tiers have to be claimed first, or the third could not be. The second argument
    // multiplies the reward, but 0 still pays: 5000 and 20000.
    for (const char* tier : {"a_CoinsEarned_0", "a_CoinsEarned_1"})
        ASSERT_TRUE(MissionService::Claim(Mission(tier), 0));
    EXPECT_EQ(wallet->coins(), 5000 + 20000);

    Platform::LogCapture capture;
    // Twice 75000 is paid in full and without a word from the wallet: the limit that holds dailies
    // to 4000 does not apply to achievements.
    ASSERT_TRUE(MissionService::Claim(big, 2));
    EXPECT_EQ(wallet->coins(), 25000 + 150000);
    EXPECT_FALSE(capture.Contains("[Wallet]"));
    EXPECT_FALSE(MissionService::Claim(big, 2));
    EXPECT_EQ(wallet->coins(), 175000);
    // The claim has written the save itself, so the coins do not wait for a later write.
    EXPECT_FALSE(save->dirty());

    // The double of a 4000-coin daily is held to the daily limit.
    WriteMissions(R"({"version":1,"day":"20240314","dailies":["d_km15","d_speed120","d_air2"],)"
                  R"("dayCounters":[{"key":"DriveKm","value":15}]})");
    // Loads the file just written, which holds no claims. The coins are kept in the save and not
    // in this file, so the balance is read only now, as the base for the next claim.
    Restart();
    const int64_t before = wallet->coins();
    ASSERT_TRUE(MissionService::Claim(Mission("d_km15"), 2));
    EXPECT_EQ(wallet->coins(), before + Wallet::MaxDaily);
    EXPECT_TRUE(capture.Contains("[Wallet] Daily: 8000 is over the limit 4000, paid 4000."));

    Restart();
    EXPECT_EQ(wallet->coins(), before + Wallet::MaxDaily);
    EXPECT_TRUE(MissionService::IsClaimed(Mission("d_km15")));
    EXPECT_FALSE(MissionService::Claim(Mission("d_km15"), 1));
    const nlohmann::json stored = StoredMissions();
    EXPECT_NE(std::find(stored["claimed"].begin(), stored["claimed"].end(), "d_km15"), stored["claimed"].end());
}

// After the wallet paid three dailies today, a fourth claim is marked but
// pays nothing, as the wallet's limit says.
TEST_F(Missions, TheWalletsDailyCountHolds) {
    for (int i = 0; i < Wallet::MaxDailiesPerDay; ++i) wallet->Add(100, CoinSource::Daily);
    PlayEverything();
    const int64_t before = wallet->coins();
    // True means that the mission was marked as claimed, not that coins arrived. The daily is used
    // up even though the wallet pays nothing.
    ASSERT_TRUE(MissionService::Claim(*MissionService::dailies().front(), 1));
    EXPECT_EQ(wallet->coins(), before);
    EXPECT_TRUE(MissionService::IsClaimed(*MissionService::dailies().front()));
}

// A daily of the pool that today did not draw cannot be claimed, done or not.
TEST_F(Missions, OnlyTodaysDailiesCanBeClaimed) {
    // Every mission of the pool is done after this, so only the draw can make a difference in the
    // loop.
    PlayEverything();
    const std::vector<std::string> today = DailyIds();
    for (const MissionDef& mission : MissionService::dailyPool()) {
        const bool drawn = std::find(today.begin(), today.end(), mission.id) != today.end();
        EXPECT_EQ(MissionService::IsCurrentTier(mission), drawn) << mission.id;
        EXPECT_EQ(MissionService::CanClaim(mission), drawn) << mission.id;
        // Claims are tried only where they must fail, so the state stays the same for the rest of
        // the loop.
        if (!drawn) {
            EXPECT_FALSE(MissionService::Claim(mission, 1)) << mission.id;
        }
    }
}

TEST_F(Missions, WithoutAWalletNothingIsClaimed) {
    PlayEverything();
    GameServices::Clear();
    Platform::LogCapture capture;
    EXPECT_FALSE(MissionService::Claim(Mission("a_DriveKm_0"), 1));
    EXPECT_TRUE(capture.Contains("[Missions] No wallet to pay a_DriveKm_0 into"));
    // The failed claim must not mark the mission, or its reward would be lost.
    EXPECT_TRUE(MissionService::CanClaim(Mission("a_DriveKm_0")));
}

TEST_F(Missions, UntilResetCountsToLocalMidnight) {
    clock.SetLocalNow({2024, 3, 14, 22, 57, 57});
    // 2 min 3 s to 23:00 and one hour more. At midnight itself the answer is the full day ahead.
    EXPECT_EQ(MissionService::untilReset().count(), 3600 + 2 * 60 + 3);
    clock.SetLocalNow({2024, 3, 14, 0, 0, 0});
    EXPECT_EQ(MissionService::untilReset().count(), 24 * 3600);
}

TEST_F(Missions, TitlesPutTheGoalIntoTheMetricsText) {
    struct Case {
        // Held by value, as the last three cases are made up and stand in no table. They fix how a
        // goal is printed: 2.5 keeps its decimal, while the larger ones are rounded to whole
        // numbers with halves going to the even one, so 1000.5 gives 1 000 and 1001.5 gives 1 002.
        MissionDef mission;
        const char* en;
        const char* ru;
    };
    const std::vector<Case> cases = {
        {Mission("d_km5"), "Drive 5 km", "Проехать 5 км"},
        {Mission("d_coins5k"), "Earn 30 000 coins", "Заработать 30 000 монет"},
        {Mission("a_CoinsEarned_2"), "Earn 2 500 000 coins", "Заработать 2 500 000 монет"},
        {Mission("d_air2"), "Fly 2 s in one jump", "Пролететь 2 с за один прыжок"},
        {Mission("d_paint"), "Repaint a car", "Перекрасить машину"},
        {Mission("a_Garage_2"), "Own 15 cars", "Собрать 15 машин в гараже"},
        {{"x", Metric::LongestAir, 2.5f, 0, true, ""}, "Fly 2.5 s in one jump", "Пролететь 2.5 с за один прыжок"},
        {{"x", Metric::DriveKm, 1000.5f, 0, true, ""}, "Drive 1 000 km", "Проехать 1 000 км"},
        {{"x", Metric::DriveKm, 1001.5f, 0, true, ""}, "Drive 1 002 km", "Проехать 1 002 км"},
    };
    for (const Case& c : cases) {
        Loc::SetLanguage(Language::English);
        // The title is put together when asked for, in the language set at that moment, so one
        // mission answers in both.
        EXPECT_EQ(c.mission.Title(), c.en);
        Loc::SetLanguage(Language::Russian);
        EXPECT_EQ(c.mission.Title(), c.ru);
    }
}
