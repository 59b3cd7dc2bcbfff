/*
 * Runs one world's advance on the job system and joins it again. Kick stores the completion handle
 * and the world in file-level state and raises the world's asyncInFlight flag; Sync waits, then
 * clears all three. Snapshot, Kick and Disable sync before they look up their world, so they sync
 * even when the ID names none.
 */
#include "engine/api/KvAsyncStep.h"

#include <execinfo.h>

#include <cstdlib>

#include "engine/world/KvApiLookup.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvWorldOps.h"
#include "platform/base/JobSystem.h"

namespace Lattix {

int32_t KvAsyncStep::SyncWaits = 0;
int32_t KvAsyncStep::SyncBlocked = 0;
bool KvAsyncStep::TraceSyncs = false;
std::string KvAsyncStep::LastSyncCaller;

namespace {

// The in-flight chain: its completion handle and the world it advances.
Platform::JobHandle s_handle;
KvWorld* s_world = nullptr;
bool s_inFlight = false;

std::string StackTrace() {
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, count);
    std::string trace;
    // Starts at 1 to leave out this function's own frame; `names` is null when the symbols could
    // not be allocated.
    for (int i = 1; names && i < count; ++i) trace += std::string(names[i]) + "\n";
    // backtrace_symbols returns a single block, so the strings are not freed one by one.
    std::free(names);
    return trace;
}

} // namespace

void KvAsyncStep::Sync() {
    if (!s_inFlight) return;
    s_inFlight = false;
    ++SyncWaits;
    Platform::JobSystem& jobs = KvJobs::System();
    // Must be asked before Wait, after which the chain has finished in any case.
    if (!jobs.IsFinished(s_handle)) ++SyncBlocked;
    if (TraceSyncs) LastSyncCaller = StackTrace();
    jobs.Wait(s_handle);
    s_handle = Platform::JobHandle();
    s_world->asyncInFlight = 0;
    s_world = nullptr;
}

bool KvAsyncStep::InFlight() { return s_inFlight; }

void KvAsyncStep::Snapshot(int32_t _worldID) {
    Sync();
    KvWorld* w = FindWorld(_worldID);
    if (!w) return;
    w->asyncRender = 1;
    KvWorldOps::RunStage(w, 26, 0.0f, w->gravity);
}

void KvAsyncStep::Kick(int32_t _worldID) {
    Sync();
    KvWorld* w = FindWorld(_worldID);
    if (!w) return;
    s_handle = KvWorldOps::ScheduleAdvance(w, Platform::JobHandle());
    w->asyncInFlight = 1;
    s_world = w;
    s_inFlight = true;
}

void KvAsyncStep::Disable(int32_t _worldID) {
    Sync();
    KvWorld* w = FindWorld(_worldID);
    if (!w) return;
    w->asyncRender = 0;
}

} // namespace Lattix
