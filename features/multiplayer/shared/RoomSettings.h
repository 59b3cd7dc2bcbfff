#pragma once

#include <cstdint>
#include <string>

namespace Bentfold::Net {

class NetReader;
class NetWriter;

// What a room is: its name, visibility, size and map.
struct RoomSettings {
    std::string Name;
    // Listed in room lists; false = joinable by code only.
    bool Public = false;
    // 2..8.
    uint8_t MaxPlayers = 0;
    // Id of the room's map.
    std::string MapId;

    void Write(NetWriter& _writer) const;
    static RoomSettings Read(NetReader& _reader);
};

} // namespace Bentfold::Net
