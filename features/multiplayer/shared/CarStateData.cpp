/*
 * Packs a car's chassis state into a fixed layout and unpacks it again. Nothing in the data names
 * a field, so Write and Read must list them in the same order.
 */
#include "features/multiplayer/shared/CarStateData.h"

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

void CarStateData::Write(NetWriter& _writer) const {
    _writer.PutUInt(Stamp);
    _writer.PutByte(Life);
    // Thirteen floats take 52 bytes; with the 4-byte stamp and five single bytes that makes the 61
    // of Size.
    for (float value : {Px, Py, Pz, Qx, Qy, Qz, Qw, Vx, Vy, Vz, Wx, Wy, Wz}) _writer.PutFloat(value);
    _writer.PutSByte(Throttle);
    _writer.PutSByte(Steer);
    _writer.PutSByte(Bucket);
    _writer.PutByte(Flags);
}

CarStateData CarStateData::Read(NetReader& _reader) {
    CarStateData state;
    state.Stamp = _reader.GetUInt();
    state.Life = _reader.GetByte();
    for (float* value : {&state.Px, &state.Py, &state.Pz, &state.Qx, &state.Qy, &state.Qz, &state.Qw, &state.Vx,
                         &state.Vy, &state.Vz, &state.Wx, &state.Wy, &state.Wz}) {
        *value = _reader.GetFloat();
    }
    state.Throttle = _reader.GetSByte();
    state.Steer = _reader.GetSByte();
    state.Bucket = _reader.GetSByte();
    state.Flags = _reader.GetByte();
    return state;
}

} // namespace Bentfold::Net
