#pragma once

// Internal to platform_net: the pieces the client and the server share over ENet.

#include <enet/enet.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/net/NetDelivery.h"

namespace Platform::EnetSupport {

// Initializes ENet once for the process.
void EnsureInitialized();

enet_uint32 PacketFlags(NetDelivery _delivery);
NetDelivery DeliveryOf(const ENetPacket& _packet);

// Queues _bytes on _channel of _peer; false when ENet refuses.
bool Send(ENetPeer& _peer, int _channel, std::span<const uint8_t> _bytes, NetDelivery _delivery);

// "a.b.c.d:port".
std::string AddressText(const ENetAddress& _address);

// Moves the host's traffic counters into the 64-bit totals and zeroes them, so ENet's 32-bit
// counters never wrap.
void DrainCounters(ENetHost& _host, int64_t& _sent, int64_t& _received);

} // namespace Platform::EnetSupport
