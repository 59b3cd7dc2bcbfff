#pragma once

#include <cstdint>

namespace Bentfold::Net {

// The constants client and relay server agree on.
struct NetConst {
    // Given by the client when it connects and compared by the server. A protocol tag that
    // keeps strangers' traffic out, not access control; never logged.
    static constexpr const char* ConnectionKey = "Bentfold/Relay1";
    static constexpr uint16_t MultiplayerVersion = 1;
    static constexpr int DefaultPort = 9060;
    static constexpr int MinPlayersPerRoom = 2;
    static constexpr int MaxPlayersPerRoom = 8;
    static constexpr int DefaultPlayersPerRoom = 4;
    static constexpr int RoomCodeLength = 4;
    // Lengths in characters (UTF-16 units).
    static constexpr int RoomNameLength = 24;
    static constexpr int NameLength = 16;
    static constexpr int ChatLength = 120;
    static constexpr int MaxListedRooms = 100;
    // The rejection reason of a server that takes no more connections.
    static constexpr const char* RejectFull = "full";
    // Car states and pings.
    static constexpr int ChState = 0;
    // Damage, car events and ready notices.
    static constexpr int ChShape = 1;
    // Requests, car updates and chat.
    static constexpr int ChControl = 2;
    static constexpr int ChannelsCount = 3;
};

} // namespace Bentfold::Net
