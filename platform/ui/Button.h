#pragma once

#include <functional>
#include <string>

#include "platform/ui/TextElement.h"

namespace Platform::Ui {

// A button: a text element that raises `clicked` when a pointer that went down on it (or on one of
// its children) comes up over it. It captures that pointer while pressed; losing the capture (a
// scroll view taking over a drag) or a cancel presses nothing. A disabled button gets no pointers.
class Button : public TextElement {
public:
    explicit Button(std::function<void()> _onClick = {}, std::string _text = {});

    Platform::Event<> clicked;

private:
    int m_pointer = -1; // the pressing pointer, -1 when none
};

} // namespace Platform::Ui
