/*
 * Runs the per-frame input cycle over the single InputState that all sources share. Update first
 * clears what belonged to the last frame, then polls each source, whose InputReport writes into
 * the same state, and finally publishes the touches. The getters hand out pointers and references
 * into that state, so what they show changes with the next Update. Adding the first source hooks
 * Update into the frame loop and removing the last one unhooks it.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/input/InputReport.h"
#include "platform/input/InputState.h"
#include "platform/scene/FrameLoop.h"

namespace Platform {

namespace {

// Takes the capability query as a member pointer, so one search serves each device kind. Without
// sources it is false, and the getters return null.
bool AnySource(bool (InputSource::*_has)() const) {
    const std::vector<InputSource*>& sources = InputState::Get().sources;
    return std::any_of(sources.begin(), sources.end(), [&](InputSource* _source) { return (_source->*_has)(); });
}

template <class Latches> void BeginFrame(Latches& _latches) {
    for (PressLatch& latch : _latches) latch.BeginFrame();
}

// Last frame's ended touches go; this frame's touches start still.
void AdvanceTouches(InputState& _state) {
    // An ended touch has been visible for one frame by now. A record with endPending must stay,
    // since its end hasn't been shown yet.
    std::erase_if(_state.touchRecords, [](const InputState::TouchRecord& _record) {
        return !_record.endPending &&
               (_record.touch.phase == TouchPhase::Ended || _record.touch.phase == TouchPhase::Canceled);
    });
    for (InputState::TouchRecord& record : _state.touchRecords) {
        Touch& touch = record.touch;
        touch.deltaPosition = {0.0f, 0.0f};
        // A touch that went down and up within one poll shows Began in that frame, Ended in the
        // next and is gone in the third. Without the delay its Began would never be seen.
        if (record.endPending) {
            record.endPending = false;
            // Taken before the position is overwritten: down at (10, 10) and up at (14, 10) gives
            // (4, 0).
            touch.deltaPosition = record.pendingPosition - touch.position;
            touch.position = record.pendingPosition;
            touch.phase = record.pendingPhase;
        } else {
            touch.phase = TouchPhase::Stationary;
        }
    }
}

} // namespace

const Keyboard* Input::keyboard() {
    return AnySource(&InputSource::hasKeyboard) ? &InputState::Get().keyboard : nullptr;
}

const Mouse* Input::mouse() { return AnySource(&InputSource::hasMouse) ? &InputState::Get().mouse : nullptr; }

const Gamepad* Input::gamepad() {
    InputState& state = InputState::Get();
    // Looked up on each call because the records live in a vector that changes as pads come and
    // go.
    InputState::PadRecord* record = state.FindPad(state.currentPadSource, state.currentPad);
    return record ? &record->state : nullptr;
}

const std::vector<Touch>& Input::touches() { return InputState::Get().touches; }

const Accelerometer* Input::accelerometer() {
    return AnySource(&InputSource::hasAccelerometer) ? &InputState::Get().accelerometer : nullptr;
}

void Input::SetAccelerometerEnabled(bool _enabled) {
    InputState& state = InputState::Get();
    state.accelerometer.enabled = _enabled;
    // Reports are ignored while the accelerometer is disabled, so this zero stays until it is
    // enabled again.
    if (!_enabled) state.accelerometer.acceleration = {0.0f, 0.0f, 0.0f};
    for (InputSource* source : state.sources) source->SetAccelerometerEnabled(_enabled);
}

void Input::AddSource(InputSource& _source) {
    InputState& state = InputState::Get();
    // Adding a source twice has no effect; otherwise it would be polled twice a frame and its
    // motion counted double.
    if (std::find(state.sources.begin(), state.sources.end(), &_source) != state.sources.end()) return;
    state.sources.push_back(&_source);
    // A source added after the accelerometer was enabled missed that call, so it is told now.
    if (state.accelerometer.enabled) _source.SetAccelerometerEnabled(true);
    if (state.hook == 0) state.hook = FrameLoop::input.Add(&Input::Update);
}

void Input::RemoveSource(InputSource& _source) {
    InputState& state = InputState::Get();
    auto found = std::find(state.sources.begin(), state.sources.end(), &_source);
    if (found == state.sources.end()) return;
    state.sources.erase(found);
    std::erase_if(state.touchRecords,
                  [&](const InputState::TouchRecord& _record) { return _record.source == &_source; });
    std::erase_if(state.pads, [&](const InputState::PadRecord& _record) { return _record.source == &_source; });
    // Must follow the erasing of this source's pads, so that the fallback finds none of them.
    if (state.currentPadSource == &_source) state.FallBackPad();
    // The sources share one keyboard and one mouse, so this also lets go of keys and buttons held
    // through another source.
    if (_source.hasKeyboard()) state.keyboard = Keyboard{};
    if (_source.hasMouse()) state.mouse = Mouse{};
    if (!AnySource(&InputSource::hasAccelerometer)) state.accelerometer.acceleration = {0.0f, 0.0f, 0.0f};
    if (state.sources.empty() && state.hook != 0) {
        FrameLoop::input.Remove(state.hook);
        state.hook = 0;
    }
    // Published at once, so the removed source's touches don't linger until the next Update.
    state.PublishTouches();
}

void Input::Update() {
    InputState& state = InputState::Get();
    // All resets come before polling, because reports add to the mouse delta, scroll and touch
    // deltas. Resetting later would wipe this frame's input.
    BeginFrame(state.keyboard.m_keys);
    BeginFrame(state.mouse.m_buttons);
    state.mouse.m_delta = {0.0f, 0.0f};
    state.mouse.m_scroll = {0.0f, 0.0f};
    AdvanceTouches(state);

    std::vector<InputSource*> sources = state.sources; // a source may remove itself while polled
    for (InputSource* source : sources) {
        InputReport report(*source);
        source->Poll(report);
    }

    state.PublishTouches();
}

} // namespace Platform
