// The asynchronous advance's controls. They are the core's, not the handle
// API's, so this file alone includes the core's header for them.
#include "engine/api/KvAsyncStep.h"
#include "runtime/native/KvNative.h"

void KvNative::AsyncSync() { Lattix::KvAsyncStep::Sync(); }
void KvNative::WorldAsyncSnapshot(int32_t _world) { Lattix::KvAsyncStep::Snapshot(_world); }
void KvNative::WorldAdvanceAsync(int32_t _world) { Lattix::KvAsyncStep::Kick(_world); }
void KvNative::WorldAsyncDisable(int32_t _world) { Lattix::KvAsyncStep::Disable(_world); }
bool KvNative::AsyncInFlight() { return Lattix::KvAsyncStep::InFlight(); }
