#pragma once

#include <functional>
#include <string>

#include "game/core/sdk/AdType.h"
#include "platform/base/Event.h"

namespace Bentfold::Sdk {

// What the game uses of an ads mediation SDK. Its callbacks arrive on the main thread.
class IAdsSdk {
public:
    // The revenue data of one shown ad.
    struct Impression {
        // In US dollars.
        double revenue = 0.0;
        std::string network;
        std::string adUnitId;
    };

    struct Settings {
        std::string appId;
        bool testMode = false;
        // The consent flow, with the privacy policy page when one is given.
        bool consentEnabled = true;
        std::string privacyPolicyUrl;
    };

    // An adaptive-size banner at the bottom centre of the screen.
    class Banner {
    public:
        virtual ~Banner() = default;
        virtual void Show() = 0;
        virtual void Hide() = 0;
        Platform::Event<const Impression*> impression;
    };

    virtual ~IAdsSdk() = default;
    virtual void SetCallbacksOnMainThread(bool _mainThread) = 0;
    // Starts the mediation; _done gets the error text, empty when it started.
    virtual void Initialize(const Settings& _settings, std::function<void(const std::string&)> _done) = 0;
    virtual bool IsReady(AdType _type) const = 0;
    virtual void ShowRewarded() = 0;
    virtual void ShowInterstitial() = 0;
    // Made on first use; the SDK owns it.
    virtual Banner* CreateBanner() = 0;

    Platform::Event<> rewardEarned;
    Platform::Event<> rewardedClosed;
    Platform::Event<> rewardedFailed;
    Platform::Event<const Impression*> rewardedImpression;
    Platform::Event<const Impression*> interstitialImpression;
};

} // namespace Bentfold::Sdk
