#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace Bentfold {

// The online profile.
struct OnlineSave {
    std::string nickname;
    // Server addresses.
    std::vector<std::string> servers;
    // Index of the chosen server.
    int32_t server = 0;
    std::string roomName;
    // Map id.
    std::string map;
    int32_t maxPlayers = 4;
    bool isPublic = true;
    bool helpSeen = false;
};

BENTFOLD_JSON_RECORD(OnlineSave, nickname, servers, server, roomName, map, maxPlayers, isPublic, helpSeen)

} // namespace Bentfold
