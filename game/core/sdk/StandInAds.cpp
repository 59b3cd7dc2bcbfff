/*
 * Plays the part of an ads SDK in memory, raising its events without showing anything. A rewarded
 * ad is open from ShowRewarded until Close or Fail; with the Manual outcome the caller has to end
 * it. Earn, Close and Fail do nothing while no rewarded ad is open, so one ad cannot end twice.
 */
#include "game/core/sdk/StandInAds.h"

namespace Bentfold::Sdk {

void StandInAds::Initialize(const Settings& _settings, std::function<void(const std::string&)> _done) {
    settings = _settings;
    initialized = initError.empty();
    if (_done) _done(initError);
}

bool StandInAds::IsReady(AdType _type) const {
    if (!initialized) return false;
    if (_type == AdType::Rewarded) return rewardedReady && !rewardedOpen;
    if (_type == AdType::Interstitial) return interstitialReady;
    return true;
}

void StandInAds::ShowRewarded() {
    ++rewardedShown;
    rewardedOpen = true;
    switch (outcome) {
    case Outcome::Manual:
        break;
    case Outcome::Earned:
        Impress(AdType::Rewarded, revenue);
        // The reward comes before the close, because MediationAds reads its earned flag when the
        // ad closes.
        Earn();
        Close();
        break;
    case Outcome::ClosedEarly:
        Impress(AdType::Rewarded, revenue);
        Close();
        break;
    case Outcome::Failed:
        Fail();
        break;
    }
}

void StandInAds::ShowInterstitial() {
    ++interstitialsShown;
    if (outcome == Outcome::Earned || outcome == Outcome::ClosedEarly) Impress(AdType::Interstitial, revenue);
}

IAdsSdk::Banner* StandInAds::CreateBanner() {
    if (!banner) banner = std::make_unique<StandInBanner>();
    return banner.get();
}

void StandInAds::Earn() {
    if (rewardedOpen) rewardEarned.Raise();
}

void StandInAds::Close() {
    if (!rewardedOpen) return;
    // Cleared before raising, so a handler may show the next ad at once.
    rewardedOpen = false;
    rewardedClosed.Raise();
}

void StandInAds::Fail() {
    if (!rewardedOpen) return;
    rewardedOpen = false;
    rewardedFailed.Raise();
}

void StandInAds::Impress(AdType _type, double _revenue) {
    // Lives only for this call, so handlers must copy what they want to keep.
    const Impression impression{_revenue, "StandIn", std::string("stand-in-") + AdTypeName(_type)};
    switch (_type) {
    case AdType::Rewarded:
        rewardedImpression.Raise(&impression);
        break;
    case AdType::Interstitial:
        interstitialImpression.Raise(&impression);
        break;
    case AdType::Banner:
        if (banner) banner->impression.Raise(&impression);
        break;
    }
}

} // namespace Bentfold::Sdk
