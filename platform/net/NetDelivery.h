#pragma once

namespace Platform {

// How a message travels on its channel.
enum class NetDelivery {
    // May be lost or reordered.
    Unreliable,
    // May be lost; one older than a message already delivered on the channel is dropped.
    Sequenced,
    // Always delivered, in sending order within the channel.
    ReliableOrdered,
};

} // namespace Platform
