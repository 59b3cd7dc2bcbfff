#pragma once

#include <vector>

#include "platform/ui/Selector.h"
#include "platform/ui/StyleValues.h"

namespace Platform::Ui {

// One rule of a style sheet: its selector list and the values it declares.
struct StyleRule {
    std::vector<Selector> selectors;
    StyleValues values;
    int line = 0; // where the rule starts in its sheet, for messages
};

} // namespace Platform::Ui
