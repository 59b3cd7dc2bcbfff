#pragma once

#include <cstdint>

namespace Bentfold::Net {

// Bits of CarStateData::Flags.
struct CarFlags {
    static constexpr uint8_t Handbrake = 1;
    static constexpr uint8_t Headlights = 2;
    static constexpr uint8_t LeftBlinker = 4;
    static constexpr uint8_t RightBlinker = 8;
    static constexpr uint8_t Beacons = 16;
    // The engine is running.
    static constexpr uint8_t Engine = 32;
};

} // namespace Bentfold::Net
