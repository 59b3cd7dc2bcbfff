/*
 * Connects the game's ad requests to the mediation SDK and passes ad revenue on to analytics. Init
 * starts the SDK and subscribes to its events; before it, both ready checks are false and show
 * requests are refused. A rewarded request stores its callback, and the SDK's earned, closed and
 * failed events later decide the single answer it gets. The stored callback doubles as the mark
 * that an ad is pending.
 */
#include "game/core/sdk/MediationAds.h"

#include "game/core/sdk/BuildFlags.h"
#include "game/core/sdk/IAnalyticsSdk.h"
#include "game/core/sdk/SdkConfig.h"
#include "platform/base/Log.h"

namespace Bentfold::Sdk {

MediationAds::MediationAds(IAdsSdk& _sdk, IAnalyticsSdk& _analytics) : m_sdk(_sdk), m_analytics(_analytics) {}

MediationAds::~MediationAds() {
    // The handlers capture this, so none may stay subscribed once the object is gone.
    m_sdk.rewardEarned.Remove(m_earnedToken);
    m_sdk.rewardedClosed.Remove(m_closedToken);
    m_sdk.rewardedFailed.Remove(m_failedToken);
    m_sdk.rewardedImpression.Remove(m_rewardedImpressionToken);
    m_sdk.interstitialImpression.Remove(m_interstitialImpressionToken);
    if (m_banner) m_banner->impression.Remove(m_bannerImpressionToken);
}

void MediationAds::Init(const SdkConfig& _config) {
    IAdsSdk::Settings settings;
    settings.appId = _config.adsAppId;
    settings.testMode = _config.testAds || DebugBuild || InEditor;
    settings.consentEnabled = true;
    settings.privacyPolicyUrl = _config.privacyPolicyUrl;
    m_sdk.SetCallbacksOnMainThread(true);
    m_sdk.Initialize(settings, [](const std::string& _error) {
        if (!_error.empty()) Platform::Log::Warning("[Ads] The ads did not start: " + _error);
    });
    // Set without looking at the start's result: after a failed start the SDK's own IsReady
    // decides whether ads can be shown.
    m_manager = &m_sdk;
    // Only notes the reward; the answer goes out on close, so earned then closed gives true and
    // closed alone gives false.
    m_earnedToken = m_sdk.rewardEarned.Add([this] { m_rewardEarned = true; });
    m_closedToken = m_sdk.rewardedClosed.Add([this] { Finish(m_rewardEarned); });
    m_failedToken = m_sdk.rewardedFailed.Add([this] { Finish(false); });
    m_rewardedImpressionToken = m_sdk.rewardedImpression.Add(
        [this](const IAdsSdk::Impression* _impression) { ReportRevenue(_impression, AdType::Rewarded); });
    m_interstitialImpressionToken = m_sdk.interstitialImpression.Add(
        [this](const IAdsSdk::Impression* _impression) { ReportRevenue(_impression, AdType::Interstitial); });
}

bool MediationAds::rewardedReady() { return m_manager && m_manager->IsReady(AdType::Rewarded); }

bool MediationAds::interstitialReady() { return m_manager && m_manager->IsReady(AdType::Interstitial); }

void MediationAds::ShowRewarded(const std::string& _placement, std::function<void(bool)> _done) {
    if (!rewardedReady() || m_rewardDone) {
        if (_done) _done(false);
        return;
    }
    // An empty callback becomes a do-nothing one, since an empty m_rewardDone means no ad is
    // pending.
    m_rewardDone = _done ? std::move(_done) : [](bool) {};
    m_placement = _placement;
    m_rewardEarned = false;
    // Comes last because the SDK may raise its events inside this call, as StandInAds does.
    m_manager->ShowRewarded();
}

void MediationAds::Finish(bool _earned) {
    std::function<void(bool)> done = std::move(m_rewardDone);
    // Emptied before the call, so the callback can request another ad and a repeated close finds
    // nothing to answer.
    m_rewardDone = nullptr;
    if (done) done(_earned);
}

bool MediationAds::ShowInterstitial(const std::string& _placement) {
    if (!interstitialReady()) return false;
    m_placement = _placement;
    m_manager->ShowInterstitial();
    return true;
}

void MediationAds::SetBanner(bool _visible) {
    if (!m_manager) return;
    if (!m_banner) {
        if (!_visible) return;
        m_banner = m_manager->CreateBanner();
        if (!m_banner) return;
        m_bannerImpressionToken = m_banner->impression.Add(
            [this](const IAdsSdk::Impression* _impression) { ReportRevenue(_impression, AdType::Banner); });
    }
    if (_visible) {
        m_banner->Show();
    } else {
        m_banner->Hide();
    }
}

void MediationAds::ReportRevenue(const IAdsSdk::Impression* _impression, AdType _type) {
    if (!_impression || !m_analytics.activated()) return;
    IAnalyticsSdk::AdRevenue revenue;
    revenue.revenue = _impression->revenue;
    revenue.currency = "USD";
    revenue.network = _impression->network;
    revenue.adType = _type;
    revenue.adUnitId = _impression->adUnitId;
    // m_placement belongs to the last full-screen ad, so banners report a fixed name.
    revenue.placement = _type == AdType::Banner ? "banner" : m_placement;
    m_analytics.ReportAdRevenue(revenue);
}

} // namespace Bentfold::Sdk
