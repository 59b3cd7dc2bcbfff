#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

class JobSystem;

// Names a scheduled job; an empty handle is a job that has already finished.
class JobHandle {
public:
    JobHandle() = default;
    bool IsEmpty() const { return !m_state; }

private:
    friend class JobSystem;
    struct State;
    explicit JobHandle(std::shared_ptr<State> _state) : m_state(std::move(_state)) {}
    std::shared_ptr<State> m_state;
};

// A fixed pool of worker threads running single jobs and parallel-fors, each
// with at most one dependency. Waiting threads run queued work themselves, so a
// wait never deadlocks on work that nobody else would pick up. With zero
// workers every job runs on the thread that waits; in serial mode every job
// runs on the scheduling thread at once, in order, for bit-identical results.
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
    // Blocks until the job finished, running its queued work meanwhile (and,
    // while it still waits for what it depends on, any queued work), so a wait
    // for a short job never ends up doing another job's long stage.
    void Wait(const JobHandle& _job);

private:
    struct Item {
        std::shared_ptr<JobHandle::State> owner;
        std::function<void()> work;
    };

    JobHandle Add(std::shared_ptr<JobHandle::State> _state, const JobHandle& _after);
    void Start(const std::shared_ptr<JobHandle::State>& _state);
    void Finish(const std::shared_ptr<JobHandle::State>& _state);
    void Push(Item _item);
    bool RunOne(std::unique_lock<std::mutex>& _lock, const JobHandle::State* _owner);
    void WorkerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Item> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    bool m_serial = false;
};

} // namespace Platform
