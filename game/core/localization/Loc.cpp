/*
 * Resolves text keys against two maps, content rows first and rows added by code second, then
 * picks the language. The state is static and shared by all callers. Only SetLanguage raises the
 * changed event; Load and Add replace rows silently.
 */
#include "game/core/localization/Loc.h"

#include "platform/base/Log.h"
#include "platform/base/SystemInfo.h"

namespace Bentfold {

std::unordered_map<std::string, LocalizationTable::Entry> Loc::s_entries;
std::unordered_map<std::string, LocalizationTable::Entry> Loc::s_added;
Language Loc::s_language = Language::English;
Platform::Event<> Loc::s_changed;

void Loc::Load(const LocalizationTable* _table) {
    s_entries.clear();
    if (!_table) return;
    for (const LocalizationTable::Entry& entry : _table->entries) {
        // A repeated key keeps its last row.
        if (!entry.key.empty()) s_entries[entry.key] = entry;
    }
}

void Loc::Add(const std::string& _key, const std::string& _en, const std::string& _ru) {
    s_added[_key] = LocalizationTable::Entry{_key, _en, _ru};
}

void Loc::SetLanguage(Language _language) {
    // Setting the current language again must not wake the listeners.
    if (_language == s_language) return;
    s_language = _language;
    s_changed.Raise();
}

Language Loc::SystemLanguage() {
    return Platform::SystemInfo::LanguageCode() == "ru" ? Language::Russian : Language::English;
}

std::string Loc::Get(std::string_view _key) {
    if (_key.empty()) return {};
    const std::string key(_key);
    const LocalizationTable::Entry* row = nullptr;
    // The first map that has the key decides alone: a content row with both texts empty gives the
    // key, even if an added row has text.
    if (auto it = s_entries.find(key); it != s_entries.end()) {
        row = &it->second;
    } else if (auto added = s_added.find(key); added != s_added.end()) {
        row = &added->second;
    }
    if (!row) return key;
    const std::string& text = s_language == Language::Russian ? row->ru : row->en;
    // For Russian, a row with en "Start" and an empty ru gives "Start".
    if (!text.empty()) return text;
    if (!row->en.empty()) return row->en;
    return key;
}

std::string Loc::FormatList(std::string_view _key, std::span<const Platform::FormatArg> _args) {
    const std::string text = Get(_key);
    std::string formatted;
    // On failure the raw text is returned with its placeholders still in it, so a label shows
    // something rather than nothing.
    if (Platform::TextFormat::TryFormat(text, _args, formatted)) return formatted;
    Platform::Log::Warning("[Loc] \"" + std::string(_key) + "\" needs more arguments than the " +
                           std::to_string(_args.size()) + " given");
    return text;
}

} // namespace Bentfold
