/*
 * Writes and reads a room's settings in one fixed field order, which both methods must share.
 */
#include "features/multiplayer/shared/RoomSettings.h"

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

void RoomSettings::Write(NetWriter& _writer) const {
    _writer.PutString(Name);
    _writer.PutBool(Public);
    _writer.PutByte(MaxPlayers);
    _writer.PutString(MapId);
}

RoomSettings RoomSettings::Read(NetReader& _reader) {
    RoomSettings settings;
    // The length limits apply on reading only: Write sends a 60-letter name whole, and Read
    // returns it as empty.
    settings.Name = _reader.GetString(48);
    settings.Public = _reader.GetBool();
    settings.MaxPlayers = _reader.GetByte();
    settings.MapId = _reader.GetString(64);
    return settings;
}

} // namespace Bentfold::Net
