#pragma once

#include <cstdint>

namespace Platform {

// The transport's channel layout: the application's channels, then one hidden channel that
// carries the connection key (client to server) and the server's answer. ENet's own connect
// data holds only 32 bits, too little for a text key or a reason.
struct NetChannels {
    static constexpr int Application = 3;
    static constexpr int Handshake = Application;
    static constexpr int Total = Application + 1;

    // Handshake answers: the first byte, then for a rejection its reason bytes.
    static constexpr uint8_t Accepted = 1;
    static constexpr uint8_t Refused = 0;

    // ENet disconnect data: 0 is what a timeout reports, so closes carry other values.
    static constexpr uint32_t CloseData = 1;
    static constexpr uint32_t RejectData = 2;

    // The longest key a server reads.
    static constexpr int MaxKeyBytes = 64;
};

} // namespace Platform
