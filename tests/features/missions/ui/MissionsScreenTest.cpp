/*
 * Drives the missions screen and its garage tile through the running program and checks texts,
 * style classes, coins and files. A typical test freezes the UI clock, moves the local date to a
 * day with a fitting draw, feeds progress in through the game events, opens the screen by tapping
 * the tile and then taps its buttons. With the clock frozen, the screen's delayed steps wait for
 * Run, so a check can stand between a tap and the rebuild that follows it. A rebuild replaces the
 * rows, so they have to be queried again after it. Two tests need no garage and check the text
 * functions alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "MissionsRig.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/GameEvents.h"
#include "game/ui/kit/UiKit.h"
#include "platform/files/Files.h"
#include "platform/ui/Button.h"

namespace {

using Bentfold::Missions::Metric;
using Bentfold::Missions::MissionDef;
using Bentfold::Missions::UI::MissionsScreen;
using Platform::Ui::Element;

// Progress is first held between 0 and the goal. From a goal of 10 on it is cut, not rounded, so
// 9.99 of 10 reads "9/10" and never looks finished too early. Below that it is rounded to one
// decimal and a ".0" is dropped: 2.96 of 3 becomes 3.0 and reads "3/3". 1.25 is exact in binary
// and must read "1.3", so a half goes up; rounding half to even would give 1.2.
TEST(MissionsScreenTexts, CountsAreWholeFromAGoalOfTenAndOtherwiseOneDecimal) {
    struct Case {
        float goal;
        float progress;
        const char* text;
    };
    const Case cases[] = {
        {5, 7.3f, "5/5"},      {2, 1.25f, "1.3/2"},
        {2, 0, "0/2"},         {1, 1, "1/1"},
        {3, 2.96f, "3/3"},     {10, 9.99f, "9/10"},
        {10, 12, "10/10"},     {150, 149.7f, "149/150"},
        {30000, 0, "0/30000"}, {2500000, 2500001, "2500000/2500000"},
        {200, -1, "0/200"},
    };
    for (const Case& c : cases) {
        MissionDef mission;
        mission.goal = c.goal;
        EXPECT_EQ(MissionsScreen::CountText(mission, c.progress), c.text) << c.goal << " " << c.progress;
    }
}

// 3723 s is 1 * 3600 + 2 * 60 + 3, so "1:02:03"; hours are not padded. A full day of 86400 s is
// held to "23:59:59" and does not read "24:00:00".
TEST(MissionsScreenTexts, TheCountdownReadsHoursMinutesAndSeconds) {
    const std::pair<int, const char*> cases[] = {{3723, "1:02:03"}, {1, "0:00:01"},      {59, "0:00:59"},
                                                 {3600, "1:00:00"}, {86399, "23:59:59"}, {86400, "23:59:59"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(MissionsScreen::FormatCountdown(std::chrono::seconds(seconds)), text);
}

// Gives these tests a suite name of their own. GoogleTest does not allow TEST and TEST_F in one
// suite, so the plain text tests above use another name.
class MissionsScreenTest : public MissionsTest::Rig {};

TEST_F(MissionsScreenTest, TheTileShowsTheClaimableCountAsBadgeAndSubtitle) {
    StartFrozen();
    // A day without a jump daily, so the jump and the garage count only as achievements.
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    // The tile was built before the clock moved, and progress alone does not redraw it either, so
    // the test refreshes it by hand before each reading.
    screen()->RefreshBadges();
    ASSERT_NE(Tile(), nullptr);
    EXPECT_EQ(TextOf(Tile()->Q("nav-tile__label")), "Tasks");
    EXPECT_EQ(Badge(), "");
    EXPECT_EQ(Subtitle(), "Daily and achievements");

    OwnCars(3);
    // The arguments are kilometres driven, top speed and the longest jump in seconds. 3.5 s passes
    // the first jump tier (3 s) but not the second (6 s); with the three cars that makes two
    // claimable achievements.
    Bentfold::GameEvents::RunProgress(0.0f, 0.0f, 3.5f);
    ASSERT_EQ(Missions::claimable(), 2);
    screen()->RefreshBadges();
    EXPECT_EQ(Badge(), "2");
    EXPECT_EQ(Subtitle(), "2 ready to claim");
    // The tile sits among the garage's tiles, after the workshop.
    Element& nav = *Tile()->parent();
    EXPECT_GT(nav.IndexOf(*Tile()), nav.IndexOf(*Find(root(), "nav-tile--garage-tuning")));
}

TEST_F(MissionsScreenTest, RowsShowTodaysDailiesAndOneAchievementPerMetric) {
    StartFrozen();
    DayWhere([] { return Drawn("d_km5") && Drawn("d_air2"); });
    // 7.3 km finishes the daily of 5 km but not the achievement of 10 km, 130 km/h stays under
    // 150, and 1.25 s is short of both the 2 s daily and the 3 s achievement. With only two cars
    // owned, no achievement can be claimed, which the table order checked below depends on.
    Bentfold::GameEvents::RunProgress(7.3f, 130.0f, 1.25f);
    OwnCars(2);
    OpenScreen();

    // The dailies in draw order, big.
    std::vector<Element*> daily = DailyRows();
    ASSERT_EQ(daily.size(), 3u);
    const std::vector<std::string> ids = TodaysIds();
    for (size_t i = 0; i < daily.size(); ++i) {
        EXPECT_TRUE(daily[i]->HasClass("ms-row--big"));
        EXPECT_EQ(TextOf(daily[i]->Q("ms-row__title")), Def(ids[i]).Title());
        EXPECT_EQ(daily[i]->Q("ms-medal__tier"), nullptr) << "dailies have no tier";
    }
    Element* km = RowTitled("Drive 5 km");
    ASSERT_NE(km, nullptr);
    EXPECT_EQ(TextOf(km->Q("ms-row__count")), "5/5");
    // 7.3 of 5 km would be 146 %, so the bar is held to its full width.
    EXPECT_FLOAT_EQ(FillOf(*km), 100.0f);
    EXPECT_TRUE(km->Q("bar__fill")->HasClass("ms-bar__fill--done"));
    EXPECT_TRUE(km->HasClass("ms-row--ready"));
    EXPECT_EQ(TextOf(km->Q("price__value")), "2 500");
    // Dailies are paid without a video.
    EXPECT_EQ(km->Q("ms-claim--ad"), nullptr);
    Element* air = RowTitled("Fly 2 s in one jump");
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(TextOf(air->Q("ms-row__count")), "1.3/2");
    // 1.25 / 2 is 62.5 %: the bar follows the exact progress, not the rounded "1.3" of the text,
    // which would give 65 %.
    EXPECT_NEAR(FillOf(*air), 62.5f, 0.01f);
    EXPECT_FALSE(air->Q("bar__fill")->HasClass("ms-bar__fill--done"));
    EXPECT_FALSE(air->HasClass("ms-row--ready"));
    // An unfinished row keeps its claim button, grey and disabled, instead of leaving it out; the
    // cast makes sure it is a real button.
    auto* locked = dynamic_cast<Platform::Ui::Button*>(air->Q("ms-claim"));
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->HasClass("btn--steel"));
    EXPECT_FALSE(locked->enabledSelf());

    // Eight achievements, the first tier of each, in table order while none can be claimed.
    std::vector<Element*> rows = AchievementRows();
    ASSERT_EQ(rows.size(), 8u);
    const char* titles[] = {"Drive 10 km",         "Reach 150 km/h", "Fly 3 s in one jump", "Win 5 scenario stages",
                            "Get 3 stars 3 times", "Own 3 cars",     "Earn 100 000 coins",  "Finish 10 drives"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(TextOf(rows[i]->Q("ms-row__title")), titles[i]);
        EXPECT_EQ(TextOf(rows[i]->Q("ms-medal__tier")), "I");
        EXPECT_FALSE(rows[i]->HasClass("ms-row--big"));
        EXPECT_TRUE(rows[i]->HasClass("ms-in")) << "every row has slid in";
    }
    // Text and bar differ on purpose: 7.3 of 10 is cut to "7/10", while the bar stands at 73 %.
    EXPECT_EQ(TextOf(rows[0]->Q("ms-row__count")), "7/10");
    EXPECT_NEAR(FillOf(*rows[0]), 73.0f, 0.01f);
    EXPECT_EQ(TextOf(rows[1]->Q("ms-row__count")), "130/150");
    EXPECT_EQ(TextOf(rows[2]->Q("ms-row__count")), "1.3/3");
    // The garage counts the cars the player owns, live.
    EXPECT_EQ(TextOf(rows[5]->Q("ms-row__count")), "2/3");
    EXPECT_EQ(TextOf(rows[6]->Q("ms-row__count")), "0/100000");
    EXPECT_FALSE(Shown(*Layer()->Q("ms-ready"))) << "no ready tag without a claimable achievement";
    EXPECT_EQ(TextOf(Layer()->Q("ms-title")), "Tasks");
    EXPECT_EQ(TextOf(Layer()->Q("coins__value")), Bentfold::UI::UiKit::FormatCoins(wallet().coins()));
}

TEST_F(MissionsScreenTest, TheGarageAchievementCountsOwnedCatalogueCarsLiveWithoutModCars) {
    StartFrozen();
    const Mission& garage = Def("a_Garage_0");
    EXPECT_EQ(Missions::Progress(garage), 1.0f) << "the starter car";
    // An owned mod car is not one of the catalogue's.
    auto mod = std::make_shared<Bentfold::Vehicles::VehicleDefinition>(profile().allVehicles()[0]);
    mod->id = "mod.box";
    mod->isMod = true;
    // Free, so the purchase below cannot fail for lack of coins.
    mod->price = 0;
    Bentfold::Vehicles::VehicleCatalog::runtime().push_back(mod);
    ASSERT_EQ(profile().Buy(mod.get()), Bentfold::Gameplay::PurchaseResult::Ok);
    EXPECT_EQ(Missions::Progress(garage), 1.0f);
    OwnCars(3);
    EXPECT_EQ(Missions::Progress(garage), 3.0f);
    EXPECT_TRUE(Missions::CanClaim(garage));
    OpenScreen();
    Element* row = RowTitled("Own 3 cars");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row->Q("ms-row__count")), "3/3");
    // The runtime catalogue is static and outlives the test; left in it, the mod car would turn up
    // in the tests that follow.
    Bentfold::Vehicles::VehicleCatalog::runtime().clear();
}

TEST_F(MissionsScreenTest, AClaimPaysShowsTheToastFliesCoinsAndShowsTheNextTier) {
    StartFrozen();
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    OwnCars(3);
    OpenScreen();
    // Read after OwnCars has granted coins and spent some on cars, so the differences checked
    // below come from the claim alone.
    const int64_t before = wallet().coins();
    EXPECT_EQ(TextOf(Layer()->Q("coins__value")), Bentfold::UI::UiKit::FormatCoins(before));

    // The claimable achievement comes first, lit, with the video and the green claim button.
    std::vector<Element*> rows = AchievementRows();
    ASSERT_EQ(rows.size(), 8u);
    Element* garage = rows[0];
    EXPECT_EQ(TextOf(garage->Q("ms-row__title")), "Own 3 cars");
    EXPECT_TRUE(garage->HasClass("ms-row--ready"));
    EXPECT_EQ(TextOf(garage->Q("ms-row__count")), "3/3");
    Element* ready = Layer()->Q("ms-ready");
    EXPECT_TRUE(Shown(*ready));
    EXPECT_EQ(TextOf(ready), "Ready to claim: 1");
    Element* ad = garage->Q("ms-claim--ad");
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(Shown(*ad));
    EXPECT_TRUE(ad->HasClass("btn--gold"));
    EXPECT_EQ(TextOf(ad->Q("btn__label")), "×2 for a video");
    // Both buttons carry "ms-claim" and only the video's also has "ms-claim--ad", so the plain one
    // is found by the class it lacks.
    Element* claim = nullptr;
    for (Element* button : garage->Query("ms-claim")) {
        if (!button->HasClass("ms-claim--ad")) claim = button;
    }
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(claim->HasClass("btn--good"));
    EXPECT_TRUE(claim->enabledSelf());

    // Up to the next Run the clock stands still, so the checks see the state right after the tap:
    // coins paid, file written and tile refreshed, but the old rows still in place. That is also
    // why claim can be tapped a second time.
    Tap(*claim);
    EXPECT_EQ(wallet().coins(), before + 5000);
    EXPECT_EQ(LastToast(), "+5 000 coins");
    EXPECT_EQ(Layer()->Query("ms-fly").size(), 8u);
    EXPECT_TRUE(Layer()->Q("coins")->HasClass("ms-coins--pulse"));
    EXPECT_EQ(TextOf(Layer()->Q("coins__value")), Bentfold::UI::UiKit::FormatCoins(before + 5000));
    // The save and the missions file hold the claim at once.
    EXPECT_NE(Platform::Files::ReadText(folder + "/missions.json").value_or("").find("a_Garage_0"), std::string::npos);
    EXPECT_EQ(Badge(), "");
    EXPECT_EQ(Subtitle(), "Daily and achievements");
    // A second tap before the rebuild is refused and changes nothing.
    Tap(*claim);
    EXPECT_EQ(wallet().coins(), before + 5000);

    // Long enough for the rebuild. The row pointers taken earlier belong to the old rows, so they
    // are fetched anew.
    Run(400);
    rows = AchievementRows();
    ASSERT_EQ(rows.size(), 8u);
    // Nothing can be claimed now: table order, the garage's second tier in its place.
    EXPECT_EQ(TextOf(rows[0]->Q("ms-row__title")), "Drive 10 km");
    EXPECT_EQ(TextOf(rows[5]->Q("ms-row__title")), "Own 8 cars");
    EXPECT_EQ(TextOf(rows[5]->Q("ms-medal__tier")), "II");
    EXPECT_EQ(TextOf(rows[5]->Q("ms-row__count")), "3/8");
    EXPECT_FALSE(Shown(*Layer()->Q("ms-ready")));
    Run(800);
    EXPECT_FALSE(Layer()->Q("coins")->HasClass("ms-coins--pulse"));
    EXPECT_TRUE(Layer()->Query("ms-fly").empty()) << "the coins are gone once they have flown";
}

TEST_F(MissionsScreenTest, TheVideoDoublesTheRewardAndIsReported) {
    StartFrozen();
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    Bentfold::Sdk::SdkBoot::ads().outcome = Bentfold::Sdk::StandInAds::Outcome::Earned;
    // 6.5 s passes the tiers of 3 s and 6 s at once, yet only the lowest unclaimed tier is shown;
    // the second one appears after the first is claimed.
    Bentfold::GameEvents::RunProgress(0.0f, 0.0f, 6.5f);
    std::vector<std::pair<std::string, std::string>> reported;
    // The handler writes to a local variable by reference, so it has to be removed before the test
    // returns.
    auto token = Bentfold::GameEvents::tracked.Add([&](const std::string& _name, const std::string& _json) {
        if (_name == "ad_x2_achievement") reported.emplace_back(_name, _json);
    });
    OpenScreen();
    const int64_t before = wallet().coins();
    Element* jump = AchievementRows()[0];
    EXPECT_EQ(TextOf(jump->Q("ms-row__title")), "Fly 3 s in one jump");
    Element* ad = jump->Q("ms-claim--ad");
    ASSERT_NE(ad, nullptr);
    ASSERT_TRUE(ad->enabledSelf()) << "the stand-in has an ad ready";
    // Compared as a difference, so videos shown earlier do not matter.
    const int shown = Bentfold::Sdk::SdkBoot::ads().rewardedShown;
    Tap(*ad);
    EXPECT_EQ(Bentfold::Sdk::SdkBoot::ads().rewardedShown, shown + 1);
    EXPECT_EQ(wallet().coins(), before + 5000);
    EXPECT_EQ(LastToast(), "+5 000 coins");
    ASSERT_EQ(reported.size(), 1u);
    // The report holds the plain reward of 2500, although the wallet received 2 * 2500 = 5000.
    EXPECT_EQ(reported[0].second, "{\"achievement\":\"a_LongestAir_0\",\"coins\":2500}");
    Bentfold::GameEvents::tracked.Remove(token);

    // The next tier is reached already (6 s): claimable again, first, with its own video.
    Run(400);
    jump = AchievementRows()[0];
    EXPECT_EQ(TextOf(jump->Q("ms-row__title")), "Fly 6 s in one jump");
    EXPECT_EQ(TextOf(jump->Q("ms-medal__tier")), "II");
    ASSERT_NE(jump->Q("ms-claim--ad"), nullptr);
    EXPECT_TRUE(Shown(*jump->Q("ms-claim--ad")));
}

TEST_F(MissionsScreenTest, AVideoThatEndsAfterTheScreenClosedStillPaysTwice) {
    StartFrozen();
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    Bentfold::Sdk::StandInAds& ads = Bentfold::Sdk::SdkBoot::ads();
    // The video now stays open until the test itself calls Earn and Close, which leaves time to
    // close the screen in between.
    ads.outcome = Bentfold::Sdk::StandInAds::Outcome::Manual;
    Bentfold::GameEvents::RunProgress(0.0f, 0.0f, 3.5f);
    int reported = 0;
    auto token = Bentfold::GameEvents::tracked.Add(
        [&](const std::string& _name, const std::string&) { reported += _name == "ad_x2_achievement" ? 1 : 0; });
    OpenScreen();
    const int64_t before = wallet().coins();
    Tap(*AchievementRows()[0]->Q("ms-claim--ad"));
    ASSERT_TRUE(ads.rewardedOpen);
    Tap(*Layer()->Q("btn--back"));
    Run(400);
    ASSERT_EQ(Layer(), nullptr);
    // The layer is gone by now, so the payout and the report must not need the screen. Both are
    // checked only after Close.
    ads.Earn();
    ads.Close();
    EXPECT_EQ(wallet().coins(), before + 5000);
    EXPECT_TRUE(Missions::IsClaimed(Def("a_LongestAir_0")));
    EXPECT_EQ(reported, 1);
    Bentfold::GameEvents::tracked.Remove(token);
    // Set back so that a later video does not wait for a call to Earn and Close.
    ads.outcome = Bentfold::Sdk::StandInAds::Outcome::Earned;
}

TEST_F(MissionsScreenTest, AClaimedDailyShowsDone) {
    StartFrozen();
    DayWhere([] { return Drawn("d_km5"); });
    // Enough for the daily of 5 km, but short of the 10 km achievement.
    Bentfold::GameEvents::RunProgress(5.5f, 0.0f, 0.0f);
    OpenScreen();
    Element* km = RowTitled("Drive 5 km");
    ASSERT_NE(km, nullptr);
    const int64_t before = wallet().coins();
    Tap(*km->Q("btn--good"));
    // Held to the wallet's limit of a daily payout.
    EXPECT_EQ(wallet().coins(), before + 2500);
    EXPECT_EQ(LastToast(), "+2 500 coins");
    Run(400);
    km = RowTitled("Drive 5 km");
    ASSERT_NE(km, nullptr);
    EXPECT_TRUE(km->HasClass("ms-row--claimed"));
    EXPECT_FALSE(km->HasClass("ms-row--ready"));
    EXPECT_EQ(TextOf(km->Q("ms-done__text")), "Done");
    EXPECT_EQ(km->Q("ms-claim"), nullptr);
    const std::vector<std::string> ids = TodaysIds();
    // When the id is not drawn, find returns the end and place equals the number of ids; the
    // assertion below then stops the test before the index is used.
    const size_t place = size_t(std::find(ids.begin(), ids.end(), "d_km5") - ids.begin());
    ASSERT_LT(place, DailyRows().size());
    EXPECT_EQ(km, DailyRows()[place]) << "a claimed daily keeps its place";
}

TEST_F(MissionsScreenTest, WithoutItsStyleSheetTheScreenIsBuiltAllTheSame) {
    // Removed before the program starts, so the sheet cannot have been loaded already.
    std::filesystem::remove(content + "/resources/MissionsStyle.uss");
    StartFrozen();
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    Bentfold::GameEvents::RunProgress(0.0f, 0.0f, 3.5f);
    OpenScreen();
    EXPECT_TRUE(Layer()->styleSheets().empty());
    EXPECT_EQ(DailyRows().size(), 3u);
    ASSERT_EQ(AchievementRows().size(), 8u);
    const int64_t before = wallet().coins();
    // Unstyled, the buttons lie over each other: the claim is pressed as such.
    auto* claim = dynamic_cast<Platform::Ui::Button*>(AchievementRows()[0]->Q("btn--good"));
    ASSERT_NE(claim, nullptr);
    claim->clicked.Raise();
    EXPECT_EQ(wallet().coins(), before + 2500);
    EXPECT_EQ(LastToast(), "+2 500 coins");
}

TEST_F(MissionsScreenTest, TheCountdownFollowsTheLocalClockEverySecond) {
    StartFrozen();
    // From 22:57:57 it is 1:02:03 to midnight.
    clock.SetLocalNow({2024, 3, 14, 22, 57, 57});
    OpenScreen();
    Element* reset = Layer()->Q("ms-reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(TextOf(reset), "New tasks in 1:02:03");
    // Two clocks are at work: the local one decides what the countdown says, the frozen one when
    // it is redrawn. Local time moves 2 s while the frames run about 1.1 s, enough for one tick;
    // the text drops by 2, so each tick reads the local clock anew instead of counting down.
    clock.AdvanceLocal(2.0);
    Run(1100);
    EXPECT_EQ(TextOf(reset), "New tasks in 1:02:01");
    clock.SetLocalNow({2024, 3, 14, 23, 59, 58});
    Run(1100);
    EXPECT_EQ(TextOf(reset), "New tasks in 0:00:02");
}

TEST_F(MissionsScreenTest, CloseWritesOnlyUnsavedChangesAndRefreshesTheTile) {
    StartFrozen();
    DayWhere([] { return !DrawnMetric(Metric::LongestAir); });
    const std::string path = folder + "/missions.json";
    // A written state, then no file: a close without changes writes none.
    Bentfold::GameEvents::VehiclePainted("direda_zizi");
    ASSERT_TRUE(Platform::Files::Exists(path));
    std::filesystem::remove(path);
    OpenScreen();
    Tap(*Layer()->Q("btn--back"));
    EXPECT_FALSE(Platform::Files::Exists(path));
    // The layer is still there during its exit and has only lost its open class; it is removed
    // once the frames below have run.
    EXPECT_FALSE(Layer()->HasClass("ms-screen--open"));
    Run(400);
    EXPECT_EQ(Layer(), nullptr) << "the overlay leaves the garage after its exit";

    // Progress while it is open is only marked; the close writes it and refreshes the badge.
    OpenScreen();
    Bentfold::GameEvents::RunProgress(0.0f, 0.0f, 3.5f);
    EXPECT_FALSE(Platform::Files::Exists(path));
    EXPECT_EQ(Badge(), "");
    Tap(*Layer()->Q("btn--back"));
    ASSERT_TRUE(Platform::Files::Exists(path));
    EXPECT_NE(Platform::Files::ReadText(path)->find("\"LongestAir\""), std::string::npos);
    EXPECT_EQ(Badge(), "1");
    // The wallet's balance no longer reaches the closed screen.
    wallet().Grant(1);
    Run(400);
    EXPECT_EQ(Layer(), nullptr);
    // The garage is still driven by pointers once it is gone.
    EXPECT_NE(Tile(), nullptr);
    OpenScreen();
    EXPECT_NE(Screen(), nullptr);
}

} // namespace
