#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

class JobSystem;

// Names a scheduled job; an empty handle is a job that has already finished.
class JobHandle {
public:
    JobHandle() = default;
    JobHandle(const JobHandle& _other);
    JobHandle(JobHandle&& _other) noexcept;
    JobHandle& operator=(JobHandle _other) noexcept;
    ~JobHandle();

    bool IsEmpty() const { return !m_state; }

private:
    friend class JobSystem;
    struct State;
    explicit JobHandle(State* _adopted) : m_state(_adopted) {}
    State* m_state = nullptr;
};

// A fixed pool of worker threads running single jobs and parallel-fors, each
// with at most one dependency. Waiting threads run queued work themselves, so a
// wait never deadlocks on work that nobody else would pick up. With zero
// workers every job runs on the thread that waits; in serial mode every job
// runs on the scheduling thread at once, in order, for bit-identical results.
//
// Scheduling, item claims and waits take no lock: a parallel-for is one job
// whose items are claimed from an atomic counter, reached through a few
// tickets in a lock-free ring. Idle workers spin a little before they park,
// because a physics step issues many short parallel-fors back to back.
class JobSystem {
public:
    explicit JobSystem(int _workers);
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The process's pool: one worker per processor but one.
    static JobSystem& Shared();

    int workerCount() const { return int(m_threads.size()); }
    bool serial() const { return m_serial; }
    // Only while nothing is in flight.
    void SetSerial(bool _serial) { m_serial = _serial; }

    JobHandle Schedule(std::function<void()> _work, JobHandle _after = {});
    // `_work(i)` for i in 0.._count-1, each index a work item of its own.
    JobHandle ScheduleParallelFor(int32_t _count, std::function<void(int32_t)> _work, JobHandle _after = {});
    // The count is read from `*_count` only when the job starts, so it can be
    // filled by the job it depends on.
    JobHandle ScheduleParallelForDeferred(const int32_t* _count, std::function<void(int32_t)> _work,
                                          JobHandle _after = {});

    bool IsFinished(const JobHandle& _job) const;
    // Blocks until the job finished, running its own items meanwhile (and,
    // while it still waits for what it depends on, any queued work), so a wait
    // for a short job never ends up doing another job's long stage.
    void Wait(const JobHandle& _job);

private:
    using State = JobHandle::State;
    static State* const Closed;

    // A bounded multi-producer, multi-consumer ring of job tickets.
    class TicketRing {
    public:
        explicit TicketRing(uint32_t _capacity);
        bool Push(State* _job);
        State* Pop();
        // A hint for sleepers: true when a ticket may be there.
        bool MaybeNonEmpty() const;

    private:
        struct Cell {
            std::atomic<uint64_t> sequence;
            State* job;
        };
        std::vector<Cell> m_cells;
        uint64_t m_mask;
        alignas(64) std::atomic<uint64_t> m_head{0};
        alignas(64) std::atomic<uint64_t> m_tail{0};
    };

    JobHandle Add(State* _state, const JobHandle& _after);
    bool Start(State* _state, bool _queue);
    State* Finish(State* _state, bool _follow);
    void PushTickets(State* _state, int32_t _tickets);
    State* PopTicket();
    bool MaybeHasTickets() const;
    // The index of an unclaimed item, now claimed; -1 when none is left.
    static int32_t Claim(State* _state);
    static bool HasUnclaimed(const State* _state);
    // Runs unclaimed items of `_state` (and, with `_follow`, which only workers
    // ask for, the jobs its finish hands on); false when none was left to claim.
    bool RunItems(State* _state, bool _follow);
    void Signal();
    // Spins, then sleeps until `Signal` or `_ready()`.
    template <typename Ready> void Idle(Ready&& _ready);
    void WorkerLoop();

    TicketRing m_ring;
    // Tickets the ring had no room for; rare, so a lock is fine there.
    std::mutex m_overflowGuard;
    std::vector<State*> m_overflow;
    std::atomic<int32_t> m_overflowCount{0};

    alignas(64) std::atomic<uint32_t> m_epoch{0};
    std::atomic<int32_t> m_sleepers{0};
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
    bool m_serial = false;
};

} // namespace Platform
