/*
 * Keeps at most one connection to a relay server and turns what arrives on it into room state and
 * events. A request is a function that writes one message, stored together with a route of
 * endpoints; it goes out over the open connection, or waits until a new one is up. Received bytes
 * pass from the poll through HandleMessage to Handle, which updates the stored state, if the
 * message has any, and then raises an event. Since all this runs inside the client's own
 * callbacks, a client given up there is retired instead of freed, and moving along the route is
 * left to Update.
 */
#include "features/multiplayer/runtime/NetSession.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>

#include "features/multiplayer/shared/Msg.h"
#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Utf8.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"

namespace Bentfold::Net {

using Platform::DisconnectReason;
using Platform::Log;
using Platform::NetDelivery;
using Platform::TextFormat;

NetSession* NetSession::s_instance = nullptr;

namespace {

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean anything.
double SteadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A clock value in ms as the 32-bit field that carries it, wrapping at 2^32.
uint32_t Truncated(double _ms) { return static_cast<uint32_t>(static_cast<uint64_t>(_ms < 0 ? 0 : _ms)); }

// 2^32 ms, about 49.7 days: the span after which a value from Truncated starts again at 0. OnPong
// uses it to restore the part of the sending time that did not fit in the field.
constexpr double Wrap = 4294967296.0;

} // namespace

// The start time is subtracted in localMs, so local time begins near 0. Reserving the item list
// lets damage packets of up to 256 items be decoded without a reallocation.
NetSession::NetSession() : m_clockStart(SteadyMs()) { m_items.reserve(256); }

// The check matters for a duplicate that Awake rejected: its destruction must not clear the
// pointer to the live session.
NetSession::~NetSession() {
    if (s_instance == this) s_instance = nullptr;
}

// Does not set s_instance itself; Awake does that, so there is one place that decides which
// session is the live one.
NetSession& NetSession::Ensure() {
    if (s_instance) return *s_instance;
    Platform::GameObject& object = Platform::GameObject::Create(ObjectName);
    Platform::Scenes::KeepAcrossLoads(object);
    return object.AddComponent<NetSession>();
}

// The first session to wake wins. A later one destroys itself and leaves s_instance alone.
void NetSession::Awake() {
    if (s_instance && s_instance != this) {
        Object::Destroy(this);
        return;
    }
    s_instance = this;
}

void NetSession::Update() {
    // Polling comes first, so a route move requested by a callback is carried out in the same
    // pass, after the client's Poll has returned. RequestOn replaces the client, which is why the
    // callback only sets m_advance.
    PollTransport();
    if (m_advance) AdvanceRoute();
    TickClock(Platform::Time::unscaledDeltaTime());
}

// Only takes in messages between frames; route moves and pings stay in Update.
void NetSession::FixedUpdate() { PollTransport(); }

void NetSession::OnApplicationQuit() { Leave(); }

// Drops the clients directly and not through Disconnect, so neither left nor failed is raised
// while the object is being torn down.
void NetSession::OnDestroy() {
    m_client.reset();
    m_retired.clear();
    if (s_instance == this) s_instance = nullptr;
}

// A clock given through UseLocalClock replaces the steady one completely, without subtracting
// m_clockStart.
double NetSession::localMs() const { return m_localClock ? m_localClock() : SteadyMs() - m_clockStart; }

int NetSession::pingMs() const { return m_client ? m_client->roundTripMs() / 2 : 0; }

// The counters belong to the current client, so they read 0 without a connection and start again
// with each new one.
int64_t NetSession::bytesSent() const { return m_client ? m_client->bytesSent() : 0; }

int64_t NetSession::bytesReceived() const { return m_client ? m_client->bytesReceived() : 0; }

void NetSession::PollTransport() {
    // No client callback is running at this point, so clients retired during an earlier poll can
    // be freed. A client retired during the Poll below stays alive until the next call.
    m_retired.clear();
    if (m_client) m_client->Poll();
}

// --- requests and the route ---

void NetSession::CreateRoom(const Endpoint& _server, const std::string& _playerName, const CarSpec& _car,
                            const RoomSettings& _room) {
    // The values are captured by copy because the request may run long after the caller has
    // returned, once the connection is up.
    Route({_server}, false, [=](NetWriter& _writer) { NetMessages::CreateRoom(_writer, _playerName, _car, _room); });
}

void NetSession::QuickJoin(const Endpoint& _server, const std::string& _playerName, const CarSpec& _car,
                           const std::string& _mapId) {
    Route({_server}, false, [=](NetWriter& _writer) { NetMessages::QuickJoin(_writer, _playerName, _car, _mapId); });
}

void NetSession::RequestRoomList(const Endpoint& _server) {
    Route({_server}, false, [](NetWriter& _writer) { NetMessages::ListRooms(_writer); });
}

void NetSession::JoinRoom(const Endpoint& _first, const std::vector<Endpoint>* _all, std::string_view _code,
                          const std::string& _playerName, const CarSpec& _car) {
    // The chosen server goes first and is skipped when it turns up again in the full list: with
    // _first = B and _all = A, B, C the route is B, A, C.
    std::vector<Endpoint> route{_first};
    if (_all) {
        for (const Endpoint& endpoint : *_all) {
            if (!(endpoint == _first)) route.push_back(endpoint);
        }
    }
    // Normalized once here, so each server on the route is asked for the same code.
    const std::string code = NetMessages::NormalizedCode(_code);
    Route(std::move(route), true, [=](NetWriter& _writer) { NetMessages::JoinRoom(_writer, code, _playerName, _car); });
}

// Replaces whatever route was in progress, including a move still waiting in m_advance. _endpoints
// must hold at least one entry, because the first is used without a check; the callers always put
// one in.
void NetSession::Route(std::vector<Endpoint> _endpoints, bool _moveOnNotFound, Request _request) {
    m_route = std::move(_endpoints);
    m_routeIndex = 0;
    m_routeRequest = std::move(_request);
    m_routeNotFound = _moveOnNotFound;
    m_advance = false;
    RequestOn(m_route[0], m_routeRequest);
}

void NetSession::RequestOn(const Endpoint& _endpoint, const Request& _request) {
    m_lastError.clear();
    m_lastErrorArg.clear();
    // An open connection to the same endpoint is reused, without a second Hello and without
    // leaving the current state. If that endpoint is still connecting, the test fails and the
    // attempt starts afresh.
    if (m_client && m_client->connected() && _endpoint == m_endpoint) {
        Send(_request, NetConst::ChControl, NetDelivery::ReliableOrdered);
        return;
    }
    // Must come before the new request is stored, because Disconnect clears m_pending and sets the
    // state to Offline.
    Disconnect();
    m_endpoint = _endpoint;
    m_pending = _request;
    m_client = std::make_unique<Platform::NetClient>(static_cast<Platform::NetClientListener&>(*this));
    // Copied when the client is made, so a change to the public field takes effect with the next
    // connection.
    m_client->disconnectTimeoutMs = disconnectTimeoutMs;
    // Set before Connect, since OnPeerDisconnected ignores events while the state is Offline.
    m_state = State::Connecting;
    try {
        m_client->Connect(_endpoint.Host, _endpoint.Port, NetConst::ConnectionKey);
    } catch (const std::exception& e) {
        Log::Warning(std::string("[Net] ") + e.what());
        m_client.reset();
    }
    // The catch above has already dropped the client, so a null pointer here means that Connect
    // threw. The endpoint text is built before Fail clears the route it may come from.
    if (!m_client) Fail("net.err.address", _endpoint.ToString());
}

// Written as index + 1 < size so that an empty route gives 1 < 0 and not an unsigned underflow.
// With three servers, index 1 still has a next one (2 < 3) and index 2 has none.
bool NetSession::HasNextRoute() const { return m_routeRequest && m_routeIndex + 1 < m_route.size(); }

void NetSession::AdvanceRoute() {
    m_advance = false;
    if (!HasNextRoute()) return;
    ++m_routeIndex;
    // A copy: the request may replace the route while it runs.
    const Request request = m_routeRequest;
    RequestOn(m_route[m_routeIndex], request);
}

void NetSession::ClearRoute() {
    m_route.clear();
    m_routeIndex = 0;
    m_routeRequest = nullptr;
    m_advance = false;
}

// The route goes first, so a move already waiting in m_advance cannot open a new connection after
// the player has left.
void NetSession::Leave() {
    ClearRoute();
    Disconnect();
}

// Leaves the route alone, because RequestOn calls this between two servers of the same route.
// Callers that want to stop trying clear the route themselves.
void NetSession::Disconnect() {
    const State was = m_state;
    if (m_client) {
        m_client->Stop();
        // This may run inside a callback of this very client, for example when an error message
        // leads to Fail. Freeing it here would destroy an object whose Poll is still on the stack.
        m_retired.push_back(std::move(m_client));
    }
    m_pending = nullptr;
    m_players.clear();
    m_roomCode.clear();
    m_room = RoomSettings{};
    m_myId = -1;
    m_state = State::Offline;
    m_clockValid = false;
    m_samples.clear();
    // Raised last, when the state is Offline and the room data is gone, so listeners see the
    // session as already left. Ending a connection that had not reached a room raises nothing.
    if (was == State::InRoom) left.Raise();
}

// The error is stored before Disconnect, so a listener of left can already read it. When a room is
// lost, left therefore comes before failed.
void NetSession::Fail(const std::string& _key, const std::string& _argument) {
    m_lastError = _key;
    m_lastErrorArg = _argument;
    Log::Warning("[Net] " + _key + " " + _argument);
    ClearRoute();
    Disconnect();
    failed.Raise();
}

// --- transport events ---

void NetSession::OnPeerConnected() {
    m_state = State::Connected;
    // A zero timer makes the next TickClock send a ping at once, and the zero count brings back
    // the quick opening series.
    m_pingTimer = 0;
    m_pingsSent = 0;
    // Hello is queued before the waiting request on the same reliable ordered channel, so the
    // server reads the version first.
    Send([](NetWriter& _writer) { NetMessages::Hello(_writer, NetConst::MultiplayerVersion); }, NetConst::ChControl,
         NetDelivery::ReliableOrdered);
    if (m_pending) {
        // Moved out and cleared before sending, so the request goes out once per connection. A
        // moved-from std::function has no guaranteed value, hence the explicit null.
        const Request request = std::move(m_pending);
        m_pending = nullptr;
        Send(request, NetConst::ChControl, NetDelivery::ReliableOrdered);
    }
}

void NetSession::OnPeerDisconnected(DisconnectReason _reason, std::span<const uint8_t> _extra) {
    // The session has already let go of the connection, so there is nothing left to report.
    if (m_state == State::Offline) return;
    bool full = false;
    // Only a rejection carries a reason worth reading. If the text cannot be read, full stays
    // false and the ordinary handling below applies.
    if (_reason == DisconnectReason::Rejected && !_extra.empty()) {
        try {
            NetReader reader(_extra);
            full = reader.GetString(16) == NetConst::RejectFull;
        } catch (const NetReadError&) {
        }
    }
    const bool failedAttempt = _reason == DisconnectReason::ConnectionFailed;
    // Only a server that could not be reached or was full passes the request on; a connection that
    // drops after it was established does not. The stored request is then written again for the
    // next endpoint.
    if (m_state != State::InRoom && (failedAttempt || full) && HasNextRoute()) {
        // The old connection is gone; the next server is tried in the next frame.
        if (m_client) m_retired.push_back(std::move(m_client));
        m_state = State::Connecting;
        m_advance = true;
        return;
    }
    // The key depends on how far the session got. A full server gives server_full, a connection
    // lost while in a room gives lost, and the rest gives unreachable, including a drop after
    // connecting but before joining.
    std::string key = "net.err.unreachable";
    if (full) {
        key = "net.err.server_full";
    } else if (!failedAttempt && m_state == State::InRoom) {
        key = "net.err.lost";
    }
    Fail(key, m_endpoint.ToString());
}

void NetSession::OnNetworkError(std::string_view _error) { Log::Warning("[Net] " + std::string(_error)); }

void NetSession::OnNetworkReceive(std::span<const uint8_t> _message, int, NetDelivery) { HandleMessage(_message); }

// --- messages ---

void NetSession::HandleMessage(std::span<const uint8_t> _message) {
    // The first byte is the message code, so an empty message has nothing to dispatch on.
    if (_message.empty()) return;
    const uint8_t code = _message[0];
    NetReader reader(_message.subspan(1));
    try {
        // Listeners run inside this call, so an exception thrown by one of them is logged as a bad
        // packet too and does not escape into the transport's Poll.
        Handle(code, reader);
    } catch (const std::exception& e) {
        Log::Warning(TextFormat::Format("[Net] bad packet {0}: {1}", MsgName(code), e.what()));
    }
}

void NetSession::Handle(uint8_t _code, NetReader& _reader) {
    switch (static_cast<Msg>(_code)) {
    case Msg::RoomJoined:
        OnRoomJoined(_reader);
        break;
    case Msg::PlayerJoined: {
        const PlayerInfo info = PlayerInfo::Read(_reader);
        // Stored before the event, so a listener that looks in players() finds the entry. An id
        // that is already present is overwritten.
        m_players[info.Id] = info;
        playerJoined.Raise(info);
        break;
    }
    case Msg::PlayerLeft: {
        const int32_t id = _reader.GetInt();
        // Erased before the event, so listeners no longer find the player. An unknown id erases
        // nothing but is still announced.
        m_players.erase(id);
        playerLeft.Raise(id);
        break;
    }
    case Msg::Error:
        OnError(_reader);
        break;
    case Msg::Pong: {
        const uint32_t clientMs = _reader.GetUInt();
        const uint32_t serverMs = _reader.GetUInt();
        OnPong(clientMs, serverMs);
        break;
    }
    case Msg::RoomList: {
        m_rooms.clear();
        // The count is one byte, so at most 255 rooms are read, and the loop ends early if the
        // message holds fewer than it promises.
        for (int n = _reader.GetByte(); n > 0 && !_reader.atEnd(); --n) m_rooms.push_back(RoomSummary::Read(_reader));
        m_roomsReceived = true;
        roomListReceived.Raise();
        break;
    }
    case Msg::PlayerUpdated: {
        const PlayerInfo info = PlayerInfo::Read(_reader);
        m_players[info.Id] = info;
        playerUpdated.Raise(info);
        break;
    }
    case Msg::CarState: {
        // Tests the length up front, 4 bytes of sender id plus the fixed state size, so a short
        // packet is dropped without an exception or a log line. With no listeners the state is not
        // decoded at all.
        if (_reader.available() < 4u + CarStateData::Size) break;
        const int32_t sender = _reader.GetInt();
        if (!carState.empty()) carState.Raise(sender, CarStateData::Read(_reader));
        break;
    }
    case Msg::CarShape: {
        const int32_t sender = _reader.GetInt();
        uint8_t life = 0, kind = 0, body = 0;
        // Decodes into the shared m_items, so the list passed to listeners holds only until the
        // next damage packet.
        DamageCodec::Read(_reader, life, kind, body, m_items);
        carDamage.Raise(sender, life, kind, body, m_items);
        break;
    }
    case Msg::Chat: {
        const int32_t sender = _reader.GetInt();
        if (!chatReceived.empty()) chatReceived.Raise(sender, _reader.GetString(480));
        break;
    }
    case Msg::CarEvent: {
        const int32_t sender = _reader.GetInt();
        const uint8_t life = _reader.GetByte();
        const auto kind = static_cast<CarEventKind>(_reader.GetByte());
        const uint16_t argument = _reader.GetUShort();
        carEvent.Raise(sender, life, kind, argument);
        break;
    }
    case Msg::Ready: {
        if (!readyReceived.empty()) readyReceived.Raise(_reader.GetInt());
        break;
    }
    default:
        break; // a code this client does not know
    }
}

void NetSession::OnRoomJoined(NetReader& _reader) {
    // Read whole before anything changes, so a short message leaves the session as it was.
    std::string code = _reader.GetString(16);
    const int32_t myId = _reader.GetInt();
    const uint32_t serverClock = _reader.GetUInt();
    std::map<int32_t, PlayerInfo> players;
    const int count = _reader.GetByte();
    for (int i = 0; i < count; ++i) {
        PlayerInfo info = PlayerInfo::Read(_reader);
        // If an id appears twice, the later entry wins.
        players[info.Id] = std::move(info);
    }
    RoomSettings room = RoomSettings::Read(_reader);

    m_roomCode = std::move(code);
    m_myId = myId;
    // A provisional offset taken from the join message. It applies only until OnPong accepts its
    // first sample; a measured offset is not overwritten.
    if (!m_clockValid) m_offset = pingMs() * 0.5 + serverClock - localMs();
    m_players = std::move(players);
    auto mine = m_players.find(m_myId);
    if (mine != m_players.end()) m_mySlot = mine->second.Slot;
    m_room = std::move(room);
    m_state = State::InRoom;
    // The request has been answered, so the remaining servers and any waiting move are dropped.
    ClearRoute();
    Log::Info(TextFormat::Format("[Net] room {0} on {1}, my id {2}, slot {3}, players {4}, map {5}", m_roomCode,
                                 m_endpoint.ToString(), m_myId, m_mySlot, count, m_room.MapId));
    joined.Raise();
}

void NetSession::OnError(NetReader& _reader) {
    const std::string code = _reader.GetString(32);
    const std::string argument = _reader.atEnd() ? std::string() : _reader.GetString(16);
    // Moving on needs all four conditions: the right code, no room yet, a request that allows it,
    // and another server. Other errors outside a room end the request, and errors inside a room
    // are ignored.
    if (code == "notfound" && m_state != State::InRoom && m_routeNotFound && HasNextRoute()) {
        m_advance = true;
    } else if (m_state != State::InRoom) {
        Fail("net.err." + code, argument);
    }
}

// --- the clock ---

void NetSession::TickClock(float _deltaTime) {
    if (!m_client || !m_client->connected()) return;
    m_pingTimer -= _deltaTime;
    if (m_pingTimer > 0) return;
    // The first nine pings are about 0.25 s apart, which fills the ten-sample window in a few
    // seconds; later ones follow once a second. The timer is set and not added to, so a long frame
    // does not cause a burst.
    m_pingTimer = m_pingsSent < 8 ? 0.25f : 1.0f;
    ++m_pingsSent;
    const uint32_t now = Truncated(localMs());
    Send([now](NetWriter& _writer) { NetMessages::Ping(_writer, now); }, NetConst::ChState, NetDelivery::Unreliable);
}

void NetSession::OnPong(uint32_t _clientMs, uint32_t _serverMs) {
    const double now = localMs();
    // The echo holds 32 bits of the sending time; the rest comes from the clock now.
    const double sent = std::floor(now / Wrap) * Wrap + _clientMs;
    const double roundTrip = now - sent;
    if (roundTrip < 0 || roundTrip > 5000) return;
    // Assumes the server read its clock halfway through the round trip. With now = 1000, an echo
    // of 900 and a server time of 50000, the round trip is 100 and the offset 50 + 50000 - 1000 =
    // 49050, so serverMs gives 50050.
    m_samples.emplace_back(roundTrip, roundTrip * 0.5 + _serverMs - now);
    while (m_samples.size() > 10) m_samples.pop_front();
    // The sample with the shortest round trip decides, since the halfway assumption can be wrong
    // by at most half of it. On a tie the older sample stays.
    const auto* best = &m_samples.front();
    for (const auto& sample : m_samples) {
        if (sample.first < best->first) best = &sample;
    }
    m_offset = best->second;
    m_clockValid = true;
}

// --- sending ---

bool NetSession::ReadyToSend() const { return m_state == State::InRoom && m_client && m_client->connected(); }

// The writer is shared by all messages, so _write must not call Send itself: that would reset the
// half-written message. It runs before this returns, which is why callers may capture their
// arguments by reference.
void NetSession::Send(const std::function<void(NetWriter&)>& _write, int _channel, NetDelivery _delivery) {
    if (!m_client) return;
    m_writer.Reset();
    _write(m_writer);
    m_client->Send(m_writer.bytes(), _channel, _delivery);
}

void NetSession::SendCar(const CarSpec& _car) {
    if (!ReadyToSend()) return;
    Send([&](NetWriter& _writer) { NetMessages::UpdateCar(_writer, _car); }, NetConst::ChControl,
         NetDelivery::ReliableOrdered);
    // The local entry is changed directly, without raising playerUpdated.
    auto mine = m_players.find(m_myId);
    if (mine != m_players.end()) mine->second.Car = _car;
}

void NetSession::SendReady() {
    if (!ReadyToSend()) return;
    Send([](NetWriter& _writer) { NetMessages::Ready(_writer); }, NetConst::ChShape, NetDelivery::ReliableOrdered);
}

// Uses Sequenced delivery on the state channel, while events, damage and ready marks share the
// reliable ordered shape channel and so keep their order among themselves.
void NetSession::SendCarState(const CarStateData& _state) {
    if (!ReadyToSend()) return;
    Send([&](NetWriter& _writer) { NetMessages::CarState(_writer, _state); }, NetConst::ChState,
         NetDelivery::Sequenced);
}

void NetSession::SendCarEvent(uint8_t _life, CarEventKind _kind, uint16_t _argument) {
    if (!ReadyToSend()) return;
    Send([&](NetWriter& _writer) { NetMessages::CarEvent(_writer, _life, _kind, _argument); }, NetConst::ChShape,
         NetDelivery::ReliableOrdered);
}

void NetSession::SendDamage(uint8_t _life, uint8_t _kind, uint8_t _body, const std::vector<DamageCodec::Item>& _items,
                            int _start, int _count) {
    if (!ReadyToSend()) return;
    Send([&](NetWriter& _writer) { NetMessages::CarShape(_writer, _life, _kind, _body, _items, _start, _count); },
         NetConst::ChShape, NetDelivery::ReliableOrdered);
}

bool NetSession::SendChat(std::string_view _text) {
    const std::string_view text = Platform::Utf8::Trim(_text);
    const float now = Platform::Time::unscaledTime();
    // m_lastChat starts at -10, so the first line passes even at time 0. A refused line does not
    // restart the wait: after a line at 5.0 s, one at 5.5 s is refused and one at 5.7 s goes out.
    if (!ReadyToSend() || text.empty() || now - m_lastChat < 0.6f) return false;
    const std::string line(Platform::Utf8::Utf16Prefix(text, NetConst::ChatLength));
    m_lastChat = now;
    Send([&](NetWriter& _writer) { NetMessages::Chat(_writer, line); }, NetConst::ChControl,
         NetDelivery::ReliableOrdered);
    // Raises the cut line, not the typed text, so the sender sees the same words that were sent.
    chatReceived.Raise(m_myId, line);
    return true;
}

// --- addresses ---

bool NetSession::TryParse(std::string_view _address, Endpoint& _endpoint) {
    const std::string_view text = Platform::Utf8::Trim(_address);
    const std::size_t colon = text.find(':');
    // Only text with exactly one colon, not in first place, is read as host and port. An address
    // such as ::1 falls through and is taken whole as a host with the default port.
    if (colon != std::string_view::npos && colon > 0 && text.find(':', colon + 1) == std::string_view::npos) {
        std::string_view number = Platform::Utf8::Trim(text.substr(colon + 1));
        // from_chars does not accept a leading plus sign, so one is removed first.
        if (!number.empty() && number[0] == '+') number.remove_prefix(1);
        int port = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), port);
        if (!number.empty() && error == std::errc() && end == number.data() + number.size()) {
            _endpoint.Host = std::string(text.substr(0, colon));
            _endpoint.Port = port;
            // The range is checked after _endpoint has been written: host:70000 returns false but
            // leaves 70000 in the port. Callers should use the endpoint only when the result is
            // true.
            return !_endpoint.Host.empty() && port > 0 && port <= 65535;
        }
    }
    _endpoint.Host = std::string(text);
    _endpoint.Port = NetConst::DefaultPort;
    return !text.empty();
}

} // namespace Bentfold::Net
