#include "game/ui/hud/PointerHold.h"

#include <utility>

namespace Bentfold::UI {

using Platform::Ui::PointerEvent;

PointerHold::PointerHold(Platform::Ui::Element& _element, PointerStep _press, PointerStep _move,
                         std::function<void()> _end)
    : m_element(_element), m_press(std::move(_press)), m_move(std::move(_move)), m_end(std::move(_end)) {
    m_element.pointerDown.Add([this](PointerEvent& _event) {
        if (m_pointer != -1) return;
        m_pointer = _event.pointerId;
        m_element.CapturePointer(_event.pointerId);
        if (m_press) m_press(_event);
        _event.StopPropagation();
    });
    m_element.pointerMove.Add([this](PointerEvent& _event) {
        if (_event.pointerId == m_pointer && m_move) m_move(_event);
    });
    m_element.pointerUp.Add([this](PointerEvent& _event) { Release(_event.pointerId); });
    m_element.pointerCancel.Add([this](PointerEvent& _event) { Release(_event.pointerId); });
    // Taken away by another element, or the element left the panel: the hold ends as on a lift.
    m_element.pointerCaptureOut.Add([this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        m_pointer = -1;
        if (m_end) m_end();
    });
}

bool PointerHold::Release(int _pointerId) {
    if (_pointerId == -1 || _pointerId != m_pointer) return false;
    // Forgotten first, so the capture-out notice of our own release is not a second end.
    m_pointer = -1;
    m_element.ReleasePointer(_pointerId);
    if (m_end) m_end();
    return true;
}

} // namespace Bentfold::UI
