/*
 * Holds string and integer settings in a map loaded from a JSON object when the store is
 * constructed. Getters and setters touch only that map; Save writes all of it out and Reload
 * rebuilds it from the file. Each value carries its type, and a getter of the other type treats it
 * as absent.
 */
#include "platform/files/Preferences.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

namespace Platform {

Preferences::Preferences(std::string _path) : m_path(std::move(_path)) { Reload(); }

Preferences& Preferences::Shared() {
    // The path is fixed at the first call, so a later Folder::Data().SetPath doesn't move this
    // store. File also creates the folder, which Save needs to exist.
    static Preferences s_shared(Folder::Data().File("prefs.json"));
    return s_shared;
}

bool Preferences::Has(const std::string& _key) const { return m_values.count(_key) != 0; }

std::string Preferences::GetString(const std::string& _key, const std::string& _fallback) const {
    auto it = m_values.find(_key);
    // After SetInt("volume", 7), GetString("volume", "x") gives "x": nothing is converted between
    // the types. Has still answers true for such a key.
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

bool Preferences::Save() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : m_values) {
        if (value.isInt) {
            json[key] = value.integer;
        } else {
            json[key] = value.text;
        }
    }
    // The whole map becomes the new content, so a key removed with Delete disappears from the file
    // here.
    return Files::ReplaceText(m_path, json.dump());
}

void Preferences::Reload() {
    // Cleared before reading, so a missing or unreadable file leaves an empty store and not the
    // old values.
    m_values.clear();
    std::optional<std::string> text = Files::ReadText(m_path);
    if (!text) return;
    // The last argument turns parse exceptions off. Bad syntax then yields a discarded value,
    // which is no object, so it ends in the same branch as a valid document whose root is, say, an
    // array.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::Warning("[Preferences] " + m_path + " is damaged; starting empty");
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Values of other kinds, such as 1.5, true or nested objects, are not loaded, so the next
        // Save writes the file without them.
        if (it->is_number_integer()) {
            m_values[it.key()] = Value{true, it->get<int64_t>(), {}};
        } else if (it->is_string()) {
            m_values[it.key()] = Value{false, 0, it->get<std::string>()};
        }
    }
}

} // namespace Platform
