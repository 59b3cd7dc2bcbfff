/*
 * Passes ad requests to the current provider and spaces out interstitials. Without a provider,
 * rewarded requests are answered false and no ad is shown. Rewarded and interstitial ads share
 * s_lastFullscreen, so either one delays the next paced interstitial.
 */
#include "game/core/services/Ads.h"

#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "platform/scene/Time.h"

namespace Bentfold {

IAdProvider* Ads::provider = nullptr;
float Ads::firstInterstitialAfter = 120.0f;
float Ads::firstSessionInterstitialAfter = 300.0f;
// Minus infinity makes the first gap endless, so only the start-up threshold holds back the first
// ad.
float Ads::s_lastFullscreen = -std::numeric_limits<float>::infinity();

void Ads::ShowRewarded(const std::string& _placement, std::function<void(bool)> _done) {
    if (!provider) {
        if (_done) _done(false);
        return;
    }
    provider->ShowRewarded(_placement, [done = std::move(_done)](bool _earned) {
        s_lastFullscreen = Platform::Time::realtimeSinceStartup();
        if (done) done(_earned);
    });
}

bool Ads::ShowInterstitial(const std::string& _placement) {
    if (!provider || !provider->ShowInterstitial(_placement)) return false;
    s_lastFullscreen = Platform::Time::realtimeSinceStartup();
    return true;
}

bool Ads::ShowInterstitialPaced(const std::string& _placement, float _gap) {
    const float now = Platform::Time::realtimeSinceStartup();
    SaveService* save = nullptr;
    const bool firstDrives = GameServices::TryGet(save) && save->data().stats.sessions < 2;
    const float threshold = firstDrives ? firstSessionInterstitialAfter : firstInterstitialAfter;
    // With the last ad at 400 s and a gap of 90, 450 is refused and 490 passes; with fewer than
    // two sessions nothing passes before 300 by default.
    if (now < threshold || now - s_lastFullscreen < _gap) return false;
    return ShowInterstitial(_placement);
}

void Ads::SetBanner(bool _visible) {
    if (provider) provider->SetBanner(_visible);
}

} // namespace Bentfold
