/*
 * Implements the suspension points of routines. Each co_await of a wait records in the shared
 * RoutineState which frame is suspended and what it waits for, and the scheduler resumes that leaf
 * later. Nested routines hand control directly to each other, the child on start and the parent
 * when the child ends, without going through the scheduler.
 */
#include "platform/scene/Routine.h"

#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Time.h"

namespace Platform {

Routine& Routine::operator=(Routine&& _other) noexcept {
    if (this != &_other) {
        // The frame held so far has no other owner, so it must be destroyed before its handle is
        // overwritten.
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(_other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    // Destroying the outermost frame destroys the frames it waits on with it.
    if (m_handle) m_handle.destroy();
}

void Routine::WaitAwaiter::await_suspend(Handle _handle) {
    RoutineState* state = _handle.promise().state;
    state->leaf = _handle;
    state->wait = std::move(wait);
    // Lets the scheduler refuse a resume in the same frame, even for a wait of 0 seconds.
    state->waitFrame = Time::frameCount();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle _parent) {
    promise_type& inner = child.m_handle.promise();
    // The child shares the parent's state and becomes the leaf, so its own waits are what the
    // scheduler sees. Returning its handle starts it at once without deepening the call stack.
    inner.continuation = _parent;
    inner.state = _parent.promise().state;
    inner.state->leaf = child.m_handle;
    return child.m_handle;
}

void Routine::NestedAwaiter::await_resume() {
    // An empty child skips suspension and arrives here without a handle. Otherwise the child's
    // exception is rethrown inside the parent, which may catch it.
    if (child.m_handle && child.m_handle.promise().exception)
        std::rethrow_exception(child.m_handle.promise().exception);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle _handle) noexcept {
    std::coroutine_handle<> continuation = _handle.promise().continuation;
    // The outermost routine has no continuation; the no-op handle then returns control to whoever
    // called resume.
    return continuation ? continuation : std::noop_coroutine();
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return {{RoutineWait::Kind::Frame, 0.0, nullptr}};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds _wait) {
    // The end is fixed when the wait begins: 0.5 seconds awaited at time 10 end at 10.5.
    return {{RoutineWait::Kind::Seconds, static_cast<double>(Time::time()) + _wait.seconds, nullptr}};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitRealtime _wait) {
    return {{RoutineWait::Kind::Realtime, static_cast<double>(Time::realtimeSinceStartup()) + _wait.seconds, nullptr}};
}

Routine::WaitAwaiter Routine::promise_type::WaitFor(std::shared_ptr<AsyncOperation> _operation) {
    return {{RoutineWait::Kind::Operation, 0.0, std::move(_operation)}};
}

} // namespace Platform
