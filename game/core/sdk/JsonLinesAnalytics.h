#pragma once

#include <string>

#include "game/core/sdk/IAnalyticsSdk.h"

namespace Bentfold::Sdk {

// Stands in for the mobile analytics SDK, which this machine does not have:
// once activated, every event and ad revenue report becomes one JSON line of
// "analytics.jsonl" in the data folder. The API key is never written.
class JsonLinesAnalytics final : public IAnalyticsSdk {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    // The file in _directory, or in the app's data folder when empty.
    explicit JsonLinesAnalytics(std::string _directory = "");

    void Activate(const std::string& _apiKey, const Settings& _settings) override;
    bool activated() const override { return m_activated; }
    void ReportEvent(const std::string& _name) override;
    void ReportEvent(const std::string& _name, const std::string& _json) override;
    void ReportAdRevenue(const AdRevenue& _revenue) override;

    // Where the lines go; set at activation.
    const std::string& path() const { return m_path; }

private:
    void Append(const std::string& _line);

    std::string m_directory;
    std::string m_path;
    bool m_activated = false;
    bool m_warned = false;
};

} // namespace Bentfold::Sdk
