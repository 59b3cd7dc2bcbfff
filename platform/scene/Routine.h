#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/scene/AsyncOperation.h"

namespace Platform {

struct RoutineState;

// What a routine can wait for with co_await. Every wait lasts at least until
// the next frame's routine step.
struct NextFrame {};
// Seconds of scaled time: stops while the time scale is 0.
struct WaitSeconds {
    float seconds;
};
// Seconds of real time, whatever the time scale.
struct WaitRealtime {
    float seconds;
};

// Names a routine started on a component, for stopping it.
class RoutineHandle {
public:
    explicit operator bool() const { return m_id != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineScheduler;
    std::uint64_t m_id = 0;
};

// A resumable routine: a C++20 coroutine that a component starts with
// StartRoutine. It runs at once up to its first wait, then is stepped once per
// frame, after the per-frame callbacks, until it ends, is stopped, or its
// component is destroyed or its object deactivated. It can wait for a frame,
// scaled or real seconds, an AsyncOperation (a shared_ptr to one, or a handle
// whose operation() gives one) or another routine (co_await Other()), which
// then runs at once and is waited for; what the inner routine throws reaches
// the outer one.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& _other) noexcept : m_handle(std::exchange(_other.m_handle, {})) {}
    Routine& operator=(Routine&& _other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    friend class RoutineScheduler;
    struct WaitAwaiter;
    struct NestedAwaiter;
    struct FinalAwaiter;

    explicit Routine(Handle _handle) : m_handle(_handle) {}

    Handle m_handle;
};

// What a routine is waiting for.
struct RoutineWait {
    enum class Kind { Frame, Seconds, Realtime, Operation };
    Kind kind = Kind::Frame;
    double until = 0.0;
    std::shared_ptr<AsyncOperation> operation;
};

struct Routine::WaitAwaiter {
    RoutineWait wait;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle _handle);
    void await_resume() const noexcept {}
};

struct Routine::NestedAwaiter {
    Routine child;

    bool await_ready() const noexcept { return !child.m_handle; }
    std::coroutine_handle<> await_suspend(Handle _parent);
    void await_resume();
};

struct Routine::FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle _handle) noexcept;
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    RoutineState* state = nullptr;        // of the started routine this one runs in
    std::coroutine_handle<> continuation; // the routine waiting for this one
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitSeconds _wait);
    WaitAwaiter await_transform(WaitRealtime _wait);
    template <class T>
    requires std::derived_from<T, AsyncOperation> WaitAwaiter await_transform(std::shared_ptr<T> _operation) {
        return WaitFor(std::move(_operation));
    }
    // A handle onto an operation (an asset load handle, say).
    template <class T>
    requires requires(const T& _t) {
        { _t.operation() } -> std::convertible_to<std::shared_ptr<AsyncOperation>>;
    }
    WaitAwaiter await_transform(const T& _handle) { return WaitFor(_handle.operation()); }
    NestedAwaiter await_transform(Routine&& _child) { return {std::move(_child)}; }

private:
    static WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> _operation);
};

} // namespace Platform
