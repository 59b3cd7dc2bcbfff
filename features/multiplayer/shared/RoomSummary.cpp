/*
 * Writes and reads one row of a room list; rows follow each other without separators, so both
 * methods must agree on each field and its width.
 */
#include "features/multiplayer/shared/RoomSummary.h"

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

void RoomSummary::Write(NetWriter& _writer) const {
    _writer.PutString(Code);
    _writer.PutString(Name);
    _writer.PutString(Host);
    _writer.PutString(MapId);
    _writer.PutByte(Players);
    _writer.PutByte(MaxPlayers);
    _writer.PutUShort(AgeMinutes);
}

RoomSummary RoomSummary::Read(NetReader& _reader) {
    RoomSummary summary;
    // An over-long text reads as empty without failing the row, while a row cut short throws and
    // gives no summary.
    summary.Code = _reader.GetString(16);
    summary.Name = _reader.GetString(48);
    summary.Host = _reader.GetString(32);
    summary.MapId = _reader.GetString(64);
    summary.Players = _reader.GetByte();
    summary.MaxPlayers = _reader.GetByte();
    summary.AgeMinutes = _reader.GetUShort();
    return summary;
}

} // namespace Bentfold::Net
