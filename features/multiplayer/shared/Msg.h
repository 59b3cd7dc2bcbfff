#pragma once

#include <cstdint>
#include <string>

namespace Bentfold::Net {

// The code byte in front of every message.
enum class Msg : uint8_t {
    CreateRoom = 1,
    JoinRoom = 2,
    LeaveRoom = 3,
    Ping = 4,
    ListRooms = 5,
    QuickJoin = 6,
    Hello = 7,
    UpdateCar = 8,
    RoomJoined = 20,
    PlayerJoined = 21,
    PlayerLeft = 22,
    Error = 23,
    Pong = 24,
    RoomList = 25,
    PlayerUpdated = 26,
    CarState = 40,
    CarShape = 41,
    // Codes from here on are relayed unchanged to the room with the sender in front.
    FirstRelayed = 100,
    Chat = 101,
    CarEvent = 102,
    Ready = 103,
};

// The code's name, or its number for a code without one.
std::string MsgName(uint8_t _code);

// Codes the server passes on to the rest of the room: car states, damage and 100 on.
constexpr bool IsRelayed(uint8_t _code) {
    return _code == static_cast<uint8_t>(Msg::CarState) || _code == static_cast<uint8_t>(Msg::CarShape) ||
           _code >= static_cast<uint8_t>(Msg::FirstRelayed);
}

} // namespace Bentfold::Net
