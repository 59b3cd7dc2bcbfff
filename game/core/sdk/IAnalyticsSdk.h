#pragma once

#include <string>

#include "game/core/sdk/AdType.h"

namespace Bentfold::Sdk {

// What the game uses of a mobile analytics SDK.
class IAnalyticsSdk {
public:
    struct Settings {
        bool crashReports = true;
        bool nativeCrashReports = true;
        int sessionTimeoutSeconds = 30;
        // The SDK's own logging.
        bool logs = false;
    };

    struct AdRevenue {
        double revenue = 0.0;
        std::string currency;
        std::string network;
        AdType adType = AdType::Banner;
        std::string adUnitId;
        std::string placement;
    };

    virtual ~IAnalyticsSdk() = default;
    virtual void Activate(const std::string& _apiKey, const Settings& _settings) = 0;
    virtual bool activated() const = 0;
    virtual void ReportEvent(const std::string& _name) = 0;
    // _json: a JSON object text of parameters.
    virtual void ReportEvent(const std::string& _name, const std::string& _json) = 0;
    virtual void ReportAdRevenue(const AdRevenue& _revenue) = 0;
};

} // namespace Bentfold::Sdk
