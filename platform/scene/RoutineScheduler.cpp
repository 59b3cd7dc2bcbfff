/*
 * Owns the started routines and decides when each goes on. Start runs a routine to its first wait;
 * after that Step resumes those whose wait is over. Any resumed routine or destroyed frame can
 * call back into this class, so ending a routine only marks its entry, and Compact removes marked
 * entries once no loop is going through the list.
 */
#include "platform/scene/RoutineScheduler.h"

#include <algorithm>

#include "platform/scene/CallbackGuard.h"
#include "platform/scene/SceneRuntime.h"
#include "platform/scene/Time.h"

namespace Platform {

RoutineHandle RoutineScheduler::Start(Component* _owner, Routine _routine) {
    RoutineHandle handle;
    // An empty routine gives a handle with id 0, which tests as false.
    if (!_routine) return handle;
    auto state = std::make_unique<RoutineState>();
    // Incremented before use, so ids begin at 1 and Stop with an empty handle matches nothing.
    state->id = ++m_lastId;
    state->owner = _owner;
    state->leaf = _routine.m_handle;
    _routine.m_handle.promise().state = state.get();
    state->root = std::move(_routine);
    // The state lives on the heap, so this reference holds even if the routine starts others and
    // the vector reallocates.
    RoutineState& started = *state;
    m_routines.push_back(std::move(state));
    handle.m_id = started.id;
    Resume(started);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle _handle) {
    // Raised because finishing a routine destroys its frame, whose destructors may call Stop
    // again; the nested Compact then leaves the list alone.
    ++m_iterating;
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        if (m_routines[i]->id == _handle.m_id) {
            Finish(*m_routines[i]);
            break;
        }
    }
    --m_iterating;
    Compact();
}

void RoutineScheduler::StopAll(const Component& _owner) {
    ++m_iterating;
    // By index: a frame's destructors may start or stop routines.
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        if (m_routines[i]->owner == &_owner) Finish(*m_routines[i]);
    }
    --m_iterating;
    Compact();
}

void RoutineScheduler::Step() {
    ++m_iterating;
    // Routines started during the step wait at least until the next frame.
    std::size_t count = m_routines.size();
    // Entries are not erased while m_iterating is above 0, so every index below count stays valid.
    for (std::size_t i = 0; i < count; ++i) {
        RoutineState& state = *m_routines[i];
        if (!state.finished && Ready(state)) Resume(state);
    }
    --m_iterating;
    Compact();
}

void RoutineScheduler::Clear() {
    ++m_iterating;
    // The size is read anew on each pass, so routines started by destructors meanwhile are
    // finished too.
    for (std::size_t i = 0; i < m_routines.size(); ++i) Finish(*m_routines[i]);
    --m_iterating;
    Compact();
}

bool RoutineScheduler::Ready(const RoutineState& _state) const {
    // A wait begun in frame 7 can end in frame 8 at the earliest, and a routine whose owner is
    // leaving is not resumed.
    if (Time::frameCount() <= _state.waitFrame || (_state.owner && SceneRuntime::Leaving(*_state.owner))) return false;
    const RoutineWait& wait = _state.wait;
    switch (wait.kind) {
    case RoutineWait::Kind::Frame:
        return true;
    case RoutineWait::Kind::Seconds:
        return Time::time() >= wait.until;
    case RoutineWait::Kind::Realtime:
        return Time::realtimeSinceStartup() >= wait.until;
    case RoutineWait::Kind::Operation:
        // Waiting on a null operation ends like a wait for the next frame.
        return !wait.operation || wait.operation->isDone();
    }
    return true;
}

void RoutineScheduler::Resume(RoutineState& _state) {
    // Cleared before resuming, because the routine stores its next wait during resume; clearing
    // afterwards would erase it.
    _state.wait = {};
    _state.running = true;
    _state.leaf.resume();
    _state.running = false;
    Routine::Handle root = _state.root.m_handle;
    // Only the root is checked, since a nested routine's exception is rethrown into its parent. It
    // is logged before Finish destroys the promise that holds it.
    if (root.done() && root.promise().exception) {
        if (_state.owner) {
            LogCallbackException(*_state.owner, "a routine", root.promise().exception);
        } else {
            LogException("[Scene] a platform routine", root.promise().exception);
        }
    }
    // The second condition covers a routine that was stopped while it ran: Finish left its frame
    // alone then, so it is destroyed now.
    if (root.done() || _state.finished) Finish(_state);
}

void RoutineScheduler::Finish(RoutineState& _state) {
    _state.finished = true;
    // A routine that stops itself keeps its frame until it suspends.
    if (!_state.running) _state.root = Routine();
}

void RoutineScheduler::Compact() {
    if (m_iterating > 0) return;
    // A finished entry that is still running stays, because Resume goes on using the state after
    // the coroutine returns to it.
    std::erase_if(m_routines,
                  [](const std::unique_ptr<RoutineState>& _state) { return _state->finished && !_state->running; });
}

} // namespace Platform
