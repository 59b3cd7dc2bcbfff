#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "features/multiplayer/shared/CarEventKind.h"
#include "features/multiplayer/shared/CarSpec.h"
#include "features/multiplayer/shared/CarStateData.h"
#include "features/multiplayer/shared/DamageCodec.h"
#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"
#include "features/multiplayer/shared/PlayerInfo.h"
#include "features/multiplayer/shared/RoomSettings.h"
#include "features/multiplayer/shared/RoomSummary.h"
#include "platform/base/Event.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetClientListener.h"
#include "platform/scene/Component.h"

namespace Bentfold::Net {

// The app's one network client, on the kept scene object "NetSession": at most one connection
// to one relay server, requests sent along a route of servers until one answers, the room the
// player is in, the latest room list, an estimate of the server clock, and every received
// message handed to listeners as events. Events are raised while the session polls, in its
// per-frame and per-step passes, which run before the other components.
class NetSession final : public Platform::Component, private Platform::NetClientListener {
public:
    static constexpr int ExecutionOrder = -200;
    static constexpr const char* ObjectName = "NetSession";

    enum class State { Offline = 0, Connecting = 1, Connected = 2, InRoom = 3 };

    struct Endpoint {
        std::string Host;
        int Port = 0;

        // host + ":" + port.
        std::string ToString() const { return Host + ":" + std::to_string(Port); }
        bool operator==(const Endpoint&) const = default;
    };

    // Writes one whole message; kept to be written again when the route moves on.
    using Request = std::function<void(NetWriter&)>;

    NetSession();
    ~NetSession() override;

    // The live session; null before the first Ensure.
    static NetSession* instance() { return s_instance; }
    static bool inRoom() { return s_instance && s_instance->m_state == State::InRoom; }
    // The live session, or a new one on a new kept object "NetSession".
    static NetSession& Ensure();

    // Without an answer for this long a connection attempt fails or a connection ends.
    int disconnectTimeoutMs = 8000;

    State state() const { return m_state; }
    const std::string& roomCode() const { return m_roomCode; }
    const RoomSettings& room() const { return m_room; }
    const std::vector<RoomSummary>& rooms() const { return m_rooms; }
    // Set when the first room list arrives; never cleared in the app run.
    bool roomsReceived() const { return m_roomsReceived; }
    int32_t myId() const { return m_myId; }
    uint8_t mySlot() const { return m_mySlot; }
    // Localization key and argument of the last failure; emptied when a request starts.
    const std::string& lastError() const { return m_lastError; }
    const std::string& lastErrorArg() const { return m_lastErrorArg; }
    // Everybody in the room, this player included.
    const std::map<int32_t, PlayerInfo>& players() const { return m_players; }
    // One-way latency estimate of the server connection (half the smoothed round trip), ms.
    int pingMs() const;
    // The endpoint of the current or last connection attempt.
    const Endpoint& server() const { return m_endpoint; }
    int64_t bytesSent() const;
    int64_t bytesReceived() const;
    // At least one accepted clock sample since connecting.
    bool clockValid() const { return m_clockValid; }
    // Milliseconds on a monotonic clock started when the session was made.
    double localMs() const;
    // The estimated server clock now.
    double serverMs() const { return localMs() + m_offset; }

    Platform::Event<> joined;
    Platform::Event<> left;
    Platform::Event<> failed;
    Platform::Event<const PlayerInfo&> playerJoined;
    Platform::Event<const PlayerInfo&> playerUpdated;
    Platform::Event<int32_t> playerLeft;
    Platform::Event<int32_t, const CarStateData&> carState;
    // The item list is the session's, reused for every packet: listeners copy what they keep.
    Platform::Event<int32_t, uint8_t, uint8_t, uint8_t, const std::vector<DamageCodec::Item>&> carDamage;
    Platform::Event<int32_t, uint8_t, CarEventKind, uint16_t> carEvent;
    Platform::Event<int32_t> readyReceived;
    Platform::Event<> roomListReceived;
    Platform::Event<int32_t, const std::string&> chatReceived;

    // Requests over the one server; "notfound" does not move on.
    void CreateRoom(const Endpoint& _server, const std::string& _playerName, const CarSpec& _car,
                    const RoomSettings& _room);
    void QuickJoin(const Endpoint& _server, const std::string& _playerName, const CarSpec& _car,
                   const std::string& _mapId);
    void RequestRoomList(const Endpoint& _server);
    // Tries _first, then every endpoint of _all (may be null) that differs from it, in order,
    // moving on when a server answers "notfound", cannot be reached or is full.
    void JoinRoom(const Endpoint& _first, const std::vector<Endpoint>* _all, std::string_view _code,
                  const std::string& _playerName, const CarSpec& _car);
    // Drops the route and disconnects.
    void Leave();
    void Disconnect();

    // Each does nothing outside a room or without a connection.
    void SendCar(const CarSpec& _car);
    void SendReady();
    void SendCarState(const CarStateData& _state);
    void SendCarEvent(uint8_t _life, CarEventKind _kind, uint16_t _argument);
    void SendDamage(uint8_t _life, uint8_t _kind, uint8_t _body, const std::vector<DamageCodec::Item>& _items,
                    int _start, int _count);
    // False outside a room, without a connection, for blank text, or within 0.6 s of the last
    // line; the line goes out cut to 120 characters and comes back at once through chatReceived.
    bool SendChat(std::string_view _text);

    // "host:port" with one colon and a port 1..65535, or a host alone with the default port.
    static bool TryParse(std::string_view _address, Endpoint& _endpoint);

    // One whole received message, as the transport delivers it.
    void HandleMessage(std::span<const uint8_t> _message);
    // Reads the local clock from _clock (ms) instead of the monotonic one; for tests.
    void UseLocalClock(std::function<double()> _clock) { m_localClock = std::move(_clock); }

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void OnPeerConnected() override;
    void OnPeerDisconnected(Platform::DisconnectReason _reason, std::span<const uint8_t> _extra) override;
    void OnNetworkError(std::string_view _error) override;
    void OnNetworkReceive(std::span<const uint8_t> _message, int _channel, Platform::NetDelivery _delivery) override;

    void Handle(uint8_t _code, NetReader& _reader);
    void OnRoomJoined(NetReader& _reader);
    void OnError(NetReader& _reader);
    void OnPong(uint32_t _clientMs, uint32_t _serverMs);

    void Route(std::vector<Endpoint> _endpoints, bool _moveOnNotFound, Request _request);
    void RequestOn(const Endpoint& _endpoint, const Request& _request);
    bool HasNextRoute() const;
    void AdvanceRoute();
    void ClearRoute();
    void Fail(const std::string& _key, const std::string& _argument);
    void PollTransport();
    void TickClock(float _deltaTime);
    bool ReadyToSend() const;
    // Resets the writer, runs _write into it and sends the message.
    void Send(const std::function<void(NetWriter&)>& _write, int _channel, Platform::NetDelivery _delivery);

    static NetSession* s_instance;

    std::unique_ptr<Platform::NetClient> m_client;
    // Clients dropped inside one of their own callbacks, freed at the next poll.
    std::vector<std::unique_ptr<Platform::NetClient>> m_retired;
    State m_state = State::Offline;
    Endpoint m_endpoint;
    NetWriter m_writer;
    std::function<double()> m_localClock;
    double m_clockStart = 0;
    std::vector<DamageCodec::Item> m_items;
    std::vector<RoomSummary> m_rooms;
    bool m_roomsReceived = false;
    std::string m_roomCode;
    RoomSettings m_room;
    int32_t m_myId = -1;
    uint8_t m_mySlot = 0;
    std::string m_lastError;
    std::string m_lastErrorArg;
    std::map<int32_t, PlayerInfo> m_players;
    Request m_pending;
    std::vector<Endpoint> m_route;
    std::size_t m_routeIndex = 0;
    bool m_advance = false;
    bool m_routeNotFound = false;
    Request m_routeRequest;
    double m_offset = 0;
    bool m_clockValid = false;
    // Round trip ms and offset ms of the last accepted pongs, oldest first.
    std::deque<std::pair<double, double>> m_samples;
    float m_pingTimer = 0;
    int m_pingsSent = 0;
    float m_lastChat = -10;
};

} // namespace Bentfold::Net
