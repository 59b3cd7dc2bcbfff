/*
 * Turns the position of one pressing pointer into a value from 0 to 1. The press and later moves
 * go through Set, which measures against the track, stores by setValue and raises changed.
 * m_pointer names the pointer in charge from press to release or loss.
 */
#include "game/ui/kit/SliderBar.h"

#include <algorithm>

#include "game/ui/kit/UiKit.h"

namespace Bentfold::UI {

using Platform::Ui::Length;
using Platform::Ui::PointerEvent;

SliderBar::SliderBar(float _value) {
    AddClass("slider");
    m_track = UiKit::Into(UiKit::Box({"slider__track"}), *this);
    m_fill = UiKit::Into(UiKit::Box({"slider__fill"}), *m_track);
    m_knob = UiKit::Into(UiKit::Box({"slider__knob"}), *m_track);
    setValue(_value);
    pointerDown.Add([this](PointerEvent& _event) {
        // A second finger is ignored while the first holds the slider.
        if (m_pointer != -1) return;
        m_pointer = _event.pointerId;
        CapturePointer(_event.pointerId);
        Set(_event.position.x);
    });
    pointerMove.Add([this](PointerEvent& _event) {
        if (_event.pointerId == m_pointer && HasPointerCapture(_event.pointerId)) Set(_event.position.x);
    });
    pointerUp.Add([this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        // Cleared before the release, so a capture-out notice caused by it no longer matches.
        m_pointer = -1;
        ReleasePointer(_event.pointerId);
    });
    auto lost = [this](PointerEvent& _event) {
        if (_event.pointerId == m_pointer) m_pointer = -1;
    };
    pointerCaptureOut.Add(lost);
    pointerCancel.Add(lost);
}

void SliderBar::setValue(float _value) {
    m_value = _value == _value ? std::clamp(_value, 0.0f, 1.0f) : 0.0f; // NaN gives 0
    m_fill->style().width = Length::Percent(m_value * 100.0f);
    m_knob->style().left = Length::Percent(m_value * 100.0f);
}

void SliderBar::Set(float _panelX) {
    const Platform::Ui::Rect bounds = m_track->worldBound();
    // For a track at x 100 and 200 wide, a pointer at 150 gives 0.25. The minimum width of 1
    // avoids dividing by zero on a track with no size.
    setValue((_panelX - bounds.x) / std::max(1.0f, bounds.width));
    changed.Raise(m_value);
}

} // namespace Bentfold::UI
