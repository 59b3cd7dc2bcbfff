#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Bentfold {

enum class Language : int32_t { English = 0, Russian = 1 };

// The value's name, as the save stores it.
inline const char* LanguageName(Language _language) {
    return _language == Language::Russian ? "Russian" : "English";
}

// The language of a stored name; false for a name that is none of them.
inline bool ParseLanguage(std::string_view _name, Language& _language) {
    if (_name == "English") {
        _language = Language::English;
        return true;
    }
    if (_name == "Russian") {
        _language = Language::Russian;
        return true;
    }
    return false;
}

} // namespace Bentfold
