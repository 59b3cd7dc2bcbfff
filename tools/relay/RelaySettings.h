#pragma once

#include <string>

#include "features/multiplayer/shared/NetConst.h"

namespace Bentfold::Relay {

// How a relay server runs: where it listens, how many players it takes, and the caps that
// keep one client from flooding the others.
struct RelaySettings {
    // "0.0.0.0" listens on every interface.
    std::string bindHost = "0.0.0.0";
    // 0 takes a free port.
    int port = Net::NetConst::DefaultPort;
    // Connections at once; one more is refused with "full".
    int capacity = 256;
    std::string key = Net::NetConst::ConnectionKey;
    // Larger messages are dropped (a full node damage packet is 1,126 bytes).
    int maxMessageBytes = 1200;
    // Sustained messages and bytes per second per client, with bursts of twice that.
    int messagesPerSecond = 250;
    int bytesPerSecond = 128 * 1024;
    // A connection that has not said Hello this long after it was accepted is closed, so
    // silent connections cannot hold the server's places.
    int helloTimeoutMs = 10000;
};

} // namespace Bentfold::Relay
