#pragma once

#include <functional>
#include <limits>
#include <string>

#include "game/core/services/IAdProvider.h"

namespace Bentfold {

// The ads facade the screens call, with the pacing of interstitials. Without a
// provider there are no ads and the UI hides its ad buttons.
class Ads {
public:
    // Set once at start-up; null = no ads.
    static IAdProvider* provider;
    // No interstitial before this many real seconds since app start...
    static float firstInterstitialAfter;
    // ...or this many while the player has started fewer than two drives.
    static float firstSessionInterstitialAfter;

    static bool rewardedReady() { return provider && provider->rewardedReady(); }
    static bool interstitialReady() { return provider && provider->interstitialReady(); }
    // Without a provider _done(false) runs at once.
    static void ShowRewarded(const std::string& _placement, std::function<void(bool)> _done);
    static bool ShowInterstitial(const std::string& _placement);
    // Refused before the first-interstitial time and within _gap seconds of the last full-screen ad.
    static bool ShowInterstitialPaced(const std::string& _placement, float _gap);
    static void SetBanner(bool _visible);

private:
    // Real seconds since app start when the last full-screen ad was shown or closed.
    static float s_lastFullscreen;
};

} // namespace Bentfold
