#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Event.h"
#include "platform/input/Accelerometer.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSource.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touch.h"

namespace Platform {

// Internal: what Input gathers and InputReport writes.
struct InputState {
    struct TouchRecord {
        Touch touch;
        InputSource* source = nullptr;
        std::int64_t finger = 0;
        // The finger has left: no later report reaches this record.
        bool lifted = false;
        // A touch that went down and up within one frame ends in the next one, with these.
        bool endPending = false;
        TouchPhase pendingPhase = TouchPhase::Ended;
        Vec2 pendingPosition{0.0f, 0.0f};
    };

    struct PadRecord {
        InputSource* source = nullptr;
        std::int64_t id = 0;
        Gamepad state;
    };

    std::vector<InputSource*> sources;
    Event<>::Token hook = 0;
    Keyboard keyboard;
    Mouse mouse;
    Accelerometer accelerometer;
    std::vector<TouchRecord> touchRecords;
    std::vector<Touch> touches;
    std::vector<PadRecord> pads;
    InputSource* currentPadSource = nullptr;
    std::int64_t currentPad = 0;

    static InputState& Get();

    // The live record of a finger, or null.
    TouchRecord* FindTouch(InputSource* _source, std::int64_t _finger);
    PadRecord* FindPad(InputSource* _source, std::int64_t _pad);
    // After the current pad went: the pad connected last becomes current.
    void FallBackPad();
    // Copies the records into the list the game reads.
    void PublishTouches();
};

} // namespace Platform
