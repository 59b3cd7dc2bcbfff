/*
 * Runs the accepting side of ENet connections, keeping an Entry for each connected peer under a
 * numeric id that the listener sees instead of ENet's pointer. An entry starts in Handshaking, is
 * Deciding while the listener is asked about the key, and then becomes Accepted or Closing. Poll
 * drives this: it services the host, passes on messages from accepted peers, removes entries on
 * disconnect and drops clients that are slow with their key. Listener calls can change or clear
 * m_peers, so entries are looked up again by id after them.
 */
#include "platform/net/NetServer.h"

#include <string_view>

#include "platform/net/DisconnectReason.h"
#include "platform/net/EnetSupport.h"
#include "platform/net/NetChannels.h"
#include "platform/net/NetServerListener.h"

namespace Platform {

namespace {

// The id is stored as an integer in the peer's data pointer when it connects, so an event leads
// back to its entry without any allocation to free.
uint32_t IdOf(const ENetPeer& _peer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(_peer.data)); }

} // namespace

NetServer::NetServer(NetServerListener& _listener) : m_listener(_listener) { EnetSupport::EnsureInitialized(); }

NetServer::~NetServer() { Stop(); }

bool NetServer::Start(const std::string& _bindHost, int _port, int _peerSlots) {
    // Runs before the checks, so a failed Start leaves the server stopped, not running with its
    // old settings.
    Stop();
    m_error.clear();
    if (_port < 0 || _port > 65535) {
        m_error = "port " + std::to_string(_port) + " is out of range";
        return false;
    }
    if (_peerSlots < 1 || _peerSlots > MaxPeerSlots) {
        m_error = "room for " + std::to_string(_peerSlots) + " connections asked, 1.." + std::to_string(MaxPeerSlots) +
                  " possible";
        return false;
    }
    ENetAddress address{};
    if (_bindHost.empty() || _bindHost == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host(&address, _bindHost.c_str()) != 0) {
        m_error = "cannot resolve '" + _bindHost + "'";
        return false;
    }
    address.port = static_cast<enet_uint16>(_port);
    m_host = enet_host_create(&address, static_cast<size_t>(_peerSlots), NetChannels::Total, 0, 0);
    if (!m_host) {
        m_error = "cannot bind " + _bindHost + ":" + std::to_string(_port);
        return false;
    }
    m_host->maximumPacketSize = static_cast<size_t>(maxMessageBytes);
    m_host->maximumWaitingData = static_cast<size_t>(maxWaitingBytes);
    ENetAddress bound{};
    // For port 0 the system picks the port, so the real number has to be read back from the
    // socket.
    enet_socket_get_address(m_host->socket, &bound);
    m_port = bound.port;
    return true;
}

void NetServer::Stop() {
    if (!m_host) return;
    // These closes raise no events here, so the listener is not called and the map is cleared by
    // hand below. m_nextId is not reset, so the next run goes on with new ids.
    for (auto& [id, entry] : m_peers) enet_peer_disconnect_now(entry.peer, NetChannels::CloseData);
    enet_host_flush(m_host);
    enet_host_destroy(m_host);
    m_host = nullptr;
    m_port = 0;
    m_peers.clear();
    m_accepted = 0;
}

void NetServer::Poll(int _timeoutMs) {
    if (!m_host) return;
    ENetEvent event;
    // Only this first call may wait; the one at the end of the loop takes what is already there. A
    // negative timeout counts as 0.
    int result = enet_host_service(m_host, &event, static_cast<enet_uint32>(_timeoutMs > 0 ? _timeoutMs : 0));
    while (result > 0 && m_host) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const uint32_t id = m_nextId++;
            event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            const auto timeout = static_cast<enet_uint32>(disconnectTimeoutMs);
            enet_peer_timeout(event.peer, 0, timeout, timeout);
            // The time stored here starts the deadline for the key.
            m_peers[id] = Entry{event.peer, PeerState::Handshaking, enet_time_get()};
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const uint32_t id = IdOf(*event.peer);
            m_message.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            const NetDelivery delivery = EnetSupport::DeliveryOf(*event.packet);
            enet_packet_destroy(event.packet);
            Entry* entry = Find(id);
            if (!entry) break;
            // Only the first key counts. Application messages pass only while the peer is
            // Accepted, so those that arrive before acceptance or after closing began are dropped.
            if (event.channelID == NetChannels::Handshake) {
                if (entry->state == PeerState::Handshaking) HandleKey(id, *entry, m_message);
            } else if (entry->state == PeerState::Accepted) {
                m_listener.OnNetworkReceive(id, m_message, event.channelID, delivery);
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const uint32_t id = IdOf(*event.peer);
            Entry* entry = Find(id);
            if (!entry) break;
            // Copied out because erasing the entry leaves the pointer dangling.
            const PeerState state = entry->state;
            // Two paths lead to Closing: Disconnect sets closeReported and Reject does not. A
            // rejected client therefore causes no OnPeerDisconnected and leaves m_accepted alone,
            // since it was never counted.
            const bool wasAccepted = entry->state == PeerState::Accepted || entry->closeReported;
            m_peers.erase(id);
            if (wasAccepted) {
                --m_accepted;
                // Closing outranks the event data and gives LocalClose. An Accepted peer gives
                // Timeout for data 0 and RemoteClose for data 1.
                DisconnectReason reason = state == PeerState::Closing ? DisconnectReason::LocalClose
                                          : event.data == 0           ? DisconnectReason::Timeout
                                                                      : DisconnectReason::RemoteClose;
                m_listener.OnPeerDisconnected(id, reason);
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        // A handler may have called Stop, and then there is no host left to service.
        result = m_host ? enet_host_service(m_host, &event, 0) : 0;
    }
    if (!m_host) return;
    const uint32_t now = enet_time_get();
    // Ids are gathered first because erasing inside the loop would invalidate its iterator. With
    // the default 5000 ms, a peer connected at 1000 is kept at 6000 and dropped at 6001.
    m_expired.clear();
    for (const auto& [id, entry] : m_peers) {
        if (entry.state == PeerState::Handshaking &&
            now - entry.connectedAt > static_cast<uint32_t>(handshakeTimeoutMs)) {
            m_expired.push_back(id);
        }
    }
    for (uint32_t id : m_expired) {
        // No disconnect event follows this call, so the entry is erased here. The listener was
        // never asked about these peers and is not told.
        enet_peer_disconnect_now(m_peers[id].peer, NetChannels::CloseData);
        m_peers.erase(id);
    }
    Flush();
}

void NetServer::Flush() {
    if (m_host) enet_host_flush(m_host);
}

void NetServer::HandleKey(uint32_t _id, Entry& _entry, std::span<const uint8_t> _key) {
    // Must come before the listener call, because Accept and Reject act only on a peer in this
    // state.
    _entry.state = PeerState::Deciding;
    // A key of 80 bytes reaches the listener as its first 64.
    const std::size_t length = _key.size() < NetChannels::MaxKeyBytes ? _key.size() : NetChannels::MaxKeyBytes;
    m_listener.OnConnectionRequest(_id, std::string_view(reinterpret_cast<const char*>(_key.data()), length));
    // The handler may have stopped the server and so destroyed _entry, hence the new lookup. A
    // request left unanswered is rejected with no reason, so the decision has to be made inside
    // OnConnectionRequest.
    Entry* entry = Find(_id);
    if (entry && entry->state == PeerState::Deciding) Reject(_id, {});
}

void NetServer::Accept(uint32_t _peer) {
    Entry* entry = Find(_peer);
    // A second answer, or one for an unknown id, does nothing, so a peer is counted at most once.
    if (!entry || entry->state != PeerState::Deciding) return;
    entry->state = PeerState::Accepted;
    ++m_accepted;
    const uint8_t answer[] = {NetChannels::Accepted};
    EnetSupport::Send(*entry->peer, NetChannels::Handshake, answer, NetDelivery::ReliableOrdered);
}

void NetServer::Reject(uint32_t _peer, std::span<const uint8_t> _reason) {
    Entry* entry = Find(_peer);
    if (!entry || entry->state != PeerState::Deciding) return;
    std::vector<uint8_t> answer{NetChannels::Refused};
    // A reason of {7, 9} travels as {0, 7, 9}.
    answer.insert(answer.end(), _reason.begin(), _reason.end());
    EnetSupport::Send(*entry->peer, NetChannels::Handshake, answer, NetDelivery::ReliableOrdered);
    // The answer must be queued first, since ENet refuses sends to a closing peer; this call holds
    // the close back until queued packets have gone out.
    enet_peer_disconnect_later(entry->peer, NetChannels::RejectData);
    entry->state = PeerState::Closing;
}

void NetServer::Disconnect(uint32_t _peer) {
    Entry* entry = Find(_peer);
    if (!entry || entry->state != PeerState::Accepted) return;
    enet_peer_disconnect_later(entry->peer, NetChannels::CloseData);
    // From here Send refuses the peer and its messages are dropped, but m_accepted still counts it
    // until the disconnect event arrives in Poll.
    entry->state = PeerState::Closing;
    entry->closeReported = true;
}

bool NetServer::Send(uint32_t _peer, std::span<const uint8_t> _message, int _channel, NetDelivery _delivery) {
    Entry* entry = Find(_peer);
    if (!entry || entry->state != PeerState::Accepted || _channel < 0 || _channel >= NetChannels::Application) {
        return false;
    }
    // Only queues, unlike the client's Send; the flush at the end of Poll or a call to Flush
    // pushes it out.
    return EnetSupport::Send(*entry->peer, _channel, _message, _delivery);
}

std::string NetServer::Address(uint32_t _peer) const {
    const Entry* entry = Find(_peer);
    return entry ? EnetSupport::AddressText(entry->peer->address) : std::string();
}

int NetServer::RoundTripMs(uint32_t _peer) const {
    const Entry* entry = Find(_peer);
    return entry ? static_cast<int>(entry->peer->roundTripTime) : 0;
}

NetServer::Entry* NetServer::Find(uint32_t _peer) {
    // Adding other peers does not move an entry, so the returned pointer holds until that entry is
    // erased or the map is cleared.
    auto found = m_peers.find(_peer);
    return found == m_peers.end() ? nullptr : &found->second;
}

const NetServer::Entry* NetServer::Find(uint32_t _peer) const {
    auto found = m_peers.find(_peer);
    return found == m_peers.end() ? nullptr : &found->second;
}

} // namespace Platform
