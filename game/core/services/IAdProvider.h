#pragma once

#include <functional>
#include <string>

namespace Bentfold {

// A source of rewarded and interstitial ads and a banner.
class IAdProvider {
public:
    virtual ~IAdProvider() = default;
    virtual bool rewardedReady() = 0;
    virtual bool interstitialReady() = 0;
    // Shows a rewarded ad; _done gets whether the reward was earned.
    virtual void ShowRewarded(const std::string& _placement, std::function<void(bool)> _done) = 0;
    // Whether an ad was shown.
    virtual bool ShowInterstitial(const std::string& _placement) = 0;
    virtual void SetBanner(bool _visible) = 0;
};

} // namespace Bentfold
