#pragma once

#include <string>

#include "platform/json/Json.h"

namespace Bentfold::Scenarios {

// Authored text in both languages, as content files carry it ({"en", "ru"}).
struct LocText {
    std::string en;
    std::string ru;

    LocText() = default;
    LocText(std::string _en, std::string _ru) : en(std::move(_en)), ru(std::move(_ru)) {}

    // The Russian text when the game speaks Russian and there is one, else the English.
    std::string value() const;

    bool operator==(const LocText&) const = default;
};

BENTFOLD_JSON_RECORD(LocText, en, ru)

} // namespace Bentfold::Scenarios
