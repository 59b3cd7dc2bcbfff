#pragma once

#include <functional>

#include "platform/ui/Element.h"

namespace Bentfold::UI {

// The one-finger rule of the HUD's touch controls: the first pointer that presses the element is
// captured and followed; other pointers are ignored until it is lifted, cancelled or loses its
// capture. The press is kept from the elements below (the HUD's camera surface).
class PointerHold {
public:
    using PointerStep = std::function<void(Platform::Ui::PointerEvent&)>;

    // `_press` runs once the pointer is captured, `_move` for each move of that pointer, `_end` once
    // the hold is over, whichever way it ended.
    PointerHold(Platform::Ui::Element& _element, PointerStep _press, PointerStep _move, std::function<void()> _end);
    PointerHold(const PointerHold&) = delete;
    PointerHold& operator=(const PointerHold&) = delete;

    // The held pointer's id, -1 when none.
    int pointer() const { return m_pointer; }
    bool held() const { return m_pointer != -1; }
    // Ends the hold when `_pointerId` is the held pointer: releases its capture, forgets it and runs
    // the end step. False (and nothing happens) for any other pointer.
    bool Release(int _pointerId);

private:
    Platform::Ui::Element& m_element;
    PointerStep m_press;
    PointerStep m_move;
    std::function<void()> m_end;
    int m_pointer = -1;
};

} // namespace Bentfold::UI
