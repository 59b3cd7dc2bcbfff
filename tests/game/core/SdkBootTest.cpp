/*
 * Checks what SdkBoot sets up from the SdkConfig resource: the ads provider behind Ads, and an
 * analytics sink that writes one JSON object per line to a file. A case points the content folder
 * at a config, calls Start, sends game events and ads through the usual services and reads the log
 * and the analytics file. Without a readable config both stay off; without an API key only the
 * analytics do. The last test drives the sink directly, with no boot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/sdk/BuildFlags.h"
#include "game/core/sdk/JsonLinesAnalytics.h"
#include "game/core/sdk/MediationAds.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/core/sdk/SdkConfig.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/Ads.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

using namespace Bentfold;
using namespace Bentfold::Sdk;

// SdkBoot starts once per app run: every case runs in a process of its own (one CTest test per case).

namespace {

// Gives a case its own content folder, which holds no config until UseConfig writes one.
class Boot : public CoreTest::Fixture {
protected:
    std::string content;

    void SetUp() override {
        CoreTest::Fixture::SetUp();
        content = folder + "/content";
        Platform::Files::CreateFolder(content + "/resources");
    }

    void TearDown() override {
        // The content folder is state of the whole process, so it is reset before the base fixture
        // cleans up.
        Platform::Folder::Content().SetPath("");
        CoreTest::Fixture::TearDown();
    }

    void UseConfig(const std::string& _json) {
        ASSERT_TRUE(Platform::Files::WriteText(content + "/resources/SdkConfig.json", _json));
        Platform::Folder::Content().SetPath(content);
    }

    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        // A missing file reads as empty text and gives no lines.
        std::istringstream in(Platform::Files::ReadText(folder + "/analytics.jsonl").value_or(""));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

} // namespace

TEST_F(Boot, WithoutTheConfigThereAreNoAdsAndNoAnalytics) {
    Platform::Folder::Content().SetPath(content);
    Platform::LogCapture capture;
    SdkBoot::Start();
    // Checked before the first line is taken, and shows that the missing config is reported once,
    // not once for ads and once for analytics.
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& warning = capture.lines()[0].text;
    EXPECT_EQ(warning.rfind("[Sdk] ", 0), 0u);
    EXPECT_NE(warning.find("\"SdkConfig\" is missing"), std::string::npos);
    EXPECT_EQ(Ads::provider, nullptr);
    EXPECT_FALSE(SdkBoot::analytics().activated());

    UseConfig(R"({"analyticsApiKey":"k"})");
    // A config is in place by now, but the second Start does not act on it: no new log line and
    // still no provider.
    SdkBoot::Start(); // once per run
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(Ads::provider, nullptr);
    // A start without a config counts as the one start of the run.
    EXPECT_TRUE(SdkBoot::started());
}

TEST_F(Boot, TheBundledConfigStartsAdsButNoAnalytics) {
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR); // the build's copy of content/
    std::optional<SdkConfig> bundled = SdkConfig::Load();
    ASSERT_TRUE(bundled.has_value());
    EXPECT_EQ(bundled->analyticsApiKey, ""); // no key is committed
    EXPECT_EQ(bundled->adsAppId, "com.bentfold.game");

    Platform::LogCapture capture;
    SdkBoot::Start();
    EXPECT_TRUE(capture.lines().empty());
    ASSERT_NE(Ads::provider, nullptr);
    EXPECT_TRUE(SdkBoot::ads().initialized);
    EXPECT_FALSE(SdkBoot::analytics().activated());
    bool earned = false;
    // The callback runs before ShowRewarded returns, which is why the local flag can be checked on
    // the next line.
    Ads::ShowRewarded("multiply_run", [&](bool _earned) { earned = _earned; });
    EXPECT_TRUE(earned); // the stand-in grants by itself unless told otherwise
    GameEvents::Track("map_opened", GameEvents::Params({"map", "desert"}));
    // Events tracked while the analytics are not activated leave no file at all.
    EXPECT_FALSE(Platform::Files::Exists(folder + "/analytics.jsonl"));
}

TEST_F(Boot, AConfigThatDoesNotParseCountsAsMissing) {
    // The JSON breaks off after the colon. The result is the same warning and the same state as
    // with no file.
    UseConfig("{\"testAds\":");
    Platform::LogCapture capture;
    SdkBoot::Start();
    EXPECT_TRUE(capture.Contains("[Sdk] The resource \"SdkConfig\" is missing: analytics and ads are off."));
    EXPECT_EQ(Ads::provider, nullptr);
}

TEST_F(Boot, AnalyticsHearsTheGameAndTheWalletFromTheStart) {
    UseConfig(R"({"analyticsApiKey":"secret-test-key","adsAppId":"com.example","testAds":true})");
    SdkBoot::Start();
    ASSERT_TRUE(SdkBoot::analytics().activated());
    EXPECT_EQ(SdkBoot::analytics().path(), folder + "/analytics.jsonl");

    // A wallet made after the start resets a bad ledger in its constructor: still heard.
    WriteSave(R"({"version":1,"coins":5000,"ledger":{"granted":1000,"earned":3000}})");
    SaveService save(folder);
    save.Load();
    // The ledger gives 1000 granted plus 3000 earned, with nothing spent: 4000 against 5000 coins.
    // The constructor reports this as save_tampered, the second line expected below.
    Wallet wallet(save);
    // Asks for 9000 and is paid 7000; the event carries both amounts.
    wallet.Add(9000, CoinSource::Run);
    GameEvents::VehiclePurchased("pickup");
    // The quote in the id has to be escaped, or the line would not be valid JSON.
    GameEvents::VehiclePurchased("odd\"id");
    GameEvents::ScenarioCompleted("offroad", "stage_3", 2);
    GameEvents::Track("map_opened", GameEvents::Params({"map", "desert"}));
    // Empty parameters leave the "params" key out.
    GameEvents::Track("bare", "");
    GameEvents::VehiclePainted("pickup"); // not an analytics event

    // In this mode the ad stays open until Close, which leaves time to report an impression. The
    // default would finish it inside ShowRewarded.
    SdkBoot::ads().outcome = StandInAds::Outcome::Manual;
    // A null callback has to be accepted too.
    Ads::ShowRewarded("multiply_run", nullptr);
    SdkBoot::ads().Impress(AdType::Rewarded, 0.25);
    SdkBoot::ads().Close();

    // Analytics logs and test ads only in a debug build.
    const std::string logs = DebugBuild ? "true" : "false";
    // The lines stand in the order of the calls and are compared as exact text, so the key order
    // matters as well. VehiclePainted has no line.
    const std::vector<std::string> expected = {
        R"({"activated":{"crashReports":true,"nativeCrashReports":true,"sessionTimeout":30,"logs":)" + logs + "}}",
        R"({"event":"save_tampered"})",
        R"({"event":"coins_clamped","params":{"source":"Run","asked":9000,"paid":7000}})",
        R"({"event":"vehicle_purchased","params":{"vehicle":"pickup"}})",
        R"({"event":"vehicle_purchased","params":{"vehicle":"odd\"id"}})",
        R"({"event":"scenario_completed","params":{"category":"offroad","stage":"stage_3","stars":2}})",
        R"({"event":"map_opened","params":{"map":"desert"}})",
        R"({"event":"bare"})",
        R"({"adRevenue":{"revenue":0.25,"currency":"USD","network":"StandIn","adType":"rewarded",)"
        R"("adUnitId":"stand-in-rewarded","placement":"multiply_run"}})",
    };
    EXPECT_EQ(AnalyticsLines(), expected);
    // The API key is used to activate and must not end up in the file.
    EXPECT_EQ(Platform::Files::ReadText(folder + "/analytics.jsonl")->find("secret-test-key"), std::string::npos);
    EXPECT_EQ(SdkBoot::ads().settings.appId, "com.example");
    EXPECT_TRUE(SdkBoot::ads().settings.testMode);
}

TEST(AnalyticsSink, WritesNothingBeforeActivationAndKeepsOddParametersAsText) {
    const std::string folder = std::filesystem::temp_directory_path() / "bentfold-core-sink";
    // Clears what an earlier, broken-off run may have left, since the whole file is compared
    // below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    JsonLinesAnalytics sink(folder);
    // Dropped and not kept for later: the final comparison shows no "early" line after the
    // activation either.
    sink.ReportEvent("early");
    EXPECT_FALSE(Platform::Files::Exists(folder + "/analytics.jsonl"));
    // An empty key does not activate the sink.
    sink.Activate("", {});
    EXPECT_FALSE(sink.activated());
    sink.Activate("key", {});
    sink.ReportEvent("odd", "not json");
    // The text "not json" cannot be put in as an object, so it is written as a quoted string and
    // the line stays valid JSON.
    EXPECT_EQ(
        *Platform::Files::ReadText(folder + "/analytics.jsonl"),
        "{\"activated\":{\"crashReports\":true,\"nativeCrashReports\":true,\"sessionTimeout\":30,\"logs\":false}}\n"
        "{\"event\":\"odd\",\"params\":\"not json\"}\n");
    std::filesystem::remove_all(folder);
}
