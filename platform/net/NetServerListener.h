#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/net/DisconnectReason.h"
#include "platform/net/NetDelivery.h"

namespace Platform {

// What a NetServer reports, always from inside its Poll. Peers are named by ids that are
// never used twice in a server's life.
class NetServerListener {
public:
    virtual ~NetServerListener() = default;

    // A client sent its connection key. The handler calls Accept or Reject on the server for
    // _peer; a request it leaves undecided is rejected without a reason.
    virtual void OnConnectionRequest(uint32_t _peer, std::string_view _key) = 0;
    virtual void OnPeerDisconnected(uint32_t _peer, DisconnectReason _reason) = 0;
    // One whole message from an accepted peer; the bytes are valid during the call only.
    virtual void OnNetworkReceive(uint32_t _peer, std::span<const uint8_t> _message, int _channel,
                                  NetDelivery _delivery) = 0;
};

} // namespace Platform
