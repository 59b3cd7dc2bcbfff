#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/NetDelivery.h"

struct _ENetHost;
struct _ENetPeer;

namespace Platform {

class NetServerListener;

// The server side of the transport: listens on a UDP port, reads each client's connection key
// from the hidden channel and lets the listener accept or reject it with a reason. Events are
// delivered inside Poll only.
class NetServer {
public:
    // ENet names peers by 12-bit ids.
    static constexpr int MaxPeerSlots = 4095;

    explicit NetServer(NetServerListener& _listener);
    ~NetServer();
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    // A client that has not sent its key this long after connecting is dropped.
    int handshakeTimeoutMs = 5000;
    // Without an answer for this long a client's connection ends.
    int disconnectTimeoutMs = 8000;
    // Larger messages, sent or received, are never put together (a client that insists on one
    // is left unanswered until its connection times out), and a peer may hold at most
    // maxWaitingBytes of messages in reassembly, so a hostile client cannot make the server
    // buffer much. Applied by Start.
    int maxMessageBytes = 64 * 1024;
    int maxWaitingBytes = 256 * 1024;

    // Binds _bindHost (an IPv4 address or name; "0.0.0.0" for every interface) and _port (0 for
    // a free one) with room for _peerSlots (1..MaxPeerSlots) connections at once, handshakes
    // included. False,
    // with the reason in error(), when it cannot.
    bool Start(const std::string& _bindHost, int _port, int _peerSlots);
    // Closes every connection (each client hears of it) and the socket.
    void Stop();
    bool running() const { return m_host != nullptr; }
    // The bound port; 0 when not running.
    int port() const { return m_port; }
    const std::string& error() const { return m_error; }

    // Waits up to _timeoutMs for traffic, then delivers every waiting event and flushes.
    void Poll(int _timeoutMs = 0);
    // Sends what is queued now.
    void Flush();

    // Answers a pending connection request.
    void Accept(uint32_t _peer);
    void Reject(uint32_t _peer, std::span<const uint8_t> _reason);
    // Closes an accepted connection after its queued messages; OnPeerDisconnected follows.
    void Disconnect(uint32_t _peer);
    // Queues _message to an accepted peer on channel 0..2; false for an unknown or closing peer.
    bool Send(uint32_t _peer, std::span<const uint8_t> _message, int _channel, NetDelivery _delivery);

    // "a.b.c.d:port" of a peer; empty for an unknown one.
    std::string Address(uint32_t _peer) const;
    int RoundTripMs(uint32_t _peer) const;
    // Connections accepted and not yet closed.
    int acceptedCount() const { return m_accepted; }

private:
    enum class PeerState { Handshaking, Deciding, Accepted, Closing };
    struct Entry {
        _ENetPeer* peer = nullptr;
        PeerState state = PeerState::Handshaking;
        uint32_t connectedAt = 0;
        // Closed by this side after being accepted: its end is still reported.
        bool closeReported = false;
    };

    void HandleKey(uint32_t _id, Entry& _entry, std::span<const uint8_t> _key);
    Entry* Find(uint32_t _peer);
    const Entry* Find(uint32_t _peer) const;

    NetServerListener& m_listener;
    _ENetHost* m_host = nullptr;
    int m_port = 0;
    std::string m_error;
    uint32_t m_nextId = 1;
    int m_accepted = 0;
    std::unordered_map<uint32_t, Entry> m_peers;
    std::vector<uint8_t> m_message;
    std::vector<uint32_t> m_expired;
};

} // namespace Platform
