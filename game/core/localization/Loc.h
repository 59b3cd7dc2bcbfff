#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/core/localization/Language.h"
#include "game/core/localization/LocalizationTable.h"
#include "platform/base/Event.h"
#include "platform/base/TextFormat.h"

namespace Bentfold {

// Every player-visible text by key, in English and Russian. Rows of the content
// table come first; rows that features add in code fill in behind them.
class Loc {
public:
    // Replaces the content rows; added rows stay.
    static void Load(const LocalizationTable* _table);
    static void Add(const std::string& _key, const std::string& _en, const std::string& _ru);
    static void SetLanguage(Language _language);
    static Language SystemLanguage();
    static Language language() { return s_language; }

    // The text of the current language, else the English text, else the key;
    // "" for an empty key.
    static std::string Get(std::string_view _key);

    // Composite formatting of the key's text. Too few arguments for its
    // placeholders is logged and gives the unformatted text.
    template <typename... Args>
    static std::string Format(std::string_view _key, const Args&... _args) {
        return FormatText(_key, {Platform::FormatArg(_args)...});
    }

    // The same over arguments gathered at run time (the UI's bound labels).
    static std::string FormatList(std::string_view _key, std::span<const Platform::FormatArg> _args);

    static Platform::Event<>& changed() { return s_changed; }

private:
    static std::string FormatText(std::string_view _key, std::initializer_list<Platform::FormatArg> _args) {
        return FormatList(_key, std::span<const Platform::FormatArg>(_args.begin(), _args.size()));
    }

    static std::unordered_map<std::string, LocalizationTable::Entry> s_entries;
    static std::unordered_map<std::string, LocalizationTable::Entry> s_added;
    static Language s_language;
    static Platform::Event<> s_changed;
};

} // namespace Bentfold
