/*
 * Connects the saved online settings and the player's garage to the network session. The server
 * list, nickname and last room choices live in OnlineSave, reached through save(), and changes to
 * them are followed by Dirty. Joining, creating and listing rooms read the selected server, name
 * and car from there and hand them to NetSession. Once the session is in a room, StartDrive
 * prepares the online mode and loads the gameplay scene. The official servers are merged into the
 * saved list the first time servers() runs.
 */
#include "features/multiplayer/service/OnlineService.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "features/multiplayer/mode/OnlineMode.h"
#include "features/multiplayer/service/OnlineStrings.h"
#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/ui/OnlineUi.h"
#include "game/core/save/SaveService.h"
#include "game/core/save/VehicleSave.h"
#include "game/core/services/BuiltinResources.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/content/MapCatalog.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "platform/base/Color.h"
#include "platform/base/HtmlColor.h"
#include "platform/base/Utf8.h"

namespace Bentfold::Net {

// Set by the first servers() call. Since the merge runs only once, an official server the player
// removes stays away for the rest of the app run.
bool OnlineService::s_merged = false;

namespace {

// Both ends are included, so a single character is written as a range with equal ends.
struct Range {
    char32_t first;
    char32_t last;
};

// Letters and decimal digits of the scripts players write names in, all in the basic plane:
// one UTF-16 unit each, as the name limit counts.
constexpr Range s_nameRanges[] = {
    {U'0', U'9'},     {U'A', U'Z'},     {U'a', U'z'},     {0xAA, 0xAA},     {0xB5, 0xB5},     {0xBA, 0xBA},
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2C1},    {0x370, 0x373},   {0x376, 0x377},   {0x37B, 0x37D},
    {0x386, 0x386},   {0x388, 0x3F5},   {0x3F7, 0x481},   {0x48A, 0x52F},   {0x531, 0x556},   {0x561, 0x587},
    {0x5D0, 0x5EA},   {0x620, 0x64A},   {0x660, 0x669},   {0x671, 0x6D3},   {0x6F0, 0x6F9},   {0x904, 0x939},
    {0x966, 0x96F},   {0xE01, 0xE30},   {0xE50, 0xE59},   {0x10A0, 0x10FF}, {0x1100, 0x11FF}, {0x1E00, 0x1FBC},
    {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// Space, hyphen, dot and underscore are accepted besides the ranges. Characters outside the basic
// plane, such as most emoji, match no range and are refused.
bool IsNameChar(char32_t _c) {
    if (_c == U' ' || _c == U'-' || _c == U'.' || _c == U'_') return true;
    for (const Range& range : s_nameRanges) {
        if (_c >= range.first && _c <= range.last) return true;
    }
    return false;
}

// Stands in when no SaveService is registered. It is one static object, so settings changed
// through save() are kept for the app run, but nothing here writes them to disk.
OnlineSave& FallbackSave() {
    static OnlineSave s_save;
    return s_save;
}

} // namespace

void OnlineService::Init() {
    OnlineStrings::Register();
    UI::OnlineUi::Register();
}

// Returns a reference into the live save data, so callers change it in place and then call Dirty.
OnlineSave& OnlineService::save() {
    SaveService* service = nullptr;
    return GameServices::TryGet(service) ? service->data().online : FallbackSave();
}

// Without a save service there is nothing to mark, and the call does nothing.
void OnlineService::Dirty() {
    SaveService* service = nullptr;
    if (GameServices::TryGet(service)) service->MarkDirty();
}

std::string OnlineService::nickname() {
    OnlineSave& online = save();
    // A blank name is replaced by Player and a number from 1000 to 9999. It is stored straight
    // away, so later calls return the same name and not a new random one.
    if (Platform::Utf8::Trim(online.nickname).empty()) {
        static std::mt19937 s_random{std::random_device{}()};
        online.nickname = "Player" + std::to_string(std::uniform_int_distribution<int>(1000, 9999)(s_random));
        Dirty();
    }
    return online.nickname;
}

void OnlineService::setNickname(std::string_view _value) {
    std::string clean = CleanName(_value);
    // If cleaning leaves nothing, the old name is kept.
    if (clean.empty()) return;
    save().nickname = std::move(clean);
    Dirty();
}

// Filters by code point, then cuts the result to the length limit, which is counted in UTF-16
// units and not in bytes.
std::string OnlineService::CleanName(std::string_view _text) {
    const std::string_view text = Platform::Utf8::Trim(_text);
    std::string kept;
    for (std::size_t index = 0; index < text.size();) {
        // Next moves index forward past the decoded character, which is why the loop has no
        // increment of its own.
        const char32_t c = Platform::Utf8::Next(text, index);
        if (IsNameChar(c)) Platform::Utf8::Append(kept, c);
    }
    // Trimmed a second time because dropping characters can expose spaces: "# Ann #" is filtered
    // to " Ann " and ends as "Ann". The cut comes last, so discarded characters do not use up the
    // limit.
    const std::string_view trimmed = Platform::Utf8::Trim(kept);
    return std::string(Platform::Utf8::Utf16Prefix(trimmed, NetConst::NameLength));
}

// Reads one entry per line and skips blank lines and those starting with #. A null text, or one
// without entries, gives the default server, so the result is never empty.
std::vector<std::string> OnlineService::ParseServerList(const std::string* _text) {
    std::vector<std::string> entries;
    if (_text) {
        std::string_view rest = *_text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            // On a last line without a newline, end is npos and substr takes all that remains; the
            // next statement then empties rest and ends the loop.
            const std::string_view line = Platform::Utf8::Trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (line.empty() || line.front() == '#') continue;
            entries.emplace_back(line);
        }
    }
    if (entries.empty()) entries.emplace_back(DefaultServer);
    return entries;
}

std::vector<std::string> OnlineService::OfficialServers() {
    const std::optional<std::string> text = BuiltinResources::ReadText(ServersResource);
    return ParseServerList(text ? &*text : nullptr);
}

// Entries have the form name|address, or an address alone. "Home|host:1" gives "host:1", and text
// without a bar is returned whole, trimmed.
std::string OnlineService::AddressOf(std::string_view _entry) {
    const std::size_t bar = _entry.find('|');
    return std::string(Platform::Utf8::Trim(bar == std::string_view::npos ? _entry : _entry.substr(bar + 1)));
}

void OnlineService::MergeOfficial(OnlineSave& _save) {
    const std::vector<std::string> official = OfficialServers();
    const bool hadServers = !_save.servers.empty();
    int inserted = 0;
    // Walks backwards because each new entry is put at the front, which keeps the official order.
    // With official A, B and saved X, the list becomes B, X and then A, B, X; a selection of 0,
    // which meant X, moves up by 2.
    for (auto entry = official.rbegin(); entry != official.rend(); ++entry) {
        const std::string address = AddressOf(*entry);
        // Compares addresses only, so a saved server that carries another name still counts as
        // known and is not added again.
        const bool known = std::any_of(_save.servers.begin(), _save.servers.end(),
                                       [&](const std::string& _saved) { return AddressOf(_saved) == address; });
        if (known) continue;
        _save.servers.insert(_save.servers.begin(), *entry);
        ++inserted;
    }
    // With nothing inserted the save is unchanged, so it is not marked dirty.
    if (inserted == 0) return;
    // The player's choice stays on the server it named before the official ones went on top; a
    // fresh list starts on the first official server.
    if (hadServers) _save.server += inserted;
    Dirty();
}

// Builds a new list on each call from the saved entries, so the caller owns it and may move parts
// out of it.
std::vector<OnlineService::Server> OnlineService::servers() {
    OnlineSave& online = save();
    if (!s_merged) {
        s_merged = true;
        MergeOfficial(online);
    }
    std::vector<Server> list;
    for (const std::string& entry : online.servers) {
        const std::size_t bar = entry.find('|');
        Server server;
        const std::string_view address =
            bar == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(bar + 1);
        // An entry whose address cannot be parsed is left out of the result but stays in the save.
        if (!NetSession::TryParse(address, server.endpoint)) continue;
        server.name = bar == std::string::npos ? std::string() : entry.substr(0, bar);
        // A missing or empty name is replaced by the host, so each listed server has something to
        // show.
        if (server.name.empty()) server.name = server.endpoint.Host;
        list.push_back(std::move(server));
    }
    return list;
}

int OnlineService::selectedServer() {
    const int count = static_cast<int>(servers().size());
    if (count == 0) return 0;
    // The stored index may be out of range, since setSelectedServer saves it unchecked, so it is
    // clamped here on reading. The empty case is handled above because clamp needs an upper bound
    // of at least 0.
    return std::clamp(save().server, 0, count - 1);
}

void OnlineService::setSelectedServer(int _index) {
    save().server = _index;
    Dirty();
}

OnlineService::Server OnlineService::server() {
    std::vector<Server> list = servers();
    // With no usable server this returns an empty host and port 0. Otherwise selectedServer clamps
    // against the same list, so the index below is in range.
    if (list.empty()) return {};
    return list[static_cast<std::size_t>(selectedServer())];
}

std::vector<NetSession::Endpoint> OnlineService::endpoints() {
    std::vector<NetSession::Endpoint> list;
    for (Server& server : servers()) list.push_back(std::move(server.endpoint));
    return list;
}

bool OnlineService::AddServer(std::string_view _name, std::string_view _address) {
    NetSession::Endpoint endpoint;
    // Parsing comes first, so a bad address returns false with the save untouched.
    if (!NetSession::TryParse(_address, endpoint)) return false;
    std::string name;
    // The bar separates name from address in the saved text, so it is removed from the name:
    // "My|Home" becomes "MyHome". Otherwise the entry would be split at the wrong place when read
    // back.
    for (const char c : _name) {
        if (c != '|') name += c;
    }
    name = std::string(Platform::Utf8::Trim(name));
    if (name.empty()) name = endpoint.Host;
    OnlineSave& online = save();
    // ToString writes the port out even if the player left it off, so the entry does not depend on
    // the default port later. The new server is also selected: as the third entry it gets index 2.
    online.servers.push_back(name + "|" + endpoint.ToString());
    online.server = static_cast<int32_t>(online.servers.size()) - 1;
    Dirty();
    return true;
}

void OnlineService::RemoveServer(int _index) {
    OnlineSave& online = save();
    const int count = static_cast<int>(online.servers.size());
    // The last remaining server cannot be removed. This also guarantees a count of at least 2
    // further down, so the clamp's upper bound, count - 2, is not negative.
    if (_index < 0 || _index >= count || count == 1) return;
    online.servers.erase(online.servers.begin() + _index);
    // count is the size before the erase, so count - 2 is the last index left: removing one of
    // three entries limits the selection to 1.
    online.server = std::clamp(online.server, 0, count - 2);
    Dirty();
}

RoomSettings OnlineService::RoomRequest(const std::string& _roomName, const std::string& _mapId, int _maxPlayers,
                                        bool _public) {
    RoomSettings room;
    room.Name = _roomName;
    room.Public = _public;
    // Clamped as an int before the cast, because a value such as 300 would otherwise wrap to 44 in
    // eight bits.
    room.MaxPlayers =
        static_cast<uint8_t>(std::clamp(_maxPlayers, NetConst::MinPlayersPerRoom, NetConst::MaxPlayersPerRoom));
    room.MapId = _mapId;
    return room;
}

// Stores the choices as given, before the request goes out, so they are remembered even if the
// connection fails. Only the request itself carries the clamped player count.
void OnlineService::CreateRoom(const std::string& _roomName, const std::string& _mapId, int _maxPlayers, bool _public) {
    OnlineSave& online = save();
    online.roomName = _roomName;
    online.map = _mapId;
    online.maxPlayers = _maxPlayers;
    online.isPublic = _public;
    Dirty();
    session().CreateRoom(server().endpoint, nickname(), SelectedCar(),
                         RoomRequest(_roomName, online.map, _maxPlayers, _public));
}

void OnlineService::QuickJoin() { session().QuickJoin(server().endpoint, nickname(), SelectedCar(), ""); }

// Asks the selected server first and passes the whole list for the session to go on with. The
// session copies the endpoints into its route, so the local list need not outlive the call.
void OnlineService::JoinRoom(std::string_view _code) {
    const std::vector<NetSession::Endpoint> all = endpoints();
    session().JoinRoom(server().endpoint, &all, _code, nickname(), SelectedCar());
}

void OnlineService::RefreshRooms() { session().RequestRoomList(server().endpoint); }

void OnlineService::StartDrive() {
    NetSession* net = NetSession::instance();
    // Without a joined room there are no room settings to choose a map from, so nothing is
    // started.
    if (!net || net->state() != NetSession::State::InRoom) return;
    Gameplay::PlayerProfile* profile = nullptr;
    Gameplay::GameContent* content = nullptr;
    const Gameplay::MapDefinition* map = nullptr;
    // The room's map comes first; if this installation does not have it, the map selected in the
    // profile is used. When neither is found, the mode receives a null map.
    if (GameServices::TryGet(content)) map = content->maps->Find(net->room().MapId);
    if (!map && GameServices::TryGet(profile)) map = profile->selectedMap();
    SaveService* saves = nullptr;
    // The save is written before the scene changes.
    if (GameServices::TryGet(saves)) saves->Write();
    // The mode must be in place before LoadGameplay is called below, as it is handed over through
    // this static field and not as an argument.
    Gameplay::GameSession::pendingMode = std::make_unique<OnlineMode>(map, net);
    SceneFlow* flow = nullptr;
    if (GameServices::TryGet(flow)) flow->LoadGameplay();
}

// Finds a car to show in place of a selected mod: the first owned vehicle that is not one. Null
// can mean that no substitute is needed or that none was found, so SelectedCar checks isMod again
// afterwards.
const Vehicles::VehicleDefinition* OnlineService::StockSubstitute() {
    Gameplay::PlayerProfile* profile = nullptr;
    if (!GameServices::TryGet(profile)) return nullptr;
    const Vehicles::VehicleDefinition* selected = profile->selectedVehicle();
    if (!selected || !selected->isMod) return nullptr;
    for (const Vehicles::VehicleDefinition& vehicle : profile->allVehicles()) {
        if (!vehicle.isMod && profile->Owns(&vehicle)) return &vehicle;
    }
    return nullptr;
}

// Describes the substitute if there is one and the selected car otherwise. Without a profile or a
// vehicle the result is a default CarSpec.
CarSpec OnlineService::SelectedCar() {
    Gameplay::PlayerProfile* profile = nullptr;
    if (!GameServices::TryGet(profile)) return {};
    const Vehicles::VehicleDefinition* selected = profile->selectedVehicle();
    const Vehicles::VehicleDefinition* vehicle = StockSubstitute();
    if (!vehicle) vehicle = selected;
    if (!vehicle) return {};
    // Without a stored car to stand in, a selected mod car is not described to the room.
    if (vehicle->isMod) return {};
    const VehicleSave* save = profile->GetSave(vehicle);
    // The profile's selected configuration belongs to the selected car, so a substitute uses the
    // one from its own save.
    const Vehicles::VehicleConfiguration* configuration =
        vehicle == selected ? profile->selectedConfiguration()
                            : vehicle->GetConfiguration(save ? std::string_view(save->configuration) : std::string_view());
    return CarSpecOf(vehicle->id, configuration ? configuration->id : std::string(), save);
}

CarSpec OnlineService::CarSpecOf(const std::string& _vehicleId, const std::string& _configId,
                                 const VehicleSave* _save) {
    CarSpec car;
    car.VehicleId = _vehicleId;
    car.ConfigId = _configId;
    // Without a save only the two ids are filled in; the other fields keep their defaults.
    if (!_save) return car;
    // The save holds wider numbers than the message field. Clamping keeps 200 at 127, where a
    // plain cast would turn it into -56, and lifts anything below -1 to -1.
    car.WheelSet = static_cast<int8_t>(std::clamp(_save->wheelSet, -1, 127));
    car.Engine = static_cast<int8_t>(std::clamp(_save->engine, -1, 127));
    car.Finish = _save->finish;
    car.Primary = ParseColor(_save->primaryColor);
    car.Secondary = ParseColor(_save->secondaryColor);
    return car;
}

// Packs red, green, blue and a full alpha byte, from high to low. Text that cannot be parsed gives
// 0, which no parsed colour can equal because its lowest byte is always 255.
uint32_t OnlineService::ParseColor(std::string_view _hex) {
    const std::optional<Platform::Color> parsed = Platform::HtmlColor::ParseHex(_hex);
    if (!parsed) return 0;
    const Platform::Color color = *parsed;
    uint32_t packed = 0;
    for (const float channel : {color.r, color.g, color.b}) {
        // Each pass shifts the earlier channels up by one byte. Red 1, green 0.5 and blue 0 become
        // 255, 128 and 0, so packed goes from FF to FF80 to FF8000, and the return adds the alpha:
        // FF8000FF.
        packed = (packed << 8) | static_cast<uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
    }
    return (packed << 8) | 0xFFu;
}

void OnlineService::ResetForTests() {
    // Makes the next servers() call merge the official list again. Only the fallback settings are
    // reset; data held by a registered SaveService is not touched.
    s_merged = false;
    FallbackSave() = OnlineSave{};
}

} // namespace Bentfold::Net
