/*
 * Supplies sample records together with the exact bytes each must have on the wire, written as hex
 * text. Tests encode a record, pass the result through Hex and compare the strings, so a record
 * and its hex constant must be changed together.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "features/multiplayer/shared/CarFlags.h"
#include "features/multiplayer/shared/CarSpec.h"
#include "features/multiplayer/shared/CarStateData.h"
#include "features/multiplayer/shared/PlayerInfo.h"
#include "features/multiplayer/shared/RoomSettings.h"
#include "features/multiplayer/shared/RoomSummary.h"

namespace ProtocolFixtures {

using namespace Bentfold::Net;

// Bytes as lower-case hex pairs separated by single spaces.
inline std::string Hex(std::span<const uint8_t> _bytes) {
    std::string text;
    for (uint8_t byte : _bytes) {
        // Two digits and the terminating zero need three of the four bytes.
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

inline CarSpec Van() {
    CarSpec spec;
    spec.VehicleId = "van";
    spec.WheelSet = 2;
    spec.Engine = -1;
    spec.Finish = "gloss";
    spec.Primary = 0xFF0000FF;
    return spec;
}
// String lengths are stored plus one, so "van" starts with 4 and "gloss" with 6, and the unset
// configuration is 00 00. The engine's -1 is ff.
inline const std::string VanHex = "04 00 76 61 6e 00 00 02 ff 06 00 67 6c 6f 73 73 ff 00 00 ff 00 00 00 00";

inline RoomSettings Dunes() {
    RoomSettings room;
    room.Name = "Dunes";
    room.Public = true;
    room.MaxPlayers = 6;
    room.MapId = "desert";
    return room;
}
inline const std::string DunesHex = "06 00 44 75 6e 65 73 01 06 07 00 64 65 73 65 72 74";

inline CarStateData Moving() {
    CarStateData state;
    state.Stamp = 0x01020304;
    state.Life = 7;
    state.Px = 1.5f;
    state.Py = -2.0f;
    state.Pz = 0.25f;
    state.Qw = 1.0f;
    state.Vx = 3.0f;
    state.Vz = -1.0f;
    state.Wy = 0.5f;
    state.Throttle = 127;
    state.Steer = -127;
    state.Flags = CarFlags::Handbrake | CarFlags::Engine;
    return state;
}
// Adds up to 61 bytes: 4 for the stamp, 1 for the life, 13 floats of 4 bytes and 4 single bytes.
// The steering of -127 shows as 81.
inline const std::string MovingHex =
    "04 03 02 01 07 00 00 c0 3f 00 00 00 c0 00 00 80 3e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f 00 00 40 "
    "40 00 00 00 00 00 00 80 bf 00 00 00 00 00 00 00 3f 00 00 00 00 7f 81 00 21";

inline PlayerInfo Ann() {
    PlayerInfo info;
    info.Id = 5;
    info.Slot = 1;
    info.Name = "Ann";
    info.Car = Van();
    return info;
}
// Built from VanHex at start-up, so it must stay below that definition.
inline const std::string AnnHex = "05 00 00 00 01 04 00 41 6e 6e " + VanHex;

inline RoomSummary DunesRow() {
    RoomSummary row;
    row.Code = "ABCD";
    row.Name = "Dunes";
    row.Host = "Ann";
    row.MapId = "desert";
    row.Players = 3;
    row.MaxPlayers = 8;
    row.AgeMinutes = 12;
    return row;
}
// Ends with 3 players, room for 8 and the age of 12 minutes in two bytes, low byte first.
inline const std::string DunesRowHex =
    "05 00 41 42 43 44 06 00 44 75 6e 65 73 04 00 41 6e 6e 07 00 64 65 73 65 72 74 03 08 0c 00";

} // namespace ProtocolFixtures
