#pragma once

#include <cstdint>
#include <string>

#include "features/multiplayer/shared/CarSpec.h"

namespace Bentfold::Net {

// One player of a room as the server describes it.
struct PlayerInfo {
    // Given by the server, unique in the room.
    int32_t Id = 0;
    // Place in the room's spawn grid, given by the server.
    uint8_t Slot = 0;
    std::string Name;
    CarSpec Car;

    // For the server side; the client never writes one.
    void Write(NetWriter& _writer) const;
    static PlayerInfo Read(NetReader& _reader);
};

} // namespace Bentfold::Net
