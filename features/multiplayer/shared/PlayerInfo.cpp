/*
 * Writes and reads one player's record, with the car last; both methods must keep the same field
 * order.
 */
#include "features/multiplayer/shared/PlayerInfo.h"

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

void PlayerInfo::Write(NetWriter& _writer) const {
    _writer.PutInt(Id);
    _writer.PutByte(Slot);
    _writer.PutString(Name);
    Car.Write(_writer);
}

PlayerInfo PlayerInfo::Read(NetReader& _reader) {
    PlayerInfo info;
    info.Id = _reader.GetInt();
    info.Slot = _reader.GetByte();
    // A name over 32 units comes back empty, yet the car after it still reads from the right
    // place.
    info.Name = _reader.GetString(32);
    info.Car = CarSpec::Read(_reader);
    return info;
}

} // namespace Bentfold::Net
