#pragma once

#include <string>

#include "platform/ui/TextElement.h"

namespace Platform::Ui {

// A text label.
class Label : public TextElement {
public:
    explicit Label(std::string _text = {}) : TextElement(std::move(_text)) {}

    // Whether the player may select and copy the text (a renderer's and input's concern).
    bool selectable = false;
};

} // namespace Platform::Ui
