/*
 * Drives one ENet connection through Idle, Connecting, Handshaking and Connected. Connect opens
 * the host and starts the attempt; from then on Poll moves the state: ENet's connect event sends
 * the key, the server's answer goes to HandleHandshake, and a disconnect or an unanswered
 * handshake ends in Close. m_host is non-null only while a connection is open or being attempted.
 * A listener call can stop the client, so Poll tests m_host again before it goes on.
 */
#include "platform/net/NetClient.h"

#include <stdexcept>

#include "platform/net/DisconnectReason.h"
#include "platform/net/EnetSupport.h"
#include "platform/net/NetChannels.h"
#include "platform/net/NetClientListener.h"

namespace Platform {

NetClient::NetClient(NetClientListener& _listener) : m_listener(_listener) { EnetSupport::EnsureInitialized(); }

NetClient::~NetClient() { Stop(); }

void NetClient::Connect(const std::string& _host, int _port, const std::string& _key) {
    // Runs before the checks, so a call that throws has still ended the previous connection.
    Stop();
    if (_port <= 0 || _port > 65535) throw std::runtime_error("port " + std::to_string(_port) + " is out of range");
    ENetAddress address{};
    if (_host.empty() || enet_address_set_host(&address, _host.c_str()) != 0) {
        throw std::runtime_error("cannot resolve host '" + _host + "'");
    }
    address.port = static_cast<enet_uint16>(_port);
    // The null address makes a host that accepts no incoming connections; it has one peer slot,
    // and the zeros leave bandwidth unlimited.
    m_host = enet_host_create(nullptr, 1, NetChannels::Total, 0, 0);
    if (!m_host) throw std::runtime_error("cannot open a network socket");
    m_host->maximumPacketSize = static_cast<size_t>(maxMessageBytes);
    m_host->maximumWaitingData = static_cast<size_t>(maxMessageBytes) * 2;
    m_peer = enet_host_connect(m_host, &address, NetChannels::Total, 0);
    if (!m_peer) {
        enet_host_destroy(m_host);
        m_host = nullptr;
        throw std::runtime_error("cannot start connecting to " + _host);
    }
    const auto timeout = static_cast<enet_uint32>(disconnectTimeoutMs);
    // The zero picks ENet's default retry limit; with minimum and maximum equal, the configured
    // time alone decides, 8000 ms by default.
    enet_peer_timeout(m_peer, 0, timeout, timeout);
    m_state = State::Connecting;
    m_rejected = false;
    m_rejectReason.clear();
    // Reset here and not in Close, so the totals of an ended connection stay readable until the
    // next attempt gets this far.
    m_bytesSent = 0;
    m_bytesReceived = 0;
    m_key = _key;
    enet_host_flush(m_host);
}

void NetClient::Stop() { Close(true); }

void NetClient::Close(bool _tellServer) {
    if (!m_host) return;
    // The counters live in the host, so they must be collected before it is destroyed.
    Drain();
    if (m_peer && _tellServer) {
        // This call raises no local event, which keeps Stop silent for the listener.
        enet_peer_disconnect_now(m_peer, NetChannels::CloseData);
    }
    enet_host_destroy(m_host);
    m_host = nullptr;
    m_peer = nullptr;
    m_state = State::Idle;
}

void NetClient::Poll() {
    ENetEvent event;
    while (m_host) {
        const int result = enet_host_service(m_host, &event, 0);
        if (result < 0) {
            m_listener.OnNetworkError("socket error");
            break;
        }
        if (result == 0) break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            m_state = State::Handshaking;
            // Poll subtracts this in unsigned 32-bit arithmetic, which survives a wrap of the
            // clock: a start of 4294967000 and a current time of 200 give 496 ms.
            m_handshakeStart = enet_time_get();
            const std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(m_key.data()), m_key.size());
            EnetSupport::Send(*m_peer, NetChannels::Handshake, key, NetDelivery::ReliableOrdered);
            enet_host_flush(m_host);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            // The bytes are copied and the packet freed before a handler runs, so they stay valid
            // even if the handler stops the client and the host goes away.
            m_message.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            const NetDelivery delivery = EnetSupport::DeliveryOf(*event.packet);
            enet_packet_destroy(event.packet);
            if (event.channelID == NetChannels::Handshake) {
                HandleHandshake(m_message);
            } else if (m_state == State::Connected) {
                m_listener.OnNetworkReceive(m_message, event.channelID, delivery);
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            // Close resets m_state to Idle, so the old state is saved for choosing the reason. The
            // client is already closed when the listener hears of it.
            const State was = m_state;
            m_peer = nullptr;
            Close(false);
            DisconnectReason reason = DisconnectReason::ConnectionFailed;
            if (m_rejected) {
                reason = DisconnectReason::Rejected;
            } else if (was == State::Connected) {
                // From Connected, data 0 gives Timeout and data 1 gives RemoteClose; an end in an
                // earlier state stays ConnectionFailed unless a rejection came first.
                reason = event.data == 0 ? DisconnectReason::Timeout : DisconnectReason::RemoteClose;
            }
            m_listener.OnPeerDisconnected(reason, reason == DisconnectReason::Rejected
                                                      ? std::span<const uint8_t>(m_rejectReason)
                                                      : std::span<const uint8_t>());
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // A server that takes the connection but never answers the key is no server of ours.
    if (m_host && m_state == State::Handshaking &&
        enet_time_get() - m_handshakeStart > static_cast<enet_uint32>(disconnectTimeoutMs)) {
        Close(true);
        m_listener.OnPeerDisconnected(DisconnectReason::ConnectionFailed, {});
    }
}

void NetClient::HandleHandshake(std::span<const uint8_t> _answer) {
    // Repeated answers are ignored, and the empty check makes reading the first byte valid.
    if (m_state != State::Handshaking || _answer.empty()) return;
    if (_answer[0] == NetChannels::Accepted) {
        m_state = State::Connected;
        m_listener.OnPeerConnected();
    } else {
        // The server closes the connection next; the rejection is reported with that.
        m_rejected = true;
        // An answer of {0, 7, 9} leaves the reason {7, 9}; a lone 0 leaves it empty.
        m_rejectReason.assign(_answer.begin() + 1, _answer.end());
    }
}

bool NetClient::Send(std::span<const uint8_t> _message, int _channel, NetDelivery _delivery) {
    // Connected also implies that m_peer and m_host are set, so neither is tested below.
    if (m_state != State::Connected || _channel < 0 || _channel >= NetChannels::Application) return false;
    if (!EnetSupport::Send(*m_peer, _channel, _message, _delivery)) return false;
    enet_host_flush(m_host);
    return true;
}

int NetClient::roundTripMs() const {
    return m_peer && m_state == State::Connected ? static_cast<int>(m_peer->roundTripTime) : 0;
}

void NetClient::Drain() const {
    // Does nothing once the host is gone, so the getters then return the last totals.
    if (m_host) EnetSupport::DrainCounters(*m_host, m_bytesSent, m_bytesReceived);
}

int64_t NetClient::bytesSent() const {
    Drain();
    return m_bytesSent;
}

int64_t NetClient::bytesReceived() const {
    Drain();
    return m_bytesReceived;
}

} // namespace Platform
