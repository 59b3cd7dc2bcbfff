#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/multiplayer/shared/RoomSettings.h"

namespace Bentfold::Relay {

// One room: its settings, who made it, for which protocol version, and its members' peers in
// the order they came.
struct RelayRoom {
    std::string code;
    Net::RoomSettings settings;
    std::string host;
    uint16_t version = 0;
    double createdMs = 0;
    std::vector<uint32_t> members;
};

} // namespace Bentfold::Relay
