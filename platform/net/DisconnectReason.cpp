/*
 * Turns a disconnect reason into short fixed text, a string literal that callers need not free.
 */
#include "platform/net/DisconnectReason.h"

namespace Platform {

const char* DisconnectReasonName(DisconnectReason _reason) {
    switch (_reason) {
    case DisconnectReason::ConnectionFailed:
        return "connection failed";
    case DisconnectReason::Rejected:
        return "rejected";
    case DisconnectReason::Timeout:
        return "timeout";
    case DisconnectReason::RemoteClose:
        return "closed by the other side";
    case DisconnectReason::LocalClose:
        return "closed";
    }
    // Catches a value outside the enumerators, so the result is never null.
    return "closed";
}

} // namespace Platform
