#pragma once

#include <string>
#include <vector>

namespace Bentfold {

// The content's text rows.
struct LocalizationTable {
    struct Entry {
        std::string key;
        std::string en;
        std::string ru;
    };

    std::vector<Entry> entries;
};

} // namespace Bentfold
