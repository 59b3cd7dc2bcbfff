#pragma once

#include <string>
#include <string_view>

namespace Bentfold::Mods {

// Folder names as ids and as sort keys. Lower case is Unicode's simple
// mapping for the scripts mod names are written in (Latin with its
// extensions, Greek, Cyrillic, Armenian); other letters stay as they are.
class ModSlug {
public:
    // The text in lower case with every code point that is not a letter or a
    // digit replaced by "_" ("My Car!" gives "my_car_"; Cyrillic stays).
    static std::string Slug(std::string_view _text);
    // Whether `_a` sorts before `_b` by code point, ignoring letter case.
    static bool LessIgnoringCase(std::string_view _a, std::string_view _b);
};

} // namespace Bentfold::Mods
