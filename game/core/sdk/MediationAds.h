#pragma once

#include <functional>
#include <string>

#include "game/core/sdk/IAdsSdk.h"
#include "game/core/services/IAdProvider.h"
#include "platform/base/Event.h"

namespace Bentfold::Sdk {

struct SdkConfig;
class IAnalyticsSdk;

// The ads provider over the ads mediation SDK. One rewarded ad is pending at a
// time; every impression's revenue goes to analytics when it is active.
class MediationAds final : public IAdProvider {
public:
    MediationAds(IAdsSdk& _sdk, IAnalyticsSdk& _analytics);
    ~MediationAds() override;
    MediationAds(const MediationAds&) = delete;
    MediationAds& operator=(const MediationAds&) = delete;

    void Init(const SdkConfig& _config);

    bool rewardedReady() override;
    bool interstitialReady() override;
    void ShowRewarded(const std::string& _placement, std::function<void(bool)> _done) override;
    bool ShowInterstitial(const std::string& _placement) override;
    void SetBanner(bool _visible) override;

private:
    void Finish(bool _earned);
    void ReportRevenue(const IAdsSdk::Impression* _impression, AdType _type);

    IAdsSdk& m_sdk;
    IAnalyticsSdk& m_analytics;
    // The SDK once Init has started it.
    IAdsSdk* m_manager = nullptr;
    IAdsSdk::Banner* m_banner = nullptr;
    std::function<void(bool)> m_rewardDone;
    bool m_rewardEarned = false;
    // The placement of the last rewarded or interstitial ad shown.
    std::string m_placement;
    Platform::Event<>::Token m_earnedToken = 0;
    Platform::Event<>::Token m_closedToken = 0;
    Platform::Event<>::Token m_failedToken = 0;
    Platform::Event<const IAdsSdk::Impression*>::Token m_rewardedImpressionToken = 0;
    Platform::Event<const IAdsSdk::Impression*>::Token m_interstitialImpressionToken = 0;
    Platform::Event<const IAdsSdk::Impression*>::Token m_bannerImpressionToken = 0;
};

} // namespace Bentfold::Sdk
