#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/shared/CarSpec.h"
#include "features/multiplayer/shared/RoomSettings.h"
#include "game/core/save/OnlineSave.h"

namespace Bentfold {
struct VehicleSave;
}

namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::Net {

// The one door of online play for the screens and the online mode: the player's online profile
// in the save's online section (nickname, servers, selection, last room settings), the official
// relay list merged in once per run, and the screens' commands turned into session requests.
class OnlineService {
public:
    struct Server {
        std::string name;
        NetSession::Endpoint endpoint;
        std::string address() const { return endpoint.ToString(); }
    };

    static constexpr const char* DefaultServer = "Local|127.0.0.1:9060";
    static constexpr const char* ServersResource = "OnlineServers";

    // The start-up hook: the online texts, then the garage tile.
    static void Init();

    // The save's online section; a record of this run only while no save service is registered.
    static OnlineSave& save();
    static OnlineSave& settings() { return save(); }
    static void SaveSettings() { Dirty(); }

    // "Player" and four random digits until the player names themselves.
    static std::string nickname();
    // Ignored when nothing usable is left after CleanName.
    static void setNickname(std::string_view _value);
    // Letters, digits (as the scripts players name themselves in), space, "-", "." and "_",
    // trimmed, at most the protocol's 16 UTF-16 units.
    static std::string CleanName(std::string_view _text);

    // Rebuilt from the saved entries on every read; the first read of a run merges the official list.
    static std::vector<Server> servers();
    static int selectedServer();
    static void setSelectedServer(int _index);
    // Expects at least one server.
    static Server server();
    static std::vector<NetSession::Endpoint> endpoints();
    static bool AddServer(std::string_view _name, std::string_view _address);
    static void RemoveServer(int _index);

    static NetSession& session() { return NetSession::Ensure(); }
    static void CreateRoom(const std::string& _roomName, const std::string& _mapId, int _maxPlayers, bool _public);
    static void QuickJoin();
    static void JoinRoom(std::string_view _code);
    static void RefreshRooms();
    // In a room: the drive on the room's map (the player's selected map for an unknown one),
    // with the save written first.
    static void StartDrive();

    // What a room request sends for these settings: the player count within the protocol's range.
    static RoomSettings RoomRequest(const std::string& _roomName, const std::string& _mapId, int _maxPlayers,
                                    bool _public);
    // The car to bring, with its tuning and paint; no car without a player profile.
    static CarSpec SelectedCar();
    // For a selected mod car, the first stored car the player owns (none when they own none);
    // otherwise none. Mod cars never go online.
    static const Vehicles::VehicleDefinition* StockSubstitute();
    // The CarSpec of a stored car with the given configuration and its save entry (none: stock).
    static CarSpec CarSpecOf(const std::string& _vehicleId, const std::string& _configId, const VehicleSave* _save);
    // "#RGB", "#RRGGBB", "#RGBA" or "#RRGGBBAA" less the "#" as 0xRRGGBBFF; 0 for anything else.
    static uint32_t ParseColor(std::string_view _hex);

    // The non-blank, non-comment lines of "OnlineServers", else DefaultServer alone.
    static std::vector<std::string> OfficialServers();
    // The list of OfficialServers for the resource text _text (none: no resource).
    static std::vector<std::string> ParseServerList(const std::string* _text);
    // The address part of a saved entry.
    static std::string AddressOf(std::string_view _entry);

    // Forgets this run's merge and the record kept without a save service; for tests.
    static void ResetForTests();

private:
    static void Dirty();
    static void MergeOfficial(OnlineSave& _save);

    static bool s_merged;
};

} // namespace Bentfold::Net
