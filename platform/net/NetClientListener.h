#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/net/DisconnectReason.h"
#include "platform/net/NetDelivery.h"

namespace Platform {

// What a NetClient reports, always from inside its Poll on the caller's thread. Handlers may
// send, and may stop the client.
class NetClientListener {
public:
    virtual ~NetClientListener() = default;

    // The server accepted the connection key.
    virtual void OnPeerConnected() = 0;
    // _extra holds the rejection's reason bytes for Rejected, else nothing.
    virtual void OnPeerDisconnected(DisconnectReason _reason, std::span<const uint8_t> _extra) = 0;
    // A socket error; the connection's own end follows as a disconnect if it is lost.
    virtual void OnNetworkError(std::string_view _error) = 0;
    // One whole message; the bytes are valid during the call only.
    virtual void OnNetworkReceive(std::span<const uint8_t> _message, int _channel, NetDelivery _delivery) = 0;
};

} // namespace Platform
