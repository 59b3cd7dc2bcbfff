/*
 * Compares a car's choice and carries it over the wire. Write and Read handle the same seven
 * fields in the same order with no field tags between them, so a change to one must be made in the
 * other, on both ends.
 */
#include "features/multiplayer/shared/CarSpec.h"

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

bool CarSpec::SameAs(const CarSpec& _other) const {
    return VehicleId == _other.VehicleId && ConfigId == _other.ConfigId && WheelSet == _other.WheelSet &&
           Engine == _other.Engine && Finish == _other.Finish && Primary == _other.Primary &&
           Secondary == _other.Secondary;
}

void CarSpec::Write(NetWriter& _writer) const {
    _writer.PutString(VehicleId);
    _writer.PutString(ConfigId);
    _writer.PutSByte(WheelSet);
    _writer.PutSByte(Engine);
    _writer.PutString(Finish);
    _writer.PutUInt(Primary);
    _writer.PutUInt(Secondary);
}

CarSpec CarSpec::Read(NetReader& _reader) {
    CarSpec spec;
    // Each of the three strings is read with a limit of 64, which Write does not apply, so longer
    // ids must be kept out before sending.
    spec.VehicleId = _reader.GetString(64);
    spec.ConfigId = _reader.GetString(64);
    spec.WheelSet = _reader.GetSByte();
    spec.Engine = _reader.GetSByte();
    spec.Finish = _reader.GetString(64);
    spec.Primary = _reader.GetUInt();
    spec.Secondary = _reader.GetUInt();
    return spec;
}

} // namespace Bentfold::Net
