#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "features/multiplayer/shared/CarEventKind.h"
#include "features/multiplayer/shared/CarSpec.h"
#include "features/multiplayer/shared/CarStateData.h"
#include "features/multiplayer/shared/DamageCodec.h"
#include "features/multiplayer/shared/Msg.h"
#include "features/multiplayer/shared/PlayerInfo.h"
#include "features/multiplayer/shared/RoomSettings.h"
#include "features/multiplayer/shared/RoomSummary.h"

namespace Bentfold::Net {

class NetWriter;

// Writes whole messages (code, then payload) onto the end of a writer; the caller resets it.
// The client's requests and car traffic, and the server's answers and relays.
class NetMessages {
public:
    // Client to server.
    static void CreateRoom(NetWriter& _writer, std::string_view _name, const CarSpec& _car, const RoomSettings& _room);
    // The code goes out trimmed and in upper case.
    static void JoinRoom(NetWriter& _writer, std::string_view _code, std::string_view _name, const CarSpec& _car);
    static void LeaveRoom(NetWriter& _writer);
    static void Ping(NetWriter& _writer, uint32_t _clientMs);
    static void ListRooms(NetWriter& _writer);
    static void QuickJoin(NetWriter& _writer, std::string_view _name, const CarSpec& _car, std::string_view _mapId);
    static void Hello(NetWriter& _writer, uint16_t _version);
    static void UpdateCar(NetWriter& _writer, const CarSpec& _car);
    static void CarState(NetWriter& _writer, const CarStateData& _state);
    static void CarShape(NetWriter& _writer, uint8_t _life, uint8_t _kind, uint8_t _body,
                         const std::vector<DamageCodec::Item>& _items, int _start, int _count);
    static void Chat(NetWriter& _writer, std::string_view _text);
    static void CarEvent(NetWriter& _writer, uint8_t _life, CarEventKind _kind, uint16_t _argument);
    static void Ready(NetWriter& _writer);

    // Server to client.
    static void RoomJoined(NetWriter& _writer, std::string_view _code, int32_t _playerId, uint32_t _serverMs,
                           std::span<const PlayerInfo> _players, const RoomSettings& _room);
    static void PlayerJoined(NetWriter& _writer, const PlayerInfo& _player);
    static void PlayerLeft(NetWriter& _writer, int32_t _playerId);
    // The argument is left out when empty.
    static void Error(NetWriter& _writer, std::string_view _code, std::string_view _argument);
    static void Pong(NetWriter& _writer, uint32_t _clientMs, uint32_t _serverMs);
    // At most MaxListedRooms rows.
    static void RoomList(NetWriter& _writer, std::span<const RoomSummary> _rooms);
    static void PlayerUpdated(NetWriter& _writer, const PlayerInfo& _player);
    // A relayed message: the code, the sender's id, then the sender's payload unchanged.
    static void Relayed(NetWriter& _writer, uint8_t _code, int32_t _sender, std::span<const uint8_t> _payload);

    // Trimmed (ASCII white space) and in invariant upper case, as room codes travel.
    static std::string NormalizedCode(std::string_view _code);
};

} // namespace Bentfold::Net
