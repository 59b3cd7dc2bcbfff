#pragma once

#include <array>

namespace Bentfold::Missions {

// The missions feature's texts, in English and Russian.
struct MissionStrings {
    struct Row {
        const char* key;
        const char* en;
        const char* ru;
    };
    static const std::array<Row, 24> rows;

    // Adds every row to Loc.
    static void Register();
};

} // namespace Bentfold::Missions
