#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"
#include "features/multiplayer/shared/PlayerInfo.h"
#include "features/multiplayer/shared/RoomSummary.h"
#include "platform/net/NetServer.h"
#include "platform/net/NetServerListener.h"
#include "tools/relay/RelayClient.h"
#include "tools/relay/RelayRoom.h"
#include "tools/relay/RelaySettings.h"
#include "tools/relay/RelayStats.h"

namespace Bentfold::Relay {

// The relay server: checks each client's connection key, keeps rooms of players under fresh
// four-letter codes, answers requests and pings, and passes car traffic from each player to
// the others in the room with the sender's id in front, on the channel and delivery it came
// with. It trusts nothing a client writes about who it is, and caps each client's message
// size and rate. Single-threaded: everything happens inside Poll.
class RelayServer final : public Platform::NetServerListener {
public:
    explicit RelayServer(RelaySettings _settings = {});
    ~RelayServer() override;

    // False, with a logged reason, when the port cannot be bound.
    bool Start();
    void Stop();
    int port() const { return m_net.port(); }
    const RelaySettings& settings() const { return m_settings; }
    const RelayStats& stats() const { return m_stats; }

    // Waits up to _timeoutMs for traffic, handles it, and sends what is due.
    void Poll(int _timeoutMs = 0);

    // Milliseconds since the server was made: the clock of Pong, RoomJoined and car stamps.
    double nowMs() const;
    uint32_t serverMs() const { return static_cast<uint32_t>(static_cast<uint64_t>(nowMs())); }

    int roomCount() const { return static_cast<int>(m_rooms.size()); }
    const RelayRoom* FindRoom(const std::string& _code) const;
    int clientCount() const { return static_cast<int>(m_clients.size()); }

    // Test hooks.
    // Codes for the next rooms made, in order, before random ones.
    void SetFixedCodes(std::vector<std::string> _codes);
    // Closes the connection of a player.
    void Kick(int32_t _playerId);
    // Closes the room and the connections of everyone in it.
    void DeleteRoom(const std::string& _code);
    void SendError(int32_t _playerId, const std::string& _code, const std::string& _argument);
    // Drops this share (0..1) of the messages sent without reliable delivery.
    void SetLoss(double _share);
    // Holds every message sent for _minMs.._maxMs (order within the server kept).
    void SetDelay(int _minMs, int _maxMs);

private:
    struct Outgoing {
        double dueMs;
        uint32_t peer;
        std::vector<uint8_t> bytes;
        int channel;
        Platform::NetDelivery delivery;
    };

    void OnConnectionRequest(uint32_t _peer, std::string_view _key) override;
    void OnPeerDisconnected(uint32_t _peer, Platform::DisconnectReason _reason) override;
    void OnNetworkReceive(uint32_t _peer, std::span<const uint8_t> _message, int _channel,
                          Platform::NetDelivery _delivery) override;

    void Handle(RelayClient& _client, uint8_t _code, Net::NetReader& _reader, std::span<const uint8_t> _message,
                int _channel, Platform::NetDelivery _delivery);
    void OnHello(RelayClient& _client, Net::NetReader& _reader);
    void OnCreateRoom(RelayClient& _client, Net::NetReader& _reader);
    void OnJoinRoom(RelayClient& _client, Net::NetReader& _reader);
    void OnQuickJoin(RelayClient& _client, Net::NetReader& _reader);
    void OnListRooms(RelayClient& _client);
    void OnUpdateCar(RelayClient& _client, Net::NetReader& _reader);
    void Relay(RelayClient& _client, uint8_t _code, std::span<const uint8_t> _payload, int _channel,
               Platform::NetDelivery _delivery);

    RelayRoom& OpenRoom(RelayClient& _client, const Net::RoomSettings& _settings);
    void Enter(RelayClient& _client, RelayRoom& _room);
    void Leave(RelayClient& _client);
    std::string FreshCode();
    bool Admits(RelayClient& _client, std::span<const uint8_t> _message);
    RelayClient* ClientOfPlayer(int32_t _playerId);

    // Sends the writer's message to _peer (through the loss and delay hooks).
    void Send(uint32_t _peer, int _channel, Platform::NetDelivery _delivery);
    void SendError(RelayClient& _client, const std::string& _code, const std::string& _argument);
    void SendDue();

    RelaySettings m_settings;
    Platform::NetServer m_net{*this};
    std::chrono::steady_clock::time_point m_start;
    std::unordered_map<uint32_t, RelayClient> m_clients;
    std::map<std::string, RelayRoom> m_rooms;
    int32_t m_nextPlayerId = 1;
    RelayStats m_stats;
    Net::NetWriter m_writer;
    std::vector<Net::RoomSummary> m_rows;
    std::vector<Net::PlayerInfo> m_players;
    std::mt19937 m_random;
    std::deque<std::string> m_fixedCodes;
    double m_loss = 0;
    int m_delayMinMs = 0;
    int m_delayMaxMs = 0;
    std::deque<Outgoing> m_outgoing;
    double m_lastHelloSweepMs = 0;
};

} // namespace Bentfold::Relay
