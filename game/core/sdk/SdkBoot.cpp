/*
 * Starts analytics and ads from the built-in settings and joins them to the game's events. Start
 * reads the settings, activates analytics, then builds the ads provider and publishes it through
 * Ads::provider. Both SDK objects are function-local statics made on first use, so the reference
 * captured by the event handlers does not depend on the scope that added them. Without settings
 * neither SDK is started and Ads::provider keeps its value.
 */
#include "game/core/sdk/SdkBoot.h"

#include <optional>
#include <string>

#include "game/core/sdk/BuildFlags.h"
#include "game/core/sdk/JsonLinesAnalytics.h"
#include "game/core/sdk/MediationAds.h"
#include "game/core/sdk/SdkConfig.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/Ads.h"
#include "game/core/services/CoinSource.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/Wallet.h"
#include "platform/base/Log.h"

namespace Bentfold::Sdk {

bool SdkBoot::s_started = false;

StandInAds& SdkBoot::ads() {
    static StandInAds s_ads;
    return s_ads;
}

JsonLinesAnalytics& SdkBoot::analytics() {
    static JsonLinesAnalytics s_analytics;
    return s_analytics;
}

void SdkBoot::Start() {
    if (s_started) return;
    // Set before loading, so a missing resource is reported once and not tried again.
    s_started = true;
    std::optional<SdkConfig> config = SdkConfig::Load();
    if (!config) {
        Platform::Log::Warning(std::string("[Sdk] The resource \"") + SdkConfig::ResourcePath +
                               "\" is missing: analytics and ads are off.");
        return;
    }
    StartAnalytics(*config);
    // Made after the SDKs it listens to, so it goes before them at exit.
    static MediationAds s_provider(ads(), analytics());
    // Init comes before publishing, so the game does not get this provider before it is connected
    // to its SDK.
    s_provider.Init(*config);
    Ads::provider = &s_provider;
}

void SdkBoot::StartAnalytics(const SdkConfig& _config) {
    // Without a key no handlers are added, so the events below are not forwarded. InEditor is
    // false in BuildFlags.h, which leaves the key alone to decide.
    if (_config.analyticsApiKey.empty() || (InEditor && !_config.analyticsInEditor)) return;
    IAnalyticsSdk::Settings settings;
    settings.crashReports = true;
    settings.nativeCrashReports = true;
    settings.sessionTimeoutSeconds = 30;
    settings.logs = DebugBuild;
    IAnalyticsSdk& sdk = analytics();
    sdk.Activate(_config.analyticsApiKey, settings);

    // Escaped through Params, so an id from a mod file cannot break the JSON.
    GameEvents::vehiclePurchased.Add([&sdk](const std::string& _vehicle) {
        sdk.ReportEvent("vehicle_purchased", GameEvents::Params({"vehicle", _vehicle}));
    });
    Wallet::tampered.Add([&sdk] { sdk.ReportEvent("save_tampered"); });
    Wallet::clamped.Add([&sdk](CoinSource _source, int64_t _asked, int64_t _paid) {
        sdk.ReportEvent("coins_clamped",
                        GameEvents::Params({"source", CoinSourceName(_source), "asked", _asked, "paid", _paid}));
    });
    GameEvents::tracked.Add([&sdk](const std::string& _name, const std::string& _json) {
        // An event without parameters uses the one-argument form; empty text is not JSON and would
        // be stored as an empty params string.
        if (_json.empty()) {
            sdk.ReportEvent(_name);
        } else {
            sdk.ReportEvent(_name, _json);
        }
    });
    GameEvents::scenarioCompleted.Add([&sdk](const std::string& _category, const std::string& _stage, int32_t _stars) {
        sdk.ReportEvent("scenario_completed",
                        GameEvents::Params({"category", _category, "stage", _stage, "stars", _stars}));
    });
}

} // namespace Bentfold::Sdk
