/*
 * Turns a message's code byte into readable text. Codes listed in Msg give their name, and the
 * rest fall through the switch to their number.
 */
#include "features/multiplayer/shared/Msg.h"

namespace Bentfold::Net {

std::string MsgName(uint8_t _code) {
    // Msg has uint8_t as its fixed underlying type, so casting any byte is well defined, even one
    // without an enumerator.
    switch (static_cast<Msg>(_code)) {
    case Msg::CreateRoom:
        return "CreateRoom";
    case Msg::JoinRoom:
        return "JoinRoom";
    case Msg::LeaveRoom:
        return "LeaveRoom";
    case Msg::Ping:
        return "Ping";
    case Msg::ListRooms:
        return "ListRooms";
    case Msg::QuickJoin:
        return "QuickJoin";
    case Msg::Hello:
        return "Hello";
    case Msg::UpdateCar:
        return "UpdateCar";
    case Msg::RoomJoined:
        return "RoomJoined";
    case Msg::PlayerJoined:
        return "PlayerJoined";
    case Msg::PlayerLeft:
        return "PlayerLeft";
    case Msg::Error:
        return "Error";
    case Msg::Pong:
        return "Pong";
    case Msg::RoomList:
        return "RoomList";
    case Msg::PlayerUpdated:
        return "PlayerUpdated";
    case Msg::CarState:
        return "CarState";
    case Msg::CarShape:
        return "CarShape";
    case Msg::FirstRelayed:
        return "FirstRelayed";
    case Msg::Chat:
        return "Chat";
    case Msg::CarEvent:
        return "CarEvent";
    case Msg::Ready:
        return "Ready";
    }
    // The byte is promoted to int, so 104 gives the text "104", not a character; IsRelayed still
    // accepts such a code.
    return std::to_string(_code);
}

} // namespace Bentfold::Net
