/*
 * Builds complete messages by appending a one-byte code and then the payload fields to the
 * caller's writer. Nothing is kept between calls, so the writer is the only thing they share. The
 * order of the Put calls is the wire format: fields carry no names or tags, so a reader must take
 * them in the same order and widths. Cars, rooms, players and room rows append themselves through
 * their own Write.
 */
#include "features/multiplayer/shared/NetMessages.h"

#include <algorithm>

#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/shared/NetWriter.h"
#include "platform/base/Utf8.h"

namespace Bentfold::Net {

namespace {

// The code travels as a single byte, so a Msg value has to fit in 0..255 to arrive unchanged.
void Code(NetWriter& _writer, Msg _code) { _writer.PutByte(static_cast<uint8_t>(_code)); }

} // namespace

void NetMessages::CreateRoom(NetWriter& _writer, std::string_view _name, const CarSpec& _car,
                             const RoomSettings& _room) {
    Code(_writer, Msg::CreateRoom);
    _writer.PutString(_name);
    _car.Write(_writer);
    _room.Write(_writer);
}

void NetMessages::JoinRoom(NetWriter& _writer, std::string_view _code, std::string_view _name, const CarSpec& _car) {
    Code(_writer, Msg::JoinRoom);
    // Normalized here so that a hand-typed " ab3k " goes out as "AB3K".
    _writer.PutString(NormalizedCode(_code));
    _writer.PutString(_name);
    _car.Write(_writer);
}

void NetMessages::LeaveRoom(NetWriter& _writer) { Code(_writer, Msg::LeaveRoom); }

void NetMessages::Ping(NetWriter& _writer, uint32_t _clientMs) {
    Code(_writer, Msg::Ping);
    // Pong has a field of the same width in first place, so the stamp can be echoed and the round
    // trip taken as the clock now minus the echo.
    _writer.PutUInt(_clientMs);
}

void NetMessages::ListRooms(NetWriter& _writer) { Code(_writer, Msg::ListRooms); }

void NetMessages::QuickJoin(NetWriter& _writer, std::string_view _name, const CarSpec& _car, std::string_view _mapId) {
    Code(_writer, Msg::QuickJoin);
    _writer.PutString(_name);
    _car.Write(_writer);
    // An empty map id still takes its two length bytes, so this field is present in each
    // QuickJoin.
    _writer.PutString(_mapId);
}

void NetMessages::Hello(NetWriter& _writer, uint16_t _version) {
    Code(_writer, Msg::Hello);
    _writer.PutUShort(_version);
}

void NetMessages::UpdateCar(NetWriter& _writer, const CarSpec& _car) {
    Code(_writer, Msg::UpdateCar);
    _car.Write(_writer);
}

void NetMessages::CarState(NetWriter& _writer, const CarStateData& _state) {
    Code(_writer, Msg::CarState);
    _state.Write(_writer);
}

void NetMessages::CarShape(NetWriter& _writer, uint8_t _life, uint8_t _kind, uint8_t _body,
                           const std::vector<DamageCodec::Item>& _items, int _start, int _count) {
    Code(_writer, Msg::CarShape);
    DamageCodec::Write(_writer, _life, _kind, _body, _items, _start, _count);
}

void NetMessages::Chat(NetWriter& _writer, std::string_view _text) {
    Code(_writer, Msg::Chat);
    _writer.PutString(_text);
}

// Five bytes in all: code, life, kind, and the argument as two bytes.
void NetMessages::CarEvent(NetWriter& _writer, uint8_t _life, CarEventKind _kind, uint16_t _argument) {
    Code(_writer, Msg::CarEvent);
    _writer.PutByte(_life);
    _writer.PutByte(static_cast<uint8_t>(_kind));
    _writer.PutUShort(_argument);
}

void NetMessages::Ready(NetWriter& _writer) { Code(_writer, Msg::Ready); }

void NetMessages::RoomJoined(NetWriter& _writer, std::string_view _code, int32_t _playerId, uint32_t _serverMs,
                             std::span<const PlayerInfo> _players, const RoomSettings& _room) {
    Code(_writer, Msg::RoomJoined);
    _writer.PutString(_code);
    _writer.PutInt(_playerId);
    _writer.PutUInt(_serverMs);
    // The count is one byte. Without the cap, 256 players would be announced as 0 and their
    // records would be read as the room settings that follow.
    const std::size_t count = std::min<std::size_t>(_players.size(), 255);
    _writer.PutByte(static_cast<uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) _players[i].Write(_writer);
    _room.Write(_writer);
}

void NetMessages::PlayerJoined(NetWriter& _writer, const PlayerInfo& _player) {
    Code(_writer, Msg::PlayerJoined);
    _player.Write(_writer);
}

void NetMessages::PlayerLeft(NetWriter& _writer, int32_t _playerId) {
    Code(_writer, Msg::PlayerLeft);
    _writer.PutInt(_playerId);
}

void NetMessages::Error(NetWriter& _writer, std::string_view _code, std::string_view _argument) {
    Code(_writer, Msg::Error);
    _writer.PutString(_code);
    // An empty argument adds no bytes at all, not even a zero length, so a reader has to check
    // that something is left before reading it.
    if (!_argument.empty()) _writer.PutString(_argument);
}

void NetMessages::Pong(NetWriter& _writer, uint32_t _clientMs, uint32_t _serverMs) {
    Code(_writer, Msg::Pong);
    _writer.PutUInt(_clientMs);
    _writer.PutUInt(_serverMs);
}

void NetMessages::RoomList(NetWriter& _writer, std::span<const RoomSummary> _rooms) {
    Code(_writer, Msg::RoomList);
    // Rows beyond the cap are dropped from the end, so the caller's order decides which rooms are
    // listed. The count fits its byte as long as MaxListedRooms is at most 255.
    const std::size_t count = std::min<std::size_t>(_rooms.size(), NetConst::MaxListedRooms);
    _writer.PutByte(static_cast<uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) _rooms[i].Write(_writer);
}

void NetMessages::PlayerUpdated(NetWriter& _writer, const PlayerInfo& _player) {
    Code(_writer, Msg::PlayerUpdated);
    _player.Write(_writer);
}

// Takes the code as a raw byte, since it is passed on as it came. The payload has no length in
// front and runs to the end of the message, so nothing may be appended after it.
void NetMessages::Relayed(NetWriter& _writer, uint8_t _code, int32_t _sender, std::span<const uint8_t> _payload) {
    _writer.PutByte(_code);
    _writer.PutInt(_sender);
    _writer.PutBytes(_payload);
}

std::string NetMessages::NormalizedCode(std::string_view _code) {
    std::string code(Platform::Utf8::Trim(_code));
    for (char& c : code) {
        // Only ASCII letters change, whatever the locale: 'k' (107) becomes 107 - 97 + 65 = 75,
        // 'K'. Bytes of multi-byte UTF-8 characters lie outside a..z and stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return code;
}

} // namespace Bentfold::Net
