/*
 * Translates the events a source sends while being polled into changes to the shared InputState.
 * Motion and wheel turns accumulate until the next Input::Update clears them, while positions and
 * pad states keep the latest value. Touches and pads are matched by source and id together,
 * because ids are only the source's own and two sources may use the same number.
 */
#include "platform/input/InputReport.h"

#include <algorithm>

#include "platform/input/InputState.h"

namespace Platform {

namespace {

// Returns the lowest free id from 1: with 1 and 3 in use it gives 2. A lifted touch holds its id
// until its record is erased in a later frame, so a finger landing in the same frame gets a
// different one.
int FreePointerId(const InputState& _state) {
    for (int id = 1;; ++id) {
        bool used = std::any_of(_state.touchRecords.begin(), _state.touchRecords.end(),
                                [id](const InputState::TouchRecord& _record) { return _record.touch.pointerId == id; });
        if (!used) return id;
    }
}

void Lift(InputState::TouchRecord& _record, TouchPhase _phase, Vec2 _position) {
    _record.lifted = true;
    // One touch shows one phase per frame, so an end arriving in the frame of the Began is stored
    // and applied by the next Input::Update.
    if (_record.touch.phase == TouchPhase::Began) {
        _record.endPending = true;
        _record.pendingPhase = _phase;
        _record.pendingPosition = _position;
        return;
    }
    // Added to the moves already reported this frame, so the frame's delta covers the whole path
    // up to the lift.
    _record.touch.deltaPosition += _position - _record.touch.position;
    _record.touch.position = _position;
    _record.touch.phase = _phase;
}

} // namespace

void InputReport::KeyDown(Key _key) { InputState::Get().keyboard.Latch(_key).Press(); }
void InputReport::KeyUp(Key _key) { InputState::Get().keyboard.Latch(_key).Release(); }

void InputReport::MouseMotion(Vec2 _position, Vec2 _delta) {
    Mouse& mouse = InputState::Get().mouse;
    mouse.m_position = _position;
    // Several motions in one poll add up, while the position keeps only the last.
    mouse.m_delta += _delta;
}

void InputReport::MouseButtonDown(MouseButton _button) { InputState::Get().mouse.Latch(_button).Press(); }
void InputReport::MouseButtonUp(MouseButton _button) { InputState::Get().mouse.Latch(_button).Release(); }
void InputReport::MouseWheel(Vec2 _turns) { InputState::Get().mouse.m_scroll += _turns; }

void InputReport::TouchDown(std::int64_t _finger, Vec2 _position) {
    InputState& state = InputState::Get();
    // The same finger going down again without an up first ends its old touch where it was. This
    // must happen before the push_back below, which may move the records and leave old dangling.
    if (InputState::TouchRecord* old = state.FindTouch(m_source, _finger))
        Lift(*old, TouchPhase::Canceled, old->touch.position);
    InputState::TouchRecord record;
    record.touch.pointerId = FreePointerId(state);
    record.touch.position = _position;
    record.touch.phase = TouchPhase::Began;
    record.source = m_source;
    record.finger = _finger;
    state.touchRecords.push_back(record);
}

void InputReport::TouchMove(std::int64_t _finger, Vec2 _position) {
    // A move for a finger without a record is dropped; it doesn't start a touch.
    InputState::TouchRecord* record = InputState::Get().FindTouch(m_source, _finger);
    if (!record) return;
    Touch& touch = record->touch;
    if (touch.phase == TouchPhase::Began) {
        touch.position = _position; // the frame reports where it went down as where it is now
        return;
    }
    // Moves from (0, 0) to (3, 0) and then (5, 0) in one frame give a delta of (5, 0). The delta
    // must be taken before the position changes.
    touch.deltaPosition += _position - touch.position;
    touch.position = _position;
    touch.phase = TouchPhase::Moved;
}

void InputReport::TouchUp(std::int64_t _finger, Vec2 _position) {
    if (InputState::TouchRecord* record = InputState::Get().FindTouch(m_source, _finger)) {
        Lift(*record, TouchPhase::Ended, _position);
    }
}

void InputReport::TouchCancel(std::int64_t _finger) {
    if (InputState::TouchRecord* record = InputState::Get().FindTouch(m_source, _finger)) {
        Lift(*record, TouchPhase::Canceled, record->touch.position);
    }
}

void InputReport::GamepadState(std::int64_t _pad, const Gamepad& _state) {
    InputState& state = InputState::Get();
    InputState::PadRecord* record = state.FindPad(m_source, _pad);
    if (!record) {
        state.pads.push_back({m_source, _pad, _state});
    } else if (record->state == _state) {
        // Leaving early keeps an idle pad that is reported every frame from taking over as the
        // current one; only a first report or a change does that.
        return;
    } else {
        record->state = _state;
    }
    state.currentPadSource = m_source;
    state.currentPad = _pad;
}

void InputReport::GamepadRemoved(std::int64_t _pad) {
    InputState& state = InputState::Get();
    std::erase_if(state.pads, [&](const InputState::PadRecord& _record) {
        return _record.source == m_source && _record.id == _pad;
    });
    // Checked after the pad's record is erased, so the fallback can't find it. Removing a pad that
    // isn't current leaves the current one alone.
    if (state.currentPadSource == m_source && state.currentPad == _pad) state.FallBackPad();
}

void InputReport::Acceleration(Vec3 _g) {
    Accelerometer& accelerometer = InputState::Get().accelerometer;
    // Readings that arrive while disabled are dropped, which keeps the acceleration at the zero
    // set by Input::SetAccelerometerEnabled.
    if (accelerometer.enabled) accelerometer.acceleration = _g;
}

} // namespace Platform
