#pragma once

#include <memory>
#include <string>

#include "game/core/sdk/IAdsSdk.h"

namespace Bentfold::Sdk {

// Stands in for the ads mediation SDK, which this machine does not have. A
// test or a user drives it: whether ads are ready, how a shown ad ends (by
// itself as `outcome` says, or by hand with Earn, Close and Fail), the start-up
// error and each impression's revenue. Callbacks run at once, on the caller's
// (the main) thread.
class StandInAds final : public IAdsSdk {
public:
    // How a shown ad ends by itself.
    enum class Outcome {
        Manual,      // stays open until Earn, Close or Fail
        Earned,      // impression, reward, close
        ClosedEarly, // impression, close without the reward
        Failed,      // fails to show
    };

    class StandInBanner final : public Banner {
    public:
        void Show() override { visible = true; }
        void Hide() override { visible = false; }
        bool visible = false;
    };

    void SetCallbacksOnMainThread(bool _mainThread) override { callbacksOnMainThread = _mainThread; }
    void Initialize(const Settings& _settings, std::function<void(const std::string&)> _done) override;
    bool IsReady(AdType _type) const override;
    void ShowRewarded() override;
    void ShowInterstitial() override;
    Banner* CreateBanner() override;

    // An open rewarded ad grants its reward, closes, or fails.
    void Earn();
    void Close();
    void Fail();
    // An impression of that kind with the given revenue.
    void Impress(AdType _type, double _revenue);

    // Set-up.
    bool rewardedReady = true;
    bool interstitialReady = true;
    Outcome outcome = Outcome::Earned;
    double revenue = 0.01;
    // Reported by Initialize when not empty.
    std::string initError;

    // What happened.
    bool initialized = false;
    bool callbacksOnMainThread = false;
    Settings settings;
    bool rewardedOpen = false;
    int rewardedShown = 0;
    int interstitialsShown = 0;
    std::unique_ptr<StandInBanner> banner;
};

} // namespace Bentfold::Sdk
