/*
 * Raises clicked when the pointer that pressed the button is released inside it. One pointer is
 * followed at a time, with -1 for none.
 */
#include "platform/ui/Button.h"

#include <utility>

namespace Platform::Ui {

Button::Button(std::function<void()> _onClick, std::string _text) : TextElement(std::move(_text)) {
    if (_onClick) clicked.Add(std::move(_onClick));
    pointerDown.Add([this](PointerEvent& _event) {
        if (m_pointer != -1) return;
        m_pointer = _event.pointerId;
        CapturePointer(_event.pointerId);
    });
    pointerUp.Add([this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        // Cleared before the release, so a capture-out event that it raises finds no press to
        // cancel.
        m_pointer = -1;
        ReleasePointer(_event.pointerId);
        const Rect& box = layout();
        // Tested from (0, 0) because localPosition is relative to the button.
        if (Rect{0.0f, 0.0f, box.width, box.height}.Contains(_event.localPosition)) clicked.Raise();
    });
    auto cancel = [this](PointerEvent& _event) {
        if (_event.pointerId == m_pointer) m_pointer = -1;
    };
    pointerCaptureOut.Add(cancel);
    pointerCancel.Add(cancel);
}

} // namespace Platform::Ui
