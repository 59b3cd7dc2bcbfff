/*
 * Holds the one input state of the process and the lookups on its touch and pad records. A record
 * is matched by source and id together, since ids are unique only within a source.
 */
#include "platform/input/InputState.h"

namespace Platform {

InputState& InputState::Get() {
    static InputState s_state;
    return s_state;
}

InputState::TouchRecord* InputState::FindTouch(InputSource* _source, std::int64_t _finger) {
    for (TouchRecord& record : touchRecords) {
        // A lifted record may stay listed until its end is published; skipping it lets the same
        // finger id start a new touch meanwhile.
        if (record.source == _source && record.finger == _finger && !record.lifted) return &record;
    }
    return nullptr;
}

InputState::PadRecord* InputState::FindPad(InputSource* _source, std::int64_t _pad) {
    for (PadRecord& record : pads) {
        if (record.source == _source && record.id == _pad) return &record;
    }
    return nullptr;
}

void InputState::FallBackPad() {
    // The pad that went must already be erased, or back() could pick it again.
    currentPadSource = pads.empty() ? nullptr : pads.back().source;
    currentPad = pads.empty() ? 0 : pads.back().id;
}

void InputState::PublishTouches() {
    touches.clear();
    for (const TouchRecord& record : touchRecords) touches.push_back(record.touch);
}

} // namespace Platform
