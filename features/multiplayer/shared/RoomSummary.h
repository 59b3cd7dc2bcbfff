#pragma once

#include <cstdint>
#include <string>

namespace Bentfold::Net {

class NetReader;
class NetWriter;

// One row of a room list.
struct RoomSummary {
    std::string Code;
    std::string Name;
    // Name of the player who made the room.
    std::string Host;
    std::string MapId;
    uint8_t Players = 0;
    uint8_t MaxPlayers = 0;
    // Minutes since the room was made.
    uint16_t AgeMinutes = 0;

    // For the server side; the client never writes one.
    void Write(NetWriter& _writer) const;
    static RoomSummary Read(NetReader& _reader);
};

} // namespace Bentfold::Net
