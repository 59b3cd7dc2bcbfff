/*
 * Writes analytics reports to a local file as one JSON object per line. Activate picks the path
 * and opens the gate: until it has run with a key, the report methods return without writing. Each
 * report builds its own object, turns it into text and hands it to Append, which does the file
 * work.
 */
#include "game/core/sdk/JsonLinesAnalytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/files/Folder.h"

namespace Bentfold::Sdk {

JsonLinesAnalytics::JsonLinesAnalytics(std::string _directory) : m_directory(std::move(_directory)) {}

void JsonLinesAnalytics::Activate(const std::string& _apiKey, const Settings& _settings) {
    if (_apiKey.empty()) return;
    m_path = m_directory.empty() ? Platform::Folder::Data().File(FileName) : m_directory + "/" + FileName;
    m_activated = true;
    nlohmann::ordered_json line;
    line["activated"] = {{"crashReports", _settings.crashReports},
                         {"nativeCrashReports", _settings.nativeCrashReports},
                         {"sessionTimeout", _settings.sessionTimeoutSeconds},
                         {"logs", _settings.logs}};
    // Flags and a number hold no text that could be invalid UTF-8, so the plain dump is enough
    // here.
    Append(line.dump());
}

void JsonLinesAnalytics::ReportEvent(const std::string& _name) {
    if (!m_activated) return;
    nlohmann::ordered_json line;
    line["event"] = _name;
    // Invalid UTF-8 in the name is replaced, where the default handler would throw.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::ReportEvent(const std::string& _name, const std::string& _json) {
    if (!m_activated) return;
    nlohmann::ordered_json line;
    line["event"] = _name;
    // The parameters as the object they are; text that is not JSON as it came.
    nlohmann::ordered_json params = nlohmann::ordered_json::parse(_json, nullptr, false);
    // Parsing without exceptions marks bad text as discarded: {"coins":5} is stored as an object,
    // while coins=5 is stored as the string "coins=5".
    if (params.is_discarded()) {
        line["params"] = _json;
    } else {
        line["params"] = std::move(params);
    }
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::ReportAdRevenue(const AdRevenue& _revenue) {
    if (!m_activated) return;
    nlohmann::ordered_json line;
    line["adRevenue"] = {{"revenue", _revenue.revenue},   {"currency", _revenue.currency},
                         {"network", _revenue.network},   {"adType", AdTypeName(_revenue.adType)},
                         {"adUnitId", _revenue.adUnitId}, {"placement", _revenue.placement}};
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::Append(const std::string& _line) {
    std::ofstream out(m_path, std::ios::binary | std::ios::app);
    out << _line << '\n';
    out.flush();
    // Flushing first brings a failed write into the stream state; the warning is logged once and
    // later failures stay silent.
    if (out || m_warned) return;
    m_warned = true;
    Platform::Log::Warning("[Sdk] Could not write the analytics events to " + m_path);
}

} // namespace Bentfold::Sdk
