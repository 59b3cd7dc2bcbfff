#pragma once

#include <span>

namespace Bentfold::Net {

// The online texts, added to Loc in code so the feature carries its own words.
class OnlineStrings {
public:
    struct Row {
        const char* key;
        const char* en;
        const char* ru;
    };

    // Adds every row to Loc; run again after every scene load, a repeat changes nothing.
    static void Register();
    static std::span<const Row> entries();
};

} // namespace Bentfold::Net
