/*
 * Runs the relay on callbacks from the network layer: a connection request makes a client entry,
 * each message passes the size and rate checks and is then either relayed to the sender's room or
 * handled as a request, and a disconnect takes the client out again. Clients and rooms point at
 * each other by peer number and room code, and Enter and Leave keep both sides in step. Every
 * outgoing message is built in one shared writer, so it must be reset, filled and sent before the
 * next is begun.
 */
#include "tools/relay/RelayServer.h"

#include <algorithm>

#include "features/multiplayer/shared/Msg.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/net/DisconnectReason.h"

namespace Bentfold::Relay {

using Net::Msg;
using Net::NetConst;
using Net::NetMessages;
using Platform::Log;
using Platform::NetDelivery;

namespace {

// Read limits of the fields a client sends, in UTF-16 units.
constexpr std::size_t NameLimit = 32;
constexpr std::size_t CodeLimit = 16;
constexpr std::size_t MapLimit = 64;

std::string Connection(uint32_t _peer) { return "connection " + std::to_string(_peer); }

} // namespace

RelayServer::RelayServer(RelaySettings _settings)
    : m_settings(std::move(_settings)), m_start(std::chrono::steady_clock::now()), m_random(std::random_device{}()) {}

RelayServer::~RelayServer() { Stop(); }

// With a capacity of 256 the network layer gets 288 slots; the refusal of the 257th player is made
// in OnConnectionRequest.
bool RelayServer::Start() {
    // Spare slots so that a client beyond the capacity still hears "full" instead of nothing.
    if (!m_net.Start(m_settings.bindHost, m_settings.port, m_settings.capacity + 32)) {
        Log::Error("[Relay] " + m_net.error());
        return false;
    }
    Log::Info("[Relay] listening on " + m_settings.bindHost + ":" + std::to_string(m_net.port()) + ", up to " +
              std::to_string(m_settings.capacity) + " players");
    return true;
}

// Does nothing when the network is not running, so the destructor can call it after an explicit
// stop.
void RelayServer::Stop() {
    if (!m_net.running()) return;
    m_net.Stop();
    m_clients.clear();
    m_rooms.clear();
    m_outgoing.clear();
    Log::Info("[Relay] stopped");
}

double RelayServer::nowMs() const {
    // A steady clock never steps back, so a change of the system time cannot disturb timeouts,
    // room ages or the order of delayed messages.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

void RelayServer::Poll(int _timeoutMs) {
    m_net.Poll(_timeoutMs);
    const double now = nowMs();
    // The sweep runs at most four times a second, so a silent client may stay a little longer than
    // the Hello timeout. A version of 0 marks a client whose Hello has not come.
    if (now - m_lastHelloSweepMs >= 250) {
        m_lastHelloSweepMs = now;
        for (auto& [peer, client] : m_clients) {
            if (client.version != 0 || client.acceptedMs < 0 || now - client.acceptedMs < m_settings.helloTimeoutMs) {
                continue;
            }
            client.acceptedMs = -1; // closed once
            Log::Warning("[Relay] " + Connection(peer) + " sent no Hello");
            m_net.Disconnect(peer);
        }
    }
    // Comes after the handlers, so an answer that is already due leaves in the same poll.
    SendDue();
    m_net.Flush();
}

// --- connections ---

void RelayServer::OnConnectionRequest(uint32_t _peer, std::string_view _key) {
    const std::string address = m_net.Address(_peer);
    // The key is compared, never written anywhere.
    if (_key != m_settings.key) {
        ++m_stats.refusedKey;
        m_net.Reject(_peer, {});
        Log::Info("[Relay] " + Connection(_peer) + " from " + address + " refused: wrong key");
        return;
    }
    // Tested after the key, so only a client with the right key learns that the server is full; a
    // wrong key gets an empty rejection.
    if (m_net.acceptedCount() >= m_settings.capacity) {
        ++m_stats.refusedFull;
        m_writer.Reset();
        m_writer.PutString(NetConst::RejectFull);
        m_net.Reject(_peer, m_writer.bytes());
        Log::Info("[Relay] " + Connection(_peer) + " from " + address + " refused: full");
        return;
    }
    m_net.Accept(_peer);
    ++m_stats.accepted;
    RelayClient& client = m_clients[_peer];
    client.peer = _peer;
    // Ids count up across connections, so a later client does not take over the id of one that
    // left.
    client.playerId = m_nextPlayerId++;
    client.acceptedMs = nowMs();
    // Both buckets hold two seconds' worth and start full: at 50 messages a second a client may
    // send 100 at once, then 50 a second.
    client.messages = RateLimit(m_settings.messagesPerSecond, 2.0 * m_settings.messagesPerSecond);
    client.bytes = RateLimit(m_settings.bytesPerSecond, 2.0 * m_settings.bytesPerSecond);
    Log::Info("[Relay] " + Connection(_peer) + " from " + address + ", player " + std::to_string(client.playerId));
}

void RelayServer::OnPeerDisconnected(uint32_t _peer, Platform::DisconnectReason _reason) {
    auto found = m_clients.find(_peer);
    if (found == m_clients.end()) return;
    // Must come before the entry is erased: Enter looks up every member of a room with at(), which
    // throws for a peer that is no longer in the client map.
    Leave(found->second);
    Log::Info("[Relay] " + Connection(_peer) + " closed (" + Platform::DisconnectReasonName(_reason) + ")");
    m_clients.erase(found);
}

// --- messages ---

bool RelayServer::Admits(RelayClient& _client, std::span<const uint8_t> _message) {
    // An oversized message is dropped before the buckets are touched, so it uses up none of the
    // client's allowance.
    if (_message.size() > static_cast<std::size_t>(m_settings.maxMessageBytes)) {
        ++m_stats.droppedTooLarge;
        Log::Warning("[Relay] " + Connection(_client.peer) + ": message of " + std::to_string(_message.size()) +
                     " bytes dropped");
        return false;
    }
    const double now = nowMs();
    // The message token is taken first, so a message that the byte bucket then refuses has still
    // used one.
    if (_client.messages.Take(1, now) && _client.bytes.Take(static_cast<double>(_message.size()), now)) return true;
    ++m_stats.droppedFlood;
    if (now - _client.floodLoggedMs >= 1000) {
        _client.floodLoggedMs = now;
        Log::Warning("[Relay] " + Connection(_client.peer) + " sends too fast; messages dropped");
    }
    return false;
}

void RelayServer::OnNetworkReceive(uint32_t _peer, std::span<const uint8_t> _message, int _channel,
                                   NetDelivery _delivery) {
    auto found = m_clients.find(_peer);
    // An empty message has no code byte to read, and a peer without an entry was not accepted or
    // is already gone.
    if (found == m_clients.end() || _message.empty()) return;
    RelayClient& client = found->second;
    if (!Admits(client, _message)) return;
    const uint8_t code = _message[0];
    Net::NetReader reader(_message.subspan(1));
    // A message cut short makes the reader throw. The room handlers read all their fields before
    // they call Leave or Enter, so a bad packet cannot leave a client halfway between rooms,
    // though its name may already be replaced.
    try {
        Handle(client, code, reader, _message, _channel, _delivery);
    } catch (const Net::NetReadError& e) {
        ++m_stats.badPackets;
        Log::Warning("[Relay] bad packet " + Net::MsgName(code) + " from " + Connection(_peer) + ": " + e.what());
    }
}

void RelayServer::Handle(RelayClient& _client, uint8_t _code, Net::NetReader& _reader,
                         std::span<const uint8_t> _message, int _channel, NetDelivery _delivery) {
    // Until Hello sets the version, any other code ends the connection; rooms are matched by
    // version, so no room request may run without one.
    if (_client.version == 0 && _code != static_cast<uint8_t>(Msg::Hello)) {
        Log::Warning("[Relay] " + Connection(_client.peer) + " sent " + Net::MsgName(_code) + " before Hello");
        m_net.Disconnect(_client.peer);
        return;
    }
    // Relayed codes are sorted out before the switch, and their payload goes on as raw bytes
    // without the code, which Relay writes again with the sender's id.
    if (Net::IsRelayed(_code)) {
        Relay(_client, _code, _message.subspan(1), _channel, _delivery);
        return;
    }
    switch (static_cast<Msg>(_code)) {
    case Msg::Hello:
        OnHello(_client, _reader);
        break;
    case Msg::CreateRoom:
        OnCreateRoom(_client, _reader);
        break;
    case Msg::JoinRoom:
        OnJoinRoom(_client, _reader);
        break;
    case Msg::QuickJoin:
        OnQuickJoin(_client, _reader);
        break;
    case Msg::ListRooms:
        OnListRooms(_client);
        break;
    case Msg::LeaveRoom:
        Leave(_client);
        break;
    case Msg::UpdateCar:
        OnUpdateCar(_client, _reader);
        break;
    // The client's own time goes back unchanged beside the server's, so the client can work out
    // the round trip while the server keeps nothing about it.
    case Msg::Ping: {
        const uint32_t clientMs = _reader.GetUInt();
        m_writer.Reset();
        NetMessages::Pong(m_writer, clientMs, serverMs());
        Send(_client.peer, NetConst::ChState, NetDelivery::Unreliable);
        break;
    }
    default:
        break; // server messages and unknown codes from a client mean nothing here
    }
}

void RelayServer::OnHello(RelayClient& _client, Net::NetReader& _reader) {
    const uint16_t version = _reader.GetUShort();
    ++_client.hellos;
    ++m_stats.hellos;
    if (_client.version != 0) return; // one per connection; a repeat changes nothing
    // 0 is the mark for "no Hello yet", so it cannot be accepted as a version.
    if (version == 0) {
        Log::Warning("[Relay] " + Connection(_client.peer) + " sent Hello without a version");
        m_net.Disconnect(_client.peer);
        return;
    }
    _client.version = version;
}

void RelayServer::OnCreateRoom(RelayClient& _client, Net::NetReader& _reader) {
    _client.name = _reader.GetString(NameLimit);
    _client.car = Net::CarSpec::Read(_reader);
    const Net::RoomSettings settings = Net::RoomSettings::Read(_reader);
    // Leaving first takes the peer out of its old room's member list; Enter only overwrites the
    // client's room code and would leave the old entry behind.
    Leave(_client);
    Enter(_client, OpenRoom(_client, settings));
}

void RelayServer::OnJoinRoom(RelayClient& _client, Net::NetReader& _reader) {
    const std::string code = NetMessages::NormalizedCode(_reader.GetString(CodeLimit));
    _client.name = _reader.GetString(NameLimit);
    _client.car = Net::CarSpec::Read(_reader);
    auto found = m_rooms.find(code);
    if (found == m_rooms.end()) {
        SendError(_client, "notfound", code);
        return;
    }
    RelayRoom& room = found->second;
    // Tested before the version and the player count, so a member of a full room who asks again
    // gets the room's state and not "full".
    if (_client.room == code) {
        Enter(_client, room); // already there: the answer again
        return;
    }
    // The error tells how the room compares with the client: a room of version 7 is "newer" to a
    // client of version 6.
    if (room.version > _client.version) {
        SendError(_client, "newer", code);
    } else if (room.version < _client.version) {
        SendError(_client, "older", code);
    } else if (room.members.size() >= room.settings.MaxPlayers) {
        SendError(_client, "full", code);
    } else {
        Leave(_client);
        // Leave can erase only the client's old room, which has a different code, so this one is
        // still in the map.
        Enter(_client, m_rooms.at(code));
    }
}

void RelayServer::OnQuickJoin(RelayClient& _client, Net::NetReader& _reader) {
    _client.name = _reader.GetString(NameLimit);
    _client.car = Net::CarSpec::Read(_reader);
    const std::string mapId = _reader.GetString(MapLimit);
    // Done before the search, so a room the client had to itself is closed and cannot be picked;
    // one it shared with others is counted without it and may be picked again.
    Leave(_client);
    // The fullest open room of this version (and map, when one is asked for); the oldest
    // among equals.
    RelayRoom* best = nullptr;
    for (auto& [code, room] : m_rooms) {
        if (!room.settings.Public || room.version != _client.version) continue;
        if (room.members.size() >= room.settings.MaxPlayers) continue;
        if (!mapId.empty() && room.settings.MapId != mapId) continue;
        // Among rooms holding 3, 5 and 5 players, the two with 5 beat the first, and the one with
        // the smaller creation time wins between them.
        if (!best || room.members.size() > best->members.size() ||
            (room.members.size() == best->members.size() && room.createdMs < best->createdMs)) {
            best = &room;
        }
    }
    if (!best) {
        // Nothing fits, so a room is opened with the most places allowed. It is public, so the
        // next quick join of the same version can find it.
        Net::RoomSettings settings;
        settings.Name = std::string(Platform::Utf8::Utf16Prefix(_client.name, NetConst::RoomNameLength));
        settings.Public = true;
        settings.MaxPlayers = NetConst::MaxPlayersPerRoom;
        settings.MapId = mapId;
        best = &OpenRoom(_client, settings);
    }
    Enter(_client, *best);
}

void RelayServer::OnListRooms(RelayClient& _client) {
    m_rows.clear();
    const double now = nowMs();
    // Rooms come in order of code, so when there are more than the limit, the last codes are left
    // off. Full rooms and rooms of other versions are listed too.
    for (const auto& [code, room] : m_rooms) {
        if (!room.settings.Public) continue;
        Net::RoomSummary row;
        row.Code = code;
        row.Name = room.settings.Name;
        row.Host = room.host;
        row.MapId = room.settings.MapId;
        row.Players = static_cast<uint8_t>(room.members.size());
        row.MaxPlayers = room.settings.MaxPlayers;
        // Whole minutes, rounded down: 150000 ms gives 2. The cap keeps the value inside 16 bits.
        row.AgeMinutes = static_cast<uint16_t>(std::min(65535.0, (now - room.createdMs) / 60000.0));
        m_rows.push_back(std::move(row));
        if (m_rows.size() == NetConst::MaxListedRooms) break;
    }
    m_writer.Reset();
    NetMessages::RoomList(m_writer, m_rows);
    Send(_client.peer, NetConst::ChControl, NetDelivery::ReliableOrdered);
}

void RelayServer::OnUpdateCar(RelayClient& _client, Net::NetReader& _reader) {
    _client.car = Net::CarSpec::Read(_reader);
    auto found = m_rooms.find(_client.room);
    // Outside a room the new car is only stored, as there is nobody to tell.
    if (found == m_rooms.end()) return;
    m_writer.Reset();
    NetMessages::PlayerUpdated(m_writer, {_client.playerId, _client.slot, _client.name, _client.car});
    for (uint32_t member : found->second.members) {
        if (member != _client.peer) Send(member, NetConst::ChControl, NetDelivery::ReliableOrdered);
    }
}

void RelayServer::Relay(RelayClient& _client, uint8_t _code, std::span<const uint8_t> _payload, int _channel,
                        NetDelivery _delivery) {
    auto found = m_rooms.find(_client.room);
    if (found == m_rooms.end()) {
        ++m_stats.droppedOutsideRoom;
        return;
    }
    // Car states have a fixed size, so a wrong length is caught here once and not passed on to
    // every receiver.
    if (_code == static_cast<uint8_t>(Msg::CarState) && _payload.size() != Net::CarStateData::Size) {
        ++m_stats.badPackets;
        return;
    }
    m_writer.Reset();
    NetMessages::Relayed(m_writer, _code, _client.playerId, _payload);
    for (uint32_t member : found->second.members) {
        if (member == _client.peer) continue;
        Send(member, _channel, _delivery);
        // Counts receivers, not messages: one message in a room of four adds three, even if the
        // loss hook then drops some.
        ++m_stats.relayed;
    }
}

// --- rooms ---

RelayRoom& RelayServer::OpenRoom(RelayClient& _client, const Net::RoomSettings& _settings) {
    RelayRoom room;
    room.code = FreshCode();
    room.settings = _settings;
    // Enter relies on this upper bound: its slot table has MaxPlayersPerRoom places, and a room
    // that is never over its own limit always has one free for a newcomer.
    room.settings.MaxPlayers = static_cast<uint8_t>(
        std::clamp<int>(_settings.MaxPlayers, NetConst::MinPlayersPerRoom, NetConst::MaxPlayersPerRoom));
    room.host = _client.name;
    room.version = _client.version;
    room.createdMs = nowMs();
    ++m_stats.roomsOpened;
    Log::Info("[Relay] room " + room.code + " opened by player " + std::to_string(_client.playerId) + " (" +
              (room.settings.Public ? "public" : "private") + ", " + std::to_string(room.settings.MaxPlayers) +
              " players, map '" + room.settings.MapId + "')");
    // The key is copied out first because the room, with its code, is moved into the map in the
    // next call. The returned reference stays valid until this room is erased, whatever other
    // rooms come and go.
    const std::string code = room.code;
    return m_rooms.emplace(code, std::move(room)).first->second;
}

std::string RelayServer::FreshCode() {
    // A fixed code is used up even when a room already has it; the next one is tried, and random
    // codes start when the list is empty.
    while (!m_fixedCodes.empty()) {
        std::string code = m_fixedCodes.front();
        m_fixedCodes.pop_front();
        if (!m_rooms.contains(code)) return code;
    }
    // 26^4 codes against at most one room per client: a free one turns up at once.
    std::uniform_int_distribution<int> letter(0, 25);
    for (;;) {
        std::string code(NetConst::RoomCodeLength, 'A');
        for (char& c : code) c = static_cast<char>('A' + letter(m_random));
        if (!m_rooms.contains(code)) return code;
    }
}

void RelayServer::Enter(RelayClient& _client, RelayRoom& _room) {
    // A client already in the room keeps its slot and place and only gets the answer again; the
    // others hear nothing.
    const bool newcomer = _client.room != _room.code;
    if (newcomer) {
        // The lowest slot nobody in the room holds.
        std::vector<bool> taken(NetConst::MaxPlayersPerRoom, false);
        for (uint32_t member : _room.members) taken[m_clients.at(member).slot] = true;
        // With slots 0, 1 and 3 held, the newcomer gets 2, so a slot given up by a leaver is
        // filled again.
        _client.slot = static_cast<uint8_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
        _client.room = _room.code;
        _room.members.push_back(_client.peer);
        Log::Info("[Relay] player " + std::to_string(_client.playerId) + " joined room " + _room.code + " (" +
                  std::to_string(_room.members.size()) + "/" + std::to_string(_room.settings.MaxPlayers) + ")");
    }
    // The newcomer is a member by now, so the list it receives includes itself.
    m_players.clear();
    for (uint32_t member : _room.members) {
        const RelayClient& other = m_clients.at(member);
        m_players.push_back({other.playerId, other.slot, other.name, other.car});
    }
    m_writer.Reset();
    NetMessages::RoomJoined(m_writer, _room.code, _client.playerId, serverMs(), m_players, _room.settings);
    Send(_client.peer, NetConst::ChControl, NetDelivery::ReliableOrdered);
    if (!newcomer) return;
    m_writer.Reset();
    NetMessages::PlayerJoined(m_writer, {_client.playerId, _client.slot, _client.name, _client.car});
    for (uint32_t member : _room.members) {
        if (member != _client.peer) Send(member, NetConst::ChControl, NetDelivery::ReliableOrdered);
    }
}

void RelayServer::Leave(RelayClient& _client) {
    auto found = m_rooms.find(_client.room);
    // Cleared before the early return, so a second call, as when a kicked client's connection then
    // closes, finds no room and does nothing.
    _client.room.clear();
    if (found == m_rooms.end()) return;
    RelayRoom& room = found->second;
    // The leaver is taken out before the notice is sent, so only those who stay receive
    // PlayerLeft.
    std::erase(room.members, _client.peer);
    Log::Info("[Relay] player " + std::to_string(_client.playerId) + " left room " + room.code);
    if (room.members.empty()) {
        Log::Info("[Relay] room " + room.code + " closed");
        m_rooms.erase(found);
        return;
    }
    m_writer.Reset();
    NetMessages::PlayerLeft(m_writer, _client.playerId);
    for (uint32_t member : room.members) Send(member, NetConst::ChControl, NetDelivery::ReliableOrdered);
}

const RelayRoom* RelayServer::FindRoom(const std::string& _code) const {
    auto found = m_rooms.find(_code);
    return found == m_rooms.end() ? nullptr : &found->second;
}

RelayClient* RelayServer::ClientOfPlayer(int32_t _playerId) {
    for (auto& [peer, client] : m_clients) {
        if (client.playerId == _playerId) return &client;
    }
    return nullptr;
}

// --- sending ---

void RelayServer::Send(uint32_t _peer, int _channel, NetDelivery _delivery) {
    // Only ReliableOrdered messages are exempt from the loss. The draw is below 1, so a share of 1
    // drops all the others and 0 drops none.
    if (m_loss > 0 && _delivery != NetDelivery::ReliableOrdered &&
        std::uniform_real_distribution<double>(0, 1)(m_random) < m_loss) {
        ++m_stats.droppedLoss;
        return;
    }
    if (m_delayMaxMs <= 0) {
        m_net.Send(_peer, m_writer.bytes(), _channel, _delivery);
        return;
    }
    double due = nowMs() + std::uniform_int_distribution<int>(m_delayMinMs, m_delayMaxMs)(m_random);
    // Never earlier than the message queued before it: if that one is due at 1050 and this one
    // draws 1020, it waits until 1050. The queue stays sorted, so SendDue can stop at the first
    // message not yet due.
    if (!m_outgoing.empty()) due = std::max(due, m_outgoing.back().dueMs);
    // The bytes are copied, since the shared writer will hold another message by the time this one
    // is sent.
    m_outgoing.push_back({due, _peer, {m_writer.bytes().begin(), m_writer.bytes().end()}, _channel, _delivery});
}

void RelayServer::SendDue() {
    const double now = nowMs();
    while (!m_outgoing.empty() && m_outgoing.front().dueMs <= now) {
        const Outgoing& next = m_outgoing.front();
        m_net.Send(next.peer, next.bytes, next.channel, next.delivery);
        m_outgoing.pop_front();
    }
}

void RelayServer::SendError(RelayClient& _client, const std::string& _code, const std::string& _argument) {
    m_writer.Reset();
    NetMessages::Error(m_writer, _code, _argument);
    Send(_client.peer, NetConst::ChControl, NetDelivery::ReliableOrdered);
}

// --- test hooks ---

void RelayServer::SetFixedCodes(std::vector<std::string> _codes) { m_fixedCodes.assign(_codes.begin(), _codes.end()); }

void RelayServer::Kick(int32_t _playerId) {
    RelayClient* client = ClientOfPlayer(_playerId);
    if (!client) return;
    // Leaves at once, without waiting for the disconnect callback, so the others are told now and
    // an emptied room is gone when this returns.
    Leave(*client);
    m_net.Disconnect(client->peer);
}

void RelayServer::DeleteRoom(const std::string& _code) {
    const RelayRoom* room = FindRoom(_code);
    if (!room) return;
    // A copy, because each Kick removes its player from the room's own list and the last one
    // erases the room.
    const std::vector<uint32_t> members = room->members;
    for (uint32_t member : members) Kick(m_clients.at(member).playerId);
}

void RelayServer::SendError(int32_t _playerId, const std::string& _code, const std::string& _argument) {
    if (RelayClient* client = ClientOfPlayer(_playerId)) SendError(*client, _code, _argument);
}

void RelayServer::SetLoss(double _share) { m_loss = std::clamp(_share, 0.0, 1.0); }

void RelayServer::SetDelay(int _minMs, int _maxMs) {
    m_delayMinMs = std::max(0, _minMs);
    // Keeps the range valid for the random draw: 50 and 20 become 50 and 50. A maximum of 0 turns
    // the delay off.
    m_delayMaxMs = std::max(m_delayMinMs, _maxMs);
}

} // namespace Bentfold::Relay
