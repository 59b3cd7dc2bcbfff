#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetDelivery.h"

struct _ENetHost;
struct _ENetPeer;

namespace Platform {

class NetClientListener;

// One connection to one server over ENet, with three application channels. The connection
// key goes first on a hidden channel and the client counts as connected only once the server
// accepts it. Nothing runs on a thread of its own: Poll services the socket and delivers the
// events to the listener.
class NetClient {
public:
    enum class State { Idle, Connecting, Handshaking, Connected };

    explicit NetClient(NetClientListener& _listener);
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Without an answer for this long the attempt fails, or an open connection ends.
    int disconnectTimeoutMs = 8000;
    // Larger messages from the server are dropped before they are put together. Applied by
    // Connect.
    int maxMessageBytes = 1024 * 1024;

    // Opens a socket on a free local port and starts connecting to _host (a name or an IPv4
    // address) and _port with _key. Throws std::runtime_error when the host does not resolve
    // or no socket opens; a connection already open is stopped first.
    void Connect(const std::string& _host, int _port, const std::string& _key);
    // Closes the connection (the server hears of it at once) and the socket; no event follows.
    void Stop();

    // Services the socket and delivers every event that is waiting. Safe to stop the client,
    // but not to destroy it, from inside a handler.
    void Poll();

    // Queues _message on channel 0..2 and flushes; false when not connected or refused.
    bool Send(std::span<const uint8_t> _message, int _channel, NetDelivery _delivery);

    State state() const { return m_state; }
    bool connected() const { return m_state == State::Connected; }
    // The transport's smoothed round trip of the connection, ms; 0 without one.
    int roundTripMs() const;
    // Traffic of the current connection, including the transport's own; reset by Connect.
    int64_t bytesSent() const;
    int64_t bytesReceived() const;

private:
    void HandleHandshake(std::span<const uint8_t> _answer);
    void Close(bool _tellServer);
    void Drain() const;

    NetClientListener& m_listener;
    _ENetHost* m_host = nullptr;
    _ENetPeer* m_peer = nullptr;
    State m_state = State::Idle;
    uint32_t m_handshakeStart = 0;
    bool m_rejected = false;
    std::vector<uint8_t> m_rejectReason;
    std::string m_key;
    std::vector<uint8_t> m_message; // the message being delivered, copied out of its packet
    mutable int64_t m_bytesSent = 0;
    mutable int64_t m_bytesReceived = 0;
};

} // namespace Platform
