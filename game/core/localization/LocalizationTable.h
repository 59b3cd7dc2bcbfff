/*
 * Holds the rows as loaded, in a plain list; Loc::Load copies them into its own map for lookup by
 * key.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/json/Json.h"

namespace Bentfold {

// The content's text rows, a data asset ("data/Localization").
struct LocalizationTable : Platform::Asset {
    static constexpr const char* AssetKey = "data/Localization";

    struct Entry {
        std::string key;
        std::string en;
        std::string ru;
    };

    // Order matters for repeated keys: Loc::Load lets the later row win.
    std::vector<Entry> entries;
};

BENTFOLD_JSON_RECORD(LocalizationTable::Entry, key, en, ru)
BENTFOLD_JSON_RECORD(LocalizationTable, entries)

} // namespace Bentfold
