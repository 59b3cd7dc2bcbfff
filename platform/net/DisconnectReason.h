#pragma once

namespace Platform {

// Why a connection ended, as the transport tells it apart.
enum class DisconnectReason {
    // The attempt never reached an answering server (no answer, or no accept in time).
    ConnectionFailed,
    // The server refused the connection; the rejection's reason bytes come along.
    Rejected,
    // The other side stopped answering.
    Timeout,
    // The other side closed the connection.
    RemoteClose,
    // This side closed it.
    LocalClose,
};

const char* DisconnectReasonName(DisconnectReason _reason);

} // namespace Platform
