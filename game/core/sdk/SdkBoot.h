#pragma once

namespace Bentfold::Sdk {

class StandInAds;
class JsonLinesAnalytics;
struct SdkConfig;

// The start-up hook that activates analytics, forwards the game's events to it
// and sets the ads provider. It runs once, before the first scene loads.
class SdkBoot {
public:
    static void Start();
    static bool started() { return s_started; }

    // The SDKs in use: stand-ins until the real ones are built in.
    static StandInAds& ads();
    static JsonLinesAnalytics& analytics();

private:
    static void StartAnalytics(const SdkConfig& _config);

    static bool s_started;
};

} // namespace Bentfold::Sdk
