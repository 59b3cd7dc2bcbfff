#pragma once

#include <string>

namespace Platform::Ui {

// A text element's text or a text field's value changed.
struct TextChange {
    std::string previousValue;
    std::string newValue;
};

} // namespace Platform::Ui
