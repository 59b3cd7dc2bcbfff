/*
 * Checks how coins are granted, paid out, spent and matched against the ledger in the save, and
 * how the stored ad counters steer the ad multiplier and the garage bonus. A test calls Start,
 * which loads a SaveService from the test folder, builds a Wallet over it and registers both, so
 * that the AdRewards calls, which are handed neither object, can reach them. Most results are read
 * back from three places: the balance, the ledger and the events the fixture records. The rule
 * behind the tests is that granted plus earned minus spent equals the coins; a mismatch empties
 * the wallet. The clock is set by hand, so day limits can be crossed to the second.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CoreTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "platform/base/Log.h"

using namespace Bentfold;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

// Compared as a whole line by the tests that provoke a reset, so a change of wording in the wallet
// has to be made here too.
constexpr const char* ResetWarning = "[Wallet] The balance does not add up: coins reset.";

class WalletFixture : public CoreTest::Fixture {
protected:
    // The wallet works on the data of this save for as long as it lives, so the wallet is always
    // released first, both in Start and in TearDown.
    std::unique_ptr<SaveService> save;
    std::unique_ptr<Wallet> wallet;
    // Balances as reported by the changed event, in order. Start does not empty the list, so a
    // test that starts twice or wants only later changes clears it first.
    std::vector<int64_t> changes;
    // Counts over the whole test, not per wallet.
    int tamperedEvents = 0;
    // Source, amount asked and amount paid for each payout that was cut down by a limit.
    std::vector<std::tuple<CoinSource, int64_t, int64_t>> clamps;
    Platform::Event<>::Token tamperedToken = 0;
    Platform::Event<CoinSource, int64_t, int64_t>::Token clampedToken = 0;

    void SetUp() override {
        CoreTest::Fixture::SetUp();
        // Noon on 1 May 2024, far from midnight, so no test changes day unless it moves the clock.
        // The ad tests rely on this day as "20240501".
        clock.SetLocalNow({2024, 5, 1, 12, 0, 0});
        // These two events belong to the class, not to a wallet, so the listeners can be in place
        // before the first wallet exists. That is how a reset inside the constructor gets counted.
        tamperedToken = Wallet::tampered.Add([this] { ++tamperedEvents; });
        clampedToken = Wallet::clamped.Add(
            [this](CoinSource _source, int64_t _asked, int64_t _paid) { clamps.emplace_back(_source, _asked, _paid); });
    }

    void TearDown() override {
        // The events outlive the fixture and the listeners hold its address; left in place they
        // would write into a destroyed object when a later test raises them.
        Wallet::tampered.Remove(tamperedToken);
        Wallet::clamped.Remove(clampedToken);
        wallet.reset();
        save.reset();
        CoreTest::Fixture::TearDown();
    }

    // A save loaded from _file (none: a new save), with a wallet over it.
    void Start(const std::string& _file = "") {
        wallet.reset();
        // An empty _file leaves the folder alone, so a file written earlier in the same test is
        // loaded again. Only without such a file does the save begin new.
        if (!_file.empty()) WriteSave(_file);
        save = std::make_unique<SaveService>(folder);
        save->Load();
        GameServices::Register(save.get());
        wallet = std::make_unique<Wallet>(*save);
        GameServices::Register(wallet.get());
        // Unlike tampered and clamped, this event belongs to the wallet object, so every Start has
        // to subscribe again.
        wallet->changed.Add([this](int64_t _coins) { changes.push_back(_coins); });
    }

    // Refers into the current save, so the result must not be kept across a Start.
    const CoinLedger& ledger() const { return save->data().ledger; }
};

} // namespace

// An old file with coins but no ledger must not look like a mismatch: 5000 coins are booked as
// 5000 granted, and the sum works out as 5000 + 0 - 0.
TEST_F(WalletFixture, CoinsWithoutALedgerCountAsGranted) {
    Start(R"({"version":1,"coins":5000})");
    EXPECT_EQ(wallet->coins(), 5000);
    EXPECT_EQ(ledger().granted, 5000);
    EXPECT_EQ(save->data().coins, 0); // memory does not hold the balance
    EXPECT_EQ(tamperedEvents, 0);
    EXPECT_TRUE(wallet->CanAfford(5000));
    EXPECT_FALSE(wallet->CanAfford(5001));
}

// The coins field is filled in for the write and is 0 again afterwards; the real balance has to be
// asked of the wallet.
TEST_F(WalletFixture, TheFileHoldsTheBalanceOnlyWhileWriting) {
    Start();
    wallet->Grant(1200);
    save->Write();
    // Pins the start of the file: the version goes up to 2 on writing, and the coins follow it
    // directly.
    EXPECT_NE(ReadSave().find(R"({"version":2,"coins":1200,)"), std::string::npos);
    EXPECT_EQ(save->data().coins, 0);
    wallet.reset();
    Start(ReadSave());
    EXPECT_EQ(wallet->coins(), 1200);
    EXPECT_EQ(tamperedEvents, 0);
}

// Here granted 1000 plus earned 3000 minus spent 0 gives 4000, but the file claims 5000. The whole
// balance goes, not just the 1000 too many, and all three ledger totals restart at 0.
TEST_F(WalletFixture, AnUnbalancedLedgerIsConfiscatedAtStart) {
    LogCapture capture;
    Start(R"({"version":1,"coins":5000,"selectedMap":"desert","ledger":{"granted":1000,"earned":3000,"spent":0}})");
    EXPECT_EQ(wallet->coins(), 0);
    EXPECT_EQ(ledger().granted, 0);
    EXPECT_EQ(ledger().earned, 0);
    EXPECT_EQ(ledger().spent, 0);
    EXPECT_EQ(tamperedEvents, 1);
    // The reset has to reach the disk too, so the save is left waiting to be written.
    EXPECT_TRUE(save->dirty());
    EXPECT_EQ(save->data().selectedMap, "desert");
    // Exactly one line: for this version 1 file nothing is logged about a signature.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, ResetWarning);
}

// Three ways to fail. The first adds up (-5 granted, -5 coins) but is negative. In the second,
// granted plus earned goes beyond the 64-bit range, so the sum itself must not be trusted to wrap.
// In the third a negative spent would turn into a gain.
TEST_F(WalletFixture, LedgersThatCannotBalance) {
    const char* files[] = {
        R"({"version":1,"coins":-5,"ledger":{"granted":-5}})",
        R"({"version":1,"coins":1,"ledger":{"granted":9223372036854775807,"earned":9223372036854775807,"spent":0}})",
        R"({"version":1,"coins":1,"ledger":{"granted":0,"earned":0,"spent":-9223372036854775807}})",
    };
    for (const char* file : files) {
        // The counter belongs to the fixture and would otherwise add up over the three files.
        tamperedEvents = 0;
        Start(file);
        EXPECT_EQ(wallet->coins(), 0) << file;
        EXPECT_EQ(tamperedEvents, 1) << file;
    }
}

TEST_F(WalletFixture, AHandEditedSaveResetsTheCoinsAndNothingElse) {
    Start();
    wallet->Grant(800);
    save->data().selectedMap = "desert";
    save->data().settings.fov = 50.0f;
    save->Write();
    std::string file = ReadSave();
    // Both names have six letters, so only the content changes and the file stays valid JSON. The
    // ledger still adds up to 800; the signature alone gives the edit away.
    file.replace(file.find("desert"), 6, "canyon");
    changes.clear();

    LogCapture capture;
    Start(file);
    EXPECT_TRUE(save->tampered());
    EXPECT_EQ(wallet->coins(), 0);
    EXPECT_EQ(ledger().granted, 0);
    EXPECT_EQ(tamperedEvents, 1);
    EXPECT_EQ(changes, std::vector<int64_t>{}); // raised inside the constructor, before anyone listened
    EXPECT_EQ(save->data().selectedMap, "canyon");
    EXPECT_FLOAT_EQ(save->data().settings.fov, 50.0f);
    // The order follows the start: the save notices the mismatch while loading, then the wallet
    // acts on it when it is built.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "[Save] The save file does not match its signature.");
    EXPECT_EQ(capture.lines()[1].text, ResetWarning);
}

// Zero and negative grants are ignored without a trace: no event, and nothing to write.
TEST_F(WalletFixture, GrantAddsFreeCoins) {
    Start();
    wallet->Grant(0);
    wallet->Grant(-10);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(save->dirty());
    wallet->Grant(500);
    EXPECT_EQ(wallet->coins(), 500);
    EXPECT_EQ(ledger().granted, 500);
    // A grant is a gift, so it is booked under granted and stays out of the earnings statistic.
    EXPECT_EQ(save->data().stats.coinsEarned, 0);
    EXPECT_EQ(changes, std::vector<int64_t>{500});
    EXPECT_TRUE(save->dirty());
}

// The two events carry different numbers: coinsEarned gives the amount paid (250, then 9000),
// changed gives the new balance (250, then 9250). Zero and negative amounts raise neither.
TEST_F(WalletFixture, AddPaysAndBooksTheEarnings) {
    Start();
    std::vector<int64_t> earned;
    auto token = GameEvents::coinsEarned.Add([&](int64_t _amount) { earned.push_back(_amount); });
    wallet->Add(0, CoinSource::Run);
    wallet->Add(-3, CoinSource::Run);
    wallet->Add(250, CoinSource::Run);
    wallet->Add(9000, CoinSource::Achievement);
    GameEvents::coinsEarned.Remove(token);
    EXPECT_EQ(wallet->coins(), 9250);
    EXPECT_EQ(ledger().earned, 9250);
    EXPECT_EQ(save->data().stats.coinsEarned, 9250);
    EXPECT_EQ(earned, (std::vector<int64_t>{250, 9000}));
    EXPECT_EQ(changes, (std::vector<int64_t>{250, 9250}));
    EXPECT_TRUE(clamps.empty());
}

// One payout: what is asked for, what should arrive, and the full log line expected when the two
// differ because of a limit.
struct LimitStep {
    CoinSource source;
    int64_t amount;
    int64_t paid;
    // Empty when the amount is within the limit.
    std::string warning;
};

// The steps run in order on one wallet, since a payout can open or use up the limit of the next.
// The name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
struct LimitCase {
    const char* name;
    std::vector<LimitStep> steps;
};

class WalletLimits : public WalletFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(WalletLimits, EachSourceIsHeldToItsLimit) {
    Start();
    int64_t total = 0;
    for (const LimitStep& step : GetParam().steps) {
        // A new capture and an emptied clamps list for each step, so the counts below belong to
        // this step alone.
        LogCapture capture;
        clamps.clear();
        const int64_t before = wallet->coins();
        const size_t changesBefore = changes.size();
        const int64_t paid = wallet->Add(step.amount, step.source);
        total += step.paid;
        const std::string what = CoinSourceName(step.source) + " " + std::to_string(step.amount);
        EXPECT_EQ(paid, step.paid) << what << ": Add says what it paid";
        EXPECT_EQ(wallet->coins() - before, step.paid) << what;
        // A payout cut down to 0 must not raise changed, although it still logs a warning and
        // raises clamped.
        EXPECT_EQ(changes.size() - changesBefore, step.paid > 0 ? 1u : 0u) << what;
        if (step.warning.empty()) {
            EXPECT_TRUE(capture.lines().empty()) << what;
            EXPECT_TRUE(clamps.empty()) << what;
        } else {
            ASSERT_EQ(capture.lines().size(), 1u) << what;
            EXPECT_EQ(capture.lines()[0].text, step.warning);
            EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
            ASSERT_EQ(clamps.size(), 1u) << what;
            EXPECT_EQ(clamps[0], std::make_tuple(step.source, step.amount, step.paid)) << what;
        }
    }
    // Whatever the source, the amounts really paid end up in the same earned total and the same
    // statistic.
    EXPECT_EQ(ledger().earned, total);
    EXPECT_EQ(save->data().stats.coinsEarned, total);
}

// An ad extra may pay up to twice what its run or stage paid, once: a run paid 7000 allows 14000,
// a stage paid 500 allows 1000. Using part of it closes it too, as the second StageAd shows.
// Garage bonuses and dailies are counted by payout, not by sum, so a bonus of 1 coin uses up the
// fifth place. Achievements are limited per payout with no count, and an unknown source gets
// nothing and is logged by its number.
INSTANTIATE_TEST_SUITE_P(
    Sources, WalletLimits,
    ::testing::Values(
        LimitCase{"RunThenItsAdExtraOnce",
                  {{CoinSource::Run, 9000, 7000, "[Wallet] Run: 9000 is over the limit 7000, paid 7000."},
                   {CoinSource::RunAd, 20000, 14000, "[Wallet] RunAd: 20000 is over the limit 14000, paid 14000."},
                   {CoinSource::RunAd, 100, 0, "[Wallet] RunAd: 100 is over the limit 0, paid 0."},
                   {CoinSource::Run, 7000, 7000, ""},
                   {CoinSource::RunAd, 14000, 14000, ""}}},
        LimitCase{"NoAdExtraBeforeARun", {{CoinSource::RunAd, 1, 0, "[Wallet] RunAd: 1 is over the limit 0, paid 0."}}},
        LimitCase{"StageThenItsAdExtra",
                  {{CoinSource::Stage, 20000, 13500, "[Wallet] Stage: 20000 is over the limit 13500, paid 13500."},
                   {CoinSource::StageAd, 10000, 10000, ""},
                   {CoinSource::StageAd, 10000, 0, "[Wallet] StageAd: 10000 is over the limit 0, paid 0."},
                   {CoinSource::Stage, 500, 500, ""},
                   {CoinSource::StageAd, 1500, 1000, "[Wallet] StageAd: 1500 is over the limit 1000, paid 1000."}}},
        LimitCase{
            "FiveGarageBonusesADay",
            {{CoinSource::GarageBonus, 5000, 3000, "[Wallet] GarageBonus: 5000 is over the limit 3000, paid 3000."},
             {CoinSource::GarageBonus, 3000, 3000, ""},
             {CoinSource::GarageBonus, 3000, 3000, ""},
             {CoinSource::GarageBonus, 3000, 3000, ""},
             {CoinSource::GarageBonus, 1, 1, ""},
             {CoinSource::GarageBonus, 3000, 0, "[Wallet] GarageBonus: 3000 is over the limit 0, paid 0."}}},
        LimitCase{"ThreeDailiesADay",
                  {{CoinSource::Daily, 4000, 4000, ""},
                   {CoinSource::Daily, 4500, 4000, "[Wallet] Daily: 4500 is over the limit 4000, paid 4000."},
                   {CoinSource::Daily, 10, 10, ""},
                   {CoinSource::Daily, 10, 0, "[Wallet] Daily: 10 is over the limit 0, paid 0."}}},
        LimitCase{"Achievement",
                  {{CoinSource::Achievement, 150000, 150000, ""},
                   {CoinSource::Achievement, 200000, 150000,
                    "[Wallet] Achievement: 200000 is over the limit 150000, paid 150000."}}},
        LimitCase{"UnknownSource", {{CoinSource(99), 10, 0, "[Wallet] 99: 10 is over the limit 0, paid 0."}}}),
    [](const ::testing::TestParamInfo<LimitCase>& _info) { return std::string(_info.param.name); });

TEST_F(WalletFixture, DayLimitsStartOverAtLocalMidnightAndAtEveryStart) {
    // Ten seconds before midnight, at the end of a year, so day, month and year all change
    // together.
    clock.SetLocalNow({2024, 12, 31, 23, 59, 50});
    Start();
    for (int i = 0; i < 3; ++i) wallet->Add(100, CoinSource::Daily);
    // The fourth daily is over the limit of three and pays nothing, so the balance stays at 3 x
    // 100.
    wallet->Add(100, CoinSource::Daily);
    EXPECT_EQ(wallet->coins(), 300);
    clock.Advance(9.0); // 23:59:59, the same day
    wallet->Add(100, CoinSource::Daily);
    EXPECT_EQ(wallet->coins(), 300);
    clock.Advance(1.0); // midnight: 2025-01-01
    // Four are asked for again and three are paid, taking the balance from 300 to 600.
    for (int i = 0; i < 4; ++i) wallet->Add(100, CoinSource::Daily);
    EXPECT_EQ(wallet->coins(), 600);

    // A new app start the same day counts from 0 again.
    save->Write();
    Start(ReadSave());
    EXPECT_EQ(wallet->coins(), 600);
    for (int i = 0; i < 4; ++i) wallet->Add(100, CoinSource::Daily);
    EXPECT_EQ(wallet->coins(), 900);
}

// Refusals, for a negative price or one coin too many, leave the balance alone and raise nothing.
// A price of 0 counts as a purchase: it succeeds and reports the unchanged 1000.
TEST_F(WalletFixture, TrySpend) {
    Start();
    wallet->Grant(1000);
    changes.clear();
    EXPECT_FALSE(wallet->TrySpend(-1));
    EXPECT_FALSE(wallet->TrySpend(1001));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(wallet->TrySpend(0));
    EXPECT_EQ(changes, std::vector<int64_t>{1000});
    EXPECT_TRUE(wallet->TrySpend(400));
    EXPECT_EQ(wallet->coins(), 600);
    EXPECT_EQ(ledger().spent, 400);
    EXPECT_TRUE(wallet->TrySpend(600));
    EXPECT_EQ(wallet->coins(), 0);
    EXPECT_EQ(tamperedEvents, 0);
}

// The sum is checked at a purchase too, not only at the start. With granted set to 5000 it no
// longer matches the 1000 coins, so even an affordable price of 10 is refused and everything is
// reset.
TEST_F(WalletFixture, AnUnbalancedLedgerAtAPurchaseIsConfiscated) {
    Start();
    wallet->Grant(1000);
    save->data().ledger.granted = 5000; // edited in memory
    changes.clear();
    LogCapture capture;
    EXPECT_FALSE(wallet->TrySpend(10));
    EXPECT_EQ(wallet->coins(), 0);
    EXPECT_EQ(ledger().granted, 0);
    EXPECT_EQ(tamperedEvents, 1);
    // This time the listener is already in place, so the drop to 0 is reported.
    EXPECT_EQ(changes, std::vector<int64_t>{0});
    EXPECT_TRUE(capture.Contains(ResetWarning));
}

// ---- AdRewards

TEST_F(WalletFixture, AdRewardsWithoutASave) {
    // Start is not called in this test, so there is no save to count in: the multiplier falls back
    // to 2, no bonus is left, and the two calls at the end simply have to return.
    EXPECT_EQ(AdRewards::multiplier(), 2);
    EXPECT_EQ(AdRewards::garageBonusesLeft(), 0);
    AdRewards::MultiplierUsed();
    AdRewards::GiveGarageBonus();
}

TEST_F(WalletFixture, TheMultiplierIsThreeOncePerLocalDay) {
    clock.SetLocalNow({2024, 2, 28, 23, 0, 0});
    Start();
    // Asking is enough to open the day: the call stamps today's date into the save and marks it
    // for writing.
    EXPECT_EQ(AdRewards::multiplier(), 3);
    EXPECT_EQ(save->data().ads.day, "20240228");
    EXPECT_TRUE(save->dirty());
    AdRewards::MultiplierUsed();
    EXPECT_EQ(AdRewards::multiplier(), 2);
    EXPECT_EQ(save->data().ads.multiplied, 1);
    // 23:00 plus 3599 seconds is 23:59:59, still the 28th; one more second brings the new day and
    // with it the factor 3.
    clock.Advance(3599.0);
    EXPECT_EQ(AdRewards::multiplier(), 2);
    clock.Advance(1.0); // leap day
    EXPECT_EQ(AdRewards::multiplier(), 3);
    EXPECT_EQ(save->data().ads.day, "20240229");
    EXPECT_EQ(save->data().ads.multiplied, 0);
}

TEST_F(WalletFixture, FiveGarageBonusesADayAreTrackedAndPaid) {
    Start();
    std::vector<std::string> tracked;
    auto token = GameEvents::tracked.Add(
        [&](const std::string& _name, const std::string& _json) { tracked.push_back(_name + " " + _json); });
    EXPECT_EQ(AdRewards::garageBonusesLeft(), 5);
    // Six calls, five payments: 5 x 3000 gives 15000.
    for (int i = 0; i < 6; ++i) AdRewards::GiveGarageBonus();
    GameEvents::tracked.Remove(token);
    EXPECT_EQ(wallet->coins(), 15000);
    EXPECT_EQ(AdRewards::garageBonusesLeft(), 0);
    EXPECT_EQ(save->data().ads.bonuses, 5);
    ASSERT_EQ(tracked.size(), 5u);
    EXPECT_EQ(tracked[0], R"(ad_garage_bonus {"coins":3000,"today":1})");
    EXPECT_EQ(tracked[4], R"(ad_garage_bonus {"coins":3000,"today":5})");
    // The sixth call stops at the stored counter and never gets as far as the wallet, whose own
    // limit would have raised clamped.
    EXPECT_TRUE(clamps.empty());
}

// Loading alone does not touch counters from 30 April; the first question to AdRewards resets them
// and dates them 1 May. Counters that already carry today's date are kept, so a restart does not
// bring new bonuses, unlike the wallet's own day limits.
TEST_F(WalletFixture, StoredAdCountersOfAnotherDayStartOver) {
    Start(R"({"version":1,"ads":{"day":"20240430","multiplied":4,"bonuses":5}})");
    EXPECT_FALSE(save->dirty());
    EXPECT_EQ(AdRewards::garageBonusesLeft(), 5);
    EXPECT_EQ(AdRewards::multiplier(), 3);
    EXPECT_EQ(save->data().ads.day, "20240501");
    EXPECT_TRUE(save->dirty());
    Start(R"({"version":1,"ads":{"day":"20240501","multiplied":1,"bonuses":5}})");
    EXPECT_EQ(AdRewards::garageBonusesLeft(), 0);
    EXPECT_EQ(AdRewards::multiplier(), 2);
    AdRewards::GiveGarageBonus();
    EXPECT_EQ(wallet->coins(), 0);
}

// A balance at the top of the 64-bit range never wraps: a payout pays what
// fits, the ledger still adds up, and the balance survives the next start.
TEST_F(WalletFixture, APayoutNearTheLargestBalancePaysWhatFits) {
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    Start();
    // Leaves room for 5 coins, so the run's 7000, allowed by its limit, pays just 5.
    wallet->Grant(Max - 5);
    std::vector<int64_t> earned;
    auto token = GameEvents::coinsEarned.Add([&](int64_t _amount) { earned.push_back(_amount); });
    wallet->Add(7000, CoinSource::Run);
    EXPECT_EQ(wallet->coins(), Max);
    EXPECT_EQ(ledger().earned, 5);
    EXPECT_EQ(save->data().stats.coinsEarned, 5);
    EXPECT_EQ(earned, std::vector<int64_t>{5});
    changes.clear();
    wallet->Add(100, CoinSource::Achievement); // nothing fits: nothing is paid
    wallet->Grant(100);
    GameEvents::coinsEarned.Remove(token);
    EXPECT_EQ(wallet->coins(), Max);
    EXPECT_EQ(earned, std::vector<int64_t>{5});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ledger().granted, Max - 5);
    save->Write();

    LogCapture capture;
    // No file is passed, so the one just written is loaded.
    Start();
    EXPECT_EQ(wallet->coins(), Max);
    EXPECT_EQ(tamperedEvents, 0);
    // Granted Max - 5 plus earned 5 is exactly Max, so all of it can be spent and the sum still
    // ends at 0.
    EXPECT_TRUE(wallet->TrySpend(Max));
    EXPECT_EQ(wallet->coins(), 0);
    EXPECT_TRUE(capture.lines().empty());
}

// The ledger's own totals have to fit as well, or the next check would fail.
TEST_F(WalletFixture, APayoutKeepsTheLedgerWithinRange) {
    // The balance is only 10, but granted stands at Max - 3 and spent at Max - 13. There is room
    // for 3 more coins in granted plus earned, so the payout is held to 3 although the balance
    // could take far more.
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    const std::string file = R"({"version":1,"coins":10,"ledger":{"granted":)" + std::to_string(Max - 3) +
                             R"(,"earned":0,"spent":)" + std::to_string(Max - 13) + R"(},"stats":{"coinsEarned":)" +
                             std::to_string(Max - 1) + "}}";
    Start(file);
    ASSERT_EQ(wallet->coins(), 10);
    wallet->Add(7000, CoinSource::Run);
    EXPECT_EQ(wallet->coins(), 13);
    EXPECT_EQ(ledger().earned, 3);
    // The statistic stops at the top; it does not hold back a payout.
    EXPECT_EQ(save->data().stats.coinsEarned, Max);
    // Granted plus earned is now at Max, so a grant finds no room at all.
    wallet->Grant(50);
    EXPECT_EQ(wallet->coins(), 13);
    EXPECT_TRUE(wallet->TrySpend(13)); // still balanced
    EXPECT_EQ(tamperedEvents, 0);
}
