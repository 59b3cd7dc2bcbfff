#include "platform/base/JobSystem.h"

#include <algorithm>
#include <bit>
#include <chrono>

namespace Platform {

namespace {

enum Phase : int32_t { Pending, Started, Finished };

// How long an idle thread spins before it sleeps: longer than the gaps
// between the parallel-fors of one physics step, far shorter than a frame.
constexpr std::chrono::microseconds SpinTime{250};

constexpr uint32_t RingCapacity = 1024;

// The thread's place in its pool: 0 for a thread that waits, k + 1 for worker
// k. A parallel-for of up to 64 items offers each thread the item at its place
// first, so a thread tends to get the same body's data in every pass and
// finds it still in its cache.
thread_local int32_t t_place = 0;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

} // namespace

struct JobHandle::State {
    std::atomic<int32_t> refs{1};
    std::function<void()> single;
    std::function<void(int32_t)> each;
    bool parallel = false;
    int32_t count = 0; // items, once started
    const int32_t* deferredCount = nullptr;
    std::atomic<int32_t> phase{Pending};
    std::atomic<int32_t> next{0};      // the next unclaimed item, past 64 items
    std::atomic<uint64_t> taken{0};    // claimed items, up to 64
    std::atomic<int32_t> remaining{0}; // items not yet finished
    // Jobs waiting for this one, pushed lock-free; `Closed` once it finished.
    std::atomic<State*> dependents{nullptr};
    State* sibling = nullptr;    // the link in that list
    State* finishNext = nullptr; // the link in a list of jobs to finish

    void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

// Marks the dependents list of a finished job.
JobHandle::State* const JobSystem::Closed = reinterpret_cast<JobHandle::State*>(uintptr_t(1));

JobHandle::JobHandle(const JobHandle& _other) : m_state(_other.m_state) {
    if (m_state) m_state->Retain();
}

JobHandle::JobHandle(JobHandle&& _other) noexcept : m_state(_other.m_state) { _other.m_state = nullptr; }

JobHandle& JobHandle::operator=(JobHandle _other) noexcept {
    std::swap(m_state, _other.m_state);
    return *this;
}

JobHandle::~JobHandle() {
    if (m_state) m_state->Release();
}

JobSystem::TicketRing::TicketRing(uint32_t _capacity) : m_cells(_capacity), m_mask(_capacity - 1) {
    for (uint32_t i = 0; i < _capacity; ++i) m_cells[i].sequence.store(i, std::memory_order_relaxed);
}

bool JobSystem::TicketRing::Push(State* _job) {
    uint64_t position = m_tail.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = m_cells[position & m_mask];
        const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
        const int64_t lag = int64_t(sequence) - int64_t(position);
        if (lag == 0) {
            if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                cell.job = _job;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (lag < 0) {
            return false; // full
        } else {
            position = m_tail.load(std::memory_order_relaxed);
        }
    }
}

JobHandle::State* JobSystem::TicketRing::Pop() {
    uint64_t position = m_head.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = m_cells[position & m_mask];
        const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
        const int64_t lag = int64_t(sequence) - int64_t(position + 1);
        if (lag == 0) {
            if (m_head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                State* job = cell.job;
                cell.sequence.store(position + m_mask + 1, std::memory_order_release);
                return job;
            }
        } else if (lag < 0) {
            return nullptr; // empty
        } else {
            position = m_head.load(std::memory_order_relaxed);
        }
    }
}

bool JobSystem::TicketRing::MaybeNonEmpty() const {
    return m_head.load(std::memory_order_seq_cst) != m_tail.load(std::memory_order_seq_cst);
}

JobSystem::JobSystem(int _workers) : m_ring(RingCapacity) {
    for (int i = 0; i < _workers; ++i) {
        m_threads.emplace_back([this, i] {
            t_place = i + 1;
            WorkerLoop();
        });
    }
}

JobSystem::~JobSystem() {
    m_stopping.store(true);
    Signal();
    for (std::thread& t : m_threads) t.join();
    while (State* ticket = PopTicket()) ticket->Release();
}

JobSystem& JobSystem::Shared() {
    static JobSystem s_shared(int(std::max(1u, std::thread::hardware_concurrency()) - 1));
    return s_shared;
}

JobHandle JobSystem::Schedule(std::function<void()> _work, JobHandle _after) {
    auto* state = new State;
    state->single = std::move(_work);
    return Add(state, _after);
}

JobHandle JobSystem::ScheduleParallelFor(int32_t _count, std::function<void(int32_t)> _work, JobHandle _after) {
    auto* state = new State;
    state->parallel = true;
    state->count = _count;
    state->each = std::move(_work);
    return Add(state, _after);
}

JobHandle JobSystem::ScheduleParallelForDeferred(const int32_t* _count, std::function<void(int32_t)> _work,
                                                 JobHandle _after) {
    auto* state = new State;
    state->parallel = true;
    state->deferredCount = _count;
    state->each = std::move(_work);
    return Add(state, _after);
}

JobHandle JobSystem::Add(State* _state, const JobHandle& _after) {
    JobHandle handle(_state);
    State* after = _after.m_state;
    if (!m_serial && after) {
        // Everything before has already run in serial mode.
        State* head = after->dependents.load(std::memory_order_acquire);
        _state->Retain(); // held by the list
        while (head != Closed) {
            _state->sibling = head;
            if (after->dependents.compare_exchange_weak(head, _state, std::memory_order_acq_rel)) return handle;
        }
        _state->Release();
    }
    if (!Start(_state, true)) Finish(_state, false);
    return handle;
}

// Turns a ready job into claimable items; false when it has nothing (left) to
// run and only needs finishing. A single job that the calling thread takes on
// itself (`_queue` false) gets no ticket.
bool JobSystem::Start(State* _state, bool _queue) {
    const int32_t count =
        _state->parallel ? (_state->deferredCount ? *_state->deferredCount : _state->count) : 1;
    if (count <= 0) return false;
    _state->count = count;
    if (m_serial) {
        for (int32_t i = 0; i < count; ++i) {
            if (_state->parallel) {
                _state->each(i);
            } else {
                _state->single();
            }
        }
        return false;
    }
    _state->remaining.store(count, std::memory_order_relaxed);
    _state->next.store(0, std::memory_order_relaxed);
    _state->taken.store(0, std::memory_order_relaxed);
    _state->phase.store(Started, std::memory_order_release);
    // One ticket even without workers, so a thread waiting on a later job can
    // find this one.
    if (_queue || _state->parallel) PushTickets(_state, std::min(count, std::max(1, workerCount())));
    return true;
}

// Finishes the job and starts what waited for it; a dependent with nothing
// to run is finished in the same loop rather than by recursion. With
// `_follow`, the first dependent started is handed back (held) for the calling
// thread to run next, which saves a chain the trip through the ring.
JobHandle::State* JobSystem::Finish(State* _state, bool _follow) {
    State* follow = nullptr;
    _state->Retain(); // the list below releases what it holds
    _state->finishNext = nullptr;
    State* todo = _state;
    while (todo) {
        State* job = todo;
        todo = job->finishNext;
        // The work itself is done; drop what it captured.
        job->single = nullptr;
        job->each = nullptr;
        State* waiting = job->dependents.exchange(Closed, std::memory_order_acq_rel);
        job->phase.store(Finished, std::memory_order_release);
        // The list is newest first; start them in the order they were added.
        State* ordered = nullptr;
        while (waiting) {
            State* nextWaiting = waiting->sibling;
            waiting->sibling = ordered;
            ordered = waiting;
            waiting = nextWaiting;
        }
        while (ordered) {
            State* dependent = ordered;
            ordered = dependent->sibling;
            dependent->sibling = nullptr;
            const bool take = _follow && !follow;
            if (!Start(dependent, !take)) {
                dependent->finishNext = todo; // keeps the list's hold
                todo = dependent;
            } else if (take) {
                follow = dependent; // keeps the list's hold
            } else {
                dependent->Release();
            }
        }
        job->Release();
    }
    Signal();
    return follow;
}

void JobSystem::PushTickets(State* _state, int32_t _tickets) {
    for (int32_t i = 0; i < _tickets; ++i) {
        _state->Retain();
        if (m_ring.Push(_state)) continue;
        std::lock_guard<std::mutex> lock(m_overflowGuard);
        m_overflow.push_back(_state);
        m_overflowCount.fetch_add(1);
    }
    Signal();
}

JobHandle::State* JobSystem::PopTicket() {
    if (State* ticket = m_ring.Pop()) return ticket;
    if (m_overflowCount.load() == 0) return nullptr;
    std::lock_guard<std::mutex> lock(m_overflowGuard);
    if (m_overflow.empty()) return nullptr;
    State* ticket = m_overflow.back();
    m_overflow.pop_back();
    m_overflowCount.fetch_sub(1);
    return ticket;
}

bool JobSystem::MaybeHasTickets() const { return m_ring.MaybeNonEmpty() || m_overflowCount.load() > 0; }

namespace {

// The claim mask of a parallel-for of up to 64 items with every item taken.
uint64_t AllItems(int32_t _count) { return _count == 64 ? ~uint64_t{0} : (uint64_t{1} << _count) - 1; }

} // namespace

int32_t JobSystem::Claim(State* _state) {
    const int32_t count = _state->count;
    if (count > 64) {
        // A claim past the end is not taken, so spinning waiters never push
        // the counter towards overflow.
        if (_state->next.load(std::memory_order_relaxed) >= count) return -1;
        const int32_t i = _state->next.fetch_add(1, std::memory_order_acq_rel);
        return i < count ? i : -1;
    }
    const uint64_t all = AllItems(count);
    const int32_t mine = t_place % count;
    uint64_t taken = _state->taken.load(std::memory_order_relaxed);
    while (taken != all) {
        const int32_t item = (taken >> mine) & 1u ? std::countr_zero(~taken) : mine;
        const uint64_t bit = uint64_t{1} << item;
        taken = _state->taken.fetch_or(bit, std::memory_order_acq_rel);
        if (!(taken & bit)) return item;
        taken |= bit;
    }
    return -1;
}

bool JobSystem::HasUnclaimed(const State* _state) {
    const int32_t count = _state->count;
    if (count > 64) return _state->next.load(std::memory_order_relaxed) < count;
    const uint64_t all = AllItems(count);
    return _state->taken.load(std::memory_order_relaxed) != all;
}

bool JobSystem::RunItems(State* _state, bool _follow) {
    bool ran = false;
    State* job = _state;
    while (job) {
        State* next = nullptr;
        for (int32_t i; (i = Claim(job)) >= 0;) {
            ran = true;
            if (job->parallel) {
                job->each(i);
            } else {
                job->single();
            }
            if (job->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                next = Finish(job, _follow);
                break;
            }
        }
        if (job != _state) job->Release();
        job = next;
    }
    return ran;
}

void JobSystem::Signal() {
    m_epoch.fetch_add(1);
    if (m_sleepers.load() > 0) m_epoch.notify_all();
}

// Every change that can make `_ready` true is followed by `Signal`, and the
// epoch is read before the last test, so a sleeper never misses one.
template <typename Ready> void JobSystem::Idle(Ready&& _ready) {
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    for (uint32_t spin = 1;; ++spin) {
        if (_ready()) return;
        Pause();
        if ((spin & 63u) == 0 && std::chrono::steady_clock::now() > until) break;
    }
    const uint32_t epoch = m_epoch.load();
    m_sleepers.fetch_add(1);
    if (!_ready()) m_epoch.wait(epoch);
    m_sleepers.fetch_sub(1);
}

bool JobSystem::IsFinished(const JobHandle& _job) const {
    return !_job.m_state || _job.m_state->phase.load(std::memory_order_acquire) == Finished;
}

void JobSystem::Wait(const JobHandle& _job) {
    State* job = _job.m_state;
    if (!job) return;
    for (;;) {
        const int32_t phase = job->phase.load(std::memory_order_acquire);
        if (phase == Finished) return;
        if (phase == Started) {
            if (RunItems(job, false)) continue; // its dependents are not this wait's
        } else if (State* ticket = PopTicket()) {
            // One queued job at a time, then look again: a wait follows no chain.
            RunItems(ticket, false);
            ticket->Release();
            continue;
        }
        Idle([&] {
            const int32_t now = job->phase.load(std::memory_order_acquire);
            if (now == Finished) return true;
            if (now == Started) return HasUnclaimed(job);
            return MaybeHasTickets();
        });
    }
}

void JobSystem::WorkerLoop() {
    while (!m_stopping.load(std::memory_order_relaxed)) {
        if (State* ticket = PopTicket()) {
            RunItems(ticket, true);
            ticket->Release();
            continue;
        }
        Idle([this] { return m_stopping.load(std::memory_order_relaxed) || MaybeHasTickets(); });
    }
}

} // namespace Platform
