#pragma once

#include <string>
#include <string_view>

#include "platform/ui/StyleValues.h"

namespace Platform::Ui {

// Parses one style declaration ("width: 50%") of the supported subset into declared values,
// shorthands included (margin, padding, border-width, border-color, border-radius, flex).
class StylePropertyParser {
public:
    // False, with the reason in `_error`, when the property is unknown or its value does not
    // parse; `_values` is then unchanged.
    static bool Parse(std::string_view _name, std::string_view _value, StyleValues& _values, std::string& _error);
};

} // namespace Platform::Ui
