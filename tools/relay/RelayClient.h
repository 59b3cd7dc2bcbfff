#pragma once

#include <cstdint>
#include <string>

#include "features/multiplayer/shared/CarSpec.h"
#include "tools/relay/RateLimit.h"

namespace Bentfold::Relay {

// One accepted connection as the relay server keeps it.
struct RelayClient {
    uint32_t peer = 0;
    // The player id the server stamps on everything it relays from this client.
    int32_t playerId = 0;
    // From the client's Hello; 0 until it arrives.
    uint16_t version = 0;
    double acceptedMs = 0;
    int hellos = 0;
    std::string name;
    Net::CarSpec car;
    // Empty outside a room.
    std::string room;
    uint8_t slot = 0;
    RateLimit messages;
    RateLimit bytes;
    // When the last drop for flooding was logged, so a flood logs one line a second.
    double floodLoggedMs = -1e9;
};

} // namespace Bentfold::Relay
