#pragma once

#include <cstdint>

namespace Bentfold::Relay {

// What a relay server has done since it started, for its tests and its operator.
struct RelayStats {
    int64_t accepted = 0;
    int64_t refusedKey = 0;
    int64_t refusedFull = 0;
    int64_t hellos = 0;
    int64_t roomsOpened = 0;
    // Messages passed on, counted once per receiver.
    int64_t relayed = 0;
    int64_t droppedOutsideRoom = 0;
    int64_t droppedTooLarge = 0;
    int64_t droppedFlood = 0;
    int64_t droppedLoss = 0;
    int64_t badPackets = 0;
};

} // namespace Bentfold::Relay
