/*
 * Wraps the ENet calls that both ends of a connection need: library start-up, sending, address
 * text and traffic totals. PacketFlags turns a delivery mode into packet flags, and DeliveryOf
 * reads flags back into a mode. The one-time initialization is the only state kept here; the rest
 * works on the caller's host, peer or packet.
 */
#include "platform/net/EnetSupport.h"

#include <mutex>
#include <stdexcept>

namespace Platform::EnetSupport {

void EnsureInitialized() {
    static std::once_flag s_once;
    // A throw leaves the flag unset, so the next call tries to start ENet again.
    std::call_once(s_once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("the network library did not start");
    });
}

enet_uint32 PacketFlags(NetDelivery _delivery) {
    switch (_delivery) {
    case NetDelivery::Unreliable:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    case NetDelivery::Sequenced:
        // Without flags ENet sends unreliably but in sequence.
        return 0;
    case NetDelivery::ReliableOrdered:
        return ENET_PACKET_FLAG_RELIABLE;
    }
    return ENET_PACKET_FLAG_RELIABLE;
}

NetDelivery DeliveryOf(const ENetPacket& _packet) {
    if (_packet.flags & ENET_PACKET_FLAG_RELIABLE) return NetDelivery::ReliableOrdered;
    if (_packet.flags & ENET_PACKET_FLAG_UNSEQUENCED) return NetDelivery::Unreliable;
    return NetDelivery::Sequenced;
}

bool Send(ENetPeer& _peer, int _channel, std::span<const uint8_t> _bytes, NetDelivery _delivery) {
    ENetPacket* packet = enet_packet_create(_bytes.data(), _bytes.size(), PacketFlags(_delivery));
    if (!packet) return false;
    if (enet_peer_send(&_peer, static_cast<enet_uint8>(_channel), packet) != 0) {
        // ENet takes over a packet only when the send succeeds, so a refused one must be freed
        // here.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

std::string AddressText(const ENetAddress& _address) {
    char host[64] = {};
    if (enet_address_get_host_ip(&_address, host, sizeof host) != 0) host[0] = '\0';
    return std::string(host) + ":" + std::to_string(_address.port);
}

void DrainCounters(ENetHost& _host, int64_t& _sent, int64_t& _received) {
    // Zeroing after adding counts traffic once: draining 500 and later 300 gives 800.
    _sent += _host.totalSentData;
    _received += _host.totalReceivedData;
    _host.totalSentData = 0;
    _host.totalReceivedData = 0;
}

} // namespace Platform::EnetSupport
