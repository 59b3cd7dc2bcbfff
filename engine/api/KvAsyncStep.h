#pragma once

#include <cstdint>
#include <string>

namespace Lattix {

// At most one chained advance in flight in the process: snapshot, kick, sync.
// The in-flight chain's handle and world are private to KvAsyncStep.cpp.
struct KvAsyncStep {
    static int32_t SyncWaits;   // syncs that found an advance in flight
    static int32_t SyncBlocked; // of those, syncs that had to wait for it
    static bool TraceSyncs;
    static std::string LastSyncCaller;

    static void Sync();
    // Sync, then render from a new snapshot of the world.
    static void Snapshot(int32_t _worldID);
    // Sync, then start one chained advance of the world on the workers.
    static void Kick(int32_t _worldID);
    // Sync, then render the live state again.
    static void Disable(int32_t _worldID);
    static bool InFlight();
};

} // namespace Lattix
