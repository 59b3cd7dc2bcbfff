#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/sdk/BuildFlags.h"
#include "game/core/sdk/IAnalyticsSdk.h"
#include "game/core/sdk/MediationAds.h"
#include "game/core/sdk/SdkConfig.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/Ads.h"
#include "game/core/services/GameServices.h"
#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"

using namespace Bentfold;
using namespace Bentfold::Sdk;

// Ads keeps the time of the last full-screen ad for the app's run; like every
// case here, each runs in a process of its own (one CTest test per case).

namespace {

// A provider that always has an ad and ends every rewarded ad at once.
class CountingProvider final : public IAdProvider {
public:
    bool rewardedReady() override { return true; }
    bool interstitialReady() override { return true; }
    void ShowRewarded(const std::string&, std::function<void(bool)> _done) override {
        ++rewarded;
        // Runs before ShowRewarded returns, so a test can read the outcome on its next line.
        _done(true);
    }
    bool ShowInterstitial(const std::string& _placement) override {
        // Filled when a request gets through to the provider, so an unchanged size shows that Ads
        // refused it.
        shown.push_back(_placement);
        return true;
    }
    void SetBanner(bool _visible) override { banner = _visible; }

    int rewarded = 0;
    std::vector<std::string> shown;
    bool banner = false;
};

// Analytics that keeps what it is told.
class RecordingAnalytics final : public IAnalyticsSdk {
public:
    void Activate(const std::string&, const Settings&) override { active = true; }
    bool activated() const override { return active; }
    void ReportEvent(const std::string& _name) override { events.push_back(_name); }
    void ReportEvent(const std::string& _name, const std::string& _json) override {
        // The name and its JSON are joined by a space into one entry; an event without JSON is
        // stored as the bare name.
        events.push_back(_name + " " + _json);
    }
    void ReportAdRevenue(const AdRevenue& _r) override {
        revenues.push_back(Platform::TextFormat::Format("{0} {1} {2} {3} {4} {5}", _r.revenue, _r.currency, _r.network,
                                                        AdTypeName(_r.adType), _r.adUnitId, _r.placement));
    }

    // Starts as true, so revenue is recorded without a call to Activate; a test sets it to false
    // to see reports stop.
    bool active = true;
    std::vector<std::string> events;
    std::vector<std::string> revenues;
};

// Owns the provider and the save, while Ads and GameServices hold plain pointers to them. A test
// sets Ads::provider itself, because some need to run without one.
class AdsFixture : public CoreTest::Fixture {
protected:
    CountingProvider provider;
    std::unique_ptr<SaveService> save;

    void TearDown() override {
        // The pointer is static and outlives the fixture, so it is cleared before the provider is
        // destroyed.
        Ads::provider = nullptr;
        CoreTest::Fixture::TearDown();
    }

    void RegisterSave(int32_t _sessions) {
        // Destroys the save of an earlier call. A test that registers more than once therefore has
        // to clear GameServices first, or the old pointer would stay registered after its object
        // is gone.
        save = std::make_unique<SaveService>(folder);
        save->Load();
        // Set after Load, so that loading cannot replace the count.
        save->data().stats.sessions = _sessions;
        GameServices::Register(save.get());
    }

    // Real seconds since start become _seconds.
    void At(double _seconds) { clock.Advance(_seconds - Platform::Time::realtimeSinceStartup()); }
};

class Mediation : public CoreTest::Fixture {
protected:
    StandInAds sdk;
    RecordingAnalytics analytics;
    // Declared after the SDK and the analytics it works with, so it is destroyed before them.
    std::unique_ptr<MediationAds> ads;
    std::vector<std::string> results;

    void SetUp() override {
        CoreTest::Fixture::SetUp();
        sdk.outcome = StandInAds::Outcome::Manual;
        ads = std::make_unique<MediationAds>(sdk, analytics);
    }

    // The name is copied into the callback, which may run long after this call has returned.
    // Results are kept in the order in which the ads finish.
    std::function<void(bool)> Record(const std::string& _name) {
        return [this, _name](bool _earned) { results.push_back(_name + (_earned ? " earned" : " not earned")); };
    }
};

} // namespace

TEST_F(AdsFixture, WithoutAProviderThereAreNoAds) {
    // Starts as true, so the false expected below has to come from the callback.
    bool called = false, earned = true;
    Ads::ShowRewarded("multiply_run", [&](bool _earned) {
        called = true;
        earned = _earned;
    });
    EXPECT_TRUE(called); // before returning
    EXPECT_FALSE(earned);
    // A caller may pass no callback, even where the ad is refused at once.
    Ads::ShowRewarded("garage_bonus", nullptr);
    EXPECT_FALSE(Ads::rewardedReady());
    EXPECT_FALSE(Ads::interstitialReady());
    // Late enough for the pacing to allow an ad, so the refusals below come from the missing
    // provider.
    At(1000.0);
    EXPECT_FALSE(Ads::ShowInterstitial("restart"));
    EXPECT_FALSE(Ads::ShowInterstitialPaced("restart", 180.0f));
    Ads::SetBanner(true);
}

TEST_F(AdsFixture, InterstitialsArePacedBySessionsAndTime) {
    Ads::provider = &provider;
    struct Step {
        double at;
        int32_t sessions; // -1: no save registered
        float gap;
        bool shown;
    };
    // The gap is measured from the last ad shown and includes its end: after the one at 200 s, 379
    // is refused and 380 passes. The refused tries do not restart the gap. After 380, a gap of 300
    // s refuses 500 and allows 680.
    const Step steps[] = {
        {100.0, 2, 180.0f, false}, // before 120 s
        {200.0, 1, 180.0f, false}, // fewer than two drives: 300 s
        {200.0, 2, 180.0f, true},  //
        {300.0, 2, 180.0f, false}, // 100 s after the last
        {379.0, 2, 180.0f, false}, //
        {380.0, 2, 180.0f, true},  // the gap has passed
        {500.0, 2, 300.0f, false}, // "respawn" waits longer
        {680.0, 2, 300.0f, true},  //
    };
    for (const Step& step : steps) {
        At(step.at);
        // Has to come before RegisterSave, which destroys the save registered by the step before.
        GameServices::Clear();
        if (step.sessions >= 0) RegisterSave(step.sessions);
        const size_t before = provider.shown.size();
        EXPECT_EQ(Ads::ShowInterstitialPaced("restart", step.gap), step.shown) << step.at << " s";
        // The return value and the provider have to agree: a refusal must not reach the provider,
        // and an acceptance must reach it exactly once.
        EXPECT_EQ(provider.shown.size() - before, step.shown ? 1u : 0u) << step.at << " s";
    }
}

TEST_F(AdsFixture, WithoutASaveTheFirstInterstitialWaitsTwoMinutes) {
    Ads::provider = &provider;
    At(119.0);
    EXPECT_FALSE(Ads::ShowInterstitialPaced("exit_to_garage", 180.0f));
    // The wait includes its end, so 120 s is enough. With a save of fewer than two drives the same
    // moment would still be too early.
    At(120.0);
    EXPECT_TRUE(Ads::ShowInterstitialPaced("exit_to_garage", 180.0f));
    EXPECT_EQ(provider.shown, std::vector<std::string>{"exit_to_garage"});
}

TEST_F(AdsFixture, ARewardedAdDelaysTheNextInterstitial) {
    Ads::provider = &provider;
    RegisterSave(5);
    // With five sessions and 400 s gone, an interstitial would be due by now, so the refusal at
    // 579 s can come only from the rewarded ad.
    At(400.0);
    bool earned = false;
    Ads::ShowRewarded("multiply_run", [&](bool _earned) { earned = _earned; });
    EXPECT_TRUE(earned);
    At(579.0);
    EXPECT_FALSE(Ads::ShowInterstitialPaced("restart", 180.0f));
    // Exactly 180 s after the rewarded ad at 400 s.
    At(580.0);
    EXPECT_TRUE(Ads::ShowInterstitialPaced("restart", 180.0f));
    // An unpaced interstitial counts as the last full-screen ad too.
    At(700.0);
    // Just 120 s after the last ad, which a paced call with a gap of 180 s would refuse; the
    // unpaced call does not look at the gap.
    EXPECT_TRUE(Ads::ShowInterstitial("respawn"));
    At(800.0);
    // 800 is 220 s after the paced ad at 580 but 100 s after the unpaced one at 700, so the
    // refusal proves that the latter was counted.
    EXPECT_FALSE(Ads::ShowInterstitialPaced("restart", 180.0f));
    Ads::SetBanner(true);
    EXPECT_TRUE(provider.banner);
}

TEST_F(Mediation, NothingIsReadyBeforeInit) {
    EXPECT_FALSE(ads->rewardedReady());
    EXPECT_FALSE(ads->interstitialReady());
    // The refusal is reported through the callback before the call returns, so a caller waiting
    // for an answer is not left hanging.
    ads->ShowRewarded("multiply_run", Record("a"));
    EXPECT_EQ(results, std::vector<std::string>{"a not earned"});
    EXPECT_FALSE(ads->ShowInterstitial("restart"));
    ads->SetBanner(true);
    EXPECT_EQ(sdk.banner, nullptr);
    EXPECT_EQ(sdk.rewardedShown, 0);
}

TEST_F(Mediation, InitPassesTheConfiguration) {
    SdkConfig config;
    config.adsAppId = "com.example.app";
    config.privacyPolicyUrl = "https://example.com/privacy";
    // Capturing starts before Init, so a line written during start-up would be seen; success has
    // to be silent.
    Platform::LogCapture capture;
    ads->Init(config);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(sdk.callbacksOnMainThread);
    EXPECT_EQ(sdk.settings.appId, "com.example.app");
    EXPECT_EQ(sdk.settings.testMode, DebugBuild); // a debug build always asks for test ads
    EXPECT_TRUE(sdk.settings.consentEnabled);
    EXPECT_EQ(sdk.settings.privacyPolicyUrl, "https://example.com/privacy");
    EXPECT_TRUE(ads->rewardedReady());
    EXPECT_TRUE(ads->interstitialReady());
    // Readiness is asked of the SDK at each call, not remembered from Init, so a change takes
    // effect at once.
    sdk.interstitialReady = false;
    EXPECT_FALSE(ads->interstitialReady());
    EXPECT_FALSE(ads->ShowInterstitial("restart"));
    EXPECT_EQ(sdk.interstitialsShown, 0);
}

TEST_F(Mediation, AStartUpErrorIsLoggedAndNoAdIsReady) {
    sdk.initError = "no network";
    Platform::LogCapture capture;
    ads->Init(SdkConfig{});
    ASSERT_EQ(capture.lines().size(), 1u);
    // rfind with position 0 matches at the very start alone, so a result of 0 means that the line
    // begins with the tag.
    EXPECT_EQ(capture.lines()[0].text.rfind("[Ads] ", 0), 0u);
    EXPECT_NE(capture.lines()[0].text.find("no network"), std::string::npos);
    EXPECT_FALSE(ads->rewardedReady());
    ads->ShowRewarded("multiply_run", Record("a"));
    EXPECT_EQ(results, std::vector<std::string>{"a not earned"});
}

TEST_F(Mediation, RewardedAdsEndOnceWithWhetherTheRewardCame) {
    ads->Init(SdkConfig{});
    ads->ShowRewarded("multiply_run", Record("earned"));
    // Earn just notes the reward; Close delivers the result. A close without a reward and a
    // failure both report "not earned".
    sdk.Earn();
    EXPECT_TRUE(results.empty()); // the reward alone does not finish the ad
    sdk.Close();
    ads->ShowRewarded("multiply_stage", Record("closed"));
    sdk.Close();
    ads->ShowRewarded("garage_bonus", Record("failed"));
    sdk.Fail();
    EXPECT_EQ(results, (std::vector<std::string>{"earned earned", "closed not earned", "failed not earned"}));

    // A second close or failure report finds nothing pending.
    sdk.rewardedClosed.Raise();
    sdk.rewardedFailed.Raise();
    // The callback is dropped once it has run, so late reports from the SDK add no second result
    // and a reward cannot be paid twice.
    EXPECT_EQ(results.size(), 3u);
    ads->ShowRewarded("garage_bonus", nullptr); // no completion given
    sdk.Close();
}

TEST_F(Mediation, OneRewardedAdIsPendingAtATime) {
    ads->Init(SdkConfig{});
    sdk.rewardedReady = true;
    ads->ShowRewarded("multiply_run", Record("first"));
    // The SDK still says ready: the pending ad refuses the second request anyway.
    sdk.rewardedOpen = false;
    // Clearing the open flag makes the SDK look ready again, so the refusal has to come from
    // MediationAds itself. The second caller gets its answer at once and the first keeps waiting.
    ads->ShowRewarded("garage_bonus", Record("second"));
    EXPECT_EQ(results, std::vector<std::string>{"second not earned"});
    EXPECT_EQ(sdk.rewardedShown, 1);
    // Put back so that Earn and Close act on the first ad, whose callback has to be intact after
    // the refusal.
    sdk.rewardedOpen = true;
    sdk.Earn();
    sdk.Close();
    EXPECT_EQ(results, (std::vector<std::string>{"second not earned", "first earned"}));
}

TEST_F(Mediation, ImpressionsReportRevenueWithTheirPlacement) {
    ads->Init(SdkConfig{});
    ads->ShowRewarded("multiply_run", nullptr);
    // Comes while the ad is open. The SDK's impression carries no placement here, so the report
    // takes the one named when the ad was requested.
    sdk.Impress(AdType::Rewarded, 0.02);
    sdk.Close();
    EXPECT_TRUE(ads->ShowInterstitial("restart"));
    sdk.Impress(AdType::Interstitial, 0.005);
    ads->SetBanner(false); // no banner yet: nothing made
    EXPECT_EQ(sdk.banner, nullptr);
    ads->SetBanner(true);
    ASSERT_NE(sdk.banner, nullptr);
    EXPECT_TRUE(sdk.banner->visible);
    // A banner is requested without a placement, and its revenue is reported under the fixed name
    // "banner".
    sdk.Impress(AdType::Banner, 0.001);
    ads->SetBanner(false);
    EXPECT_FALSE(sdk.banner->visible);
    sdk.rewardedImpression.Raise(nullptr); // no impression data: no report
    EXPECT_EQ(analytics.revenues, (std::vector<std::string>{
                                      "0.02 USD StandIn rewarded stand-in-rewarded multiply_run",
                                      "0.005 USD StandIn interstitial stand-in-interstitial restart",
                                      "0.001 USD StandIn banner stand-in-banner banner",
                                  }));
    analytics.active = false;
    // With inactive analytics the impression is dropped and the count stays at 3.
    sdk.Impress(AdType::Interstitial, 0.005);
    EXPECT_EQ(analytics.revenues.size(), 3u);
}

TEST_F(Mediation, TheStandInEndsAdsByItselfWhenToldHow) {
    ads->Init(SdkConfig{});
    const std::pair<StandInAds::Outcome, const char*> outcomes[] = {
        {StandInAds::Outcome::Earned, "a earned"},
        {StandInAds::Outcome::ClosedEarly, "a not earned"},
        {StandInAds::Outcome::Failed, "a not earned"},
    };
    for (const auto& [outcome, result] : outcomes) {
        // Each round is compared with a single result, so the one before has to go first.
        results.clear();
        sdk.outcome = outcome;
        ads->ShowRewarded("multiply_run", Record("a"));
        EXPECT_EQ(results, std::vector<std::string>{result});
        EXPECT_FALSE(sdk.rewardedOpen);
    }
    // Three requests but two impressions: the earned and the early closed ad were on screen, while
    // the failed one was not.
    EXPECT_EQ(analytics.revenues.size(), 2u); // impressions of the ads that showed
}
