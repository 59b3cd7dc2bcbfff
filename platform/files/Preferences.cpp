#include "platform/files/Preferences.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/files/Folder.h"

namespace Platform {

Preferences::Preferences(std::string _path) : m_path(std::move(_path)) { Reload(); }

Preferences& Preferences::Shared() {
    static Preferences s_shared(Folder::Data().File("prefs.json"));
    return s_shared;
}

bool Preferences::Has(const std::string& _key) const { return m_values.count(_key) != 0; }

std::string Preferences::GetString(const std::string& _key, const std::string& _fallback) const {
    auto it = m_values.find(_key);
    return it == m_values.end() || it->second.isInt ? _fallback : it->second.text;
}

int64_t Preferences::GetInt(const std::string& _key, int64_t _fallback) const {
    auto it = m_values.find(_key);
    return it == m_values.end() || !it->second.isInt ? _fallback : it->second.integer;
}

void Preferences::SetString(const std::string& _key, const std::string& _value) {
    m_values[_key] = Value{false, 0, _value};
}

void Preferences::SetInt(const std::string& _key, int64_t _value) { m_values[_key] = Value{true, _value, {}}; }

void Preferences::Delete(const std::string& _key) { m_values.erase(_key); }

namespace {

// The stored store: a JSON object. Nothing for text that is not one.
std::optional<nlohmann::json> Parse(const std::optional<std::string>& _text) {
    if (!_text) return std::nullopt;
    nlohmann::json json = nlohmann::json::parse(*_text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return json;
}

bool IsThere(const std::string& _path) {
    std::error_code error;
    return std::filesystem::symlink_status(_path, error).type() != std::filesystem::file_type::not_found && !error;
}

} // namespace

bool Preferences::Save() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : m_values) {
        if (value.isInt) {
            json[key] = value.integer;
        } else {
            json[key] = value.text;
        }
    }
    const std::string text = json.dump();
    const std::string previous = m_path + PreviousSuffix;
    const std::optional<std::string> current = Files::ReadText(m_path);
    if (current == text) return true;
    if (Parse(current)) {
        // The file about to be replaced is good: it becomes the copy to fall back to.
        Files::ReplaceText(previous, *current);
    } else {
        if (IsThere(m_path)) {
            // Damaged or unreadable: its bytes are moved aside, never written over.
            const std::string bad = m_path + BadSuffix;
            std::error_code error;
            std::filesystem::remove(bad, error);
            std::filesystem::rename(m_path, bad, error);
            if (!error) Log::Info("[Preferences] Moved the damaged " + m_path + " aside to " + bad);
        }
        // Without a good copy the first good file is the copy, written before it.
        if (!Parse(Files::ReadText(previous))) Files::ReplaceText(previous, text);
    }
    return Files::ReplaceText(m_path, text);
}

void Preferences::Reload() {
    m_values.clear();
    std::optional<nlohmann::json> json = Parse(Files::ReadText(m_path));
    if (!json) {
        const bool there = IsThere(m_path);
        const std::string previous = m_path + PreviousSuffix;
        json = Parse(Files::ReadText(previous));
        // A missing file and no copy is a first start; a missing file beside a
        // good copy was deleted, or a save stopped after writing the copy.
        if (!there && !json) return;
        const std::string what = "[Preferences] " + m_path + (there ? " is damaged or unreadable" : " is missing");
        if (!json) {
            Log::Warning(what + "; starting empty");
            return;
        }
        Log::Warning(what + "; using the previous copy " + previous);
    }
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (it->is_number_integer()) {
            // A number beyond the 64-bit range is no value this store wrote.
            if (std::optional<int64_t> number = Json::Integer<int64_t>(*it))
                m_values[it.key()] = Value{true, *number, {}};
        } else if (it->is_string()) {
            m_values[it.key()] = Value{false, 0, it->get<std::string>()};
        }
    }
}

} // namespace Platform
