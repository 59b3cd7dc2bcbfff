#include "platform/base/JobSystem.h"

#include <algorithm>

namespace Platform {

struct JobHandle::State {
    std::function<void()> single;
    std::function<void(int32_t)> each;
    int32_t count = 0;
    const int32_t* deferredCount = nullptr;
    bool parallel = false;
    std::atomic<int32_t> remaining{0}; // index items still running
    bool started = false;              // guarded by the pool's mutex
    bool finished = false;             // guarded by the pool's mutex
    std::vector<std::shared_ptr<State>> dependents;
};

JobSystem::JobSystem(int _workers) {
    for (int i = 0; i < _workers; ++i) m_threads.emplace_back([this] { WorkerLoop(); });
}

JobSystem::~JobSystem() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads) t.join();
}

JobSystem& JobSystem::Shared() {
    static JobSystem s_shared(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return s_shared;
}

JobHandle JobSystem::Schedule(std::function<void()> _work, JobHandle _after) {
    auto state = std::make_shared<JobHandle::State>();
    state->single = std::move(_work);
    return Add(std::move(state), _after);
}

JobHandle JobSystem::ScheduleParallelFor(int32_t _count, std::function<void(int32_t)> _work, JobHandle _after) {
    auto state = std::make_shared<JobHandle::State>();
    state->parallel = true;
    state->count = _count;
    state->each = std::move(_work);
    return Add(std::move(state), _after);
}

JobHandle JobSystem::ScheduleParallelForDeferred(const int32_t* _count, std::function<void(int32_t)> _work,
                                                 JobHandle _after) {
    auto state = std::make_shared<JobHandle::State>();
    state->parallel = true;
    state->deferredCount = _count;
    state->each = std::move(_work);
    return Add(std::move(state), _after);
}

JobHandle JobSystem::Add(std::shared_ptr<JobHandle::State> _state, const JobHandle& _after) {
    if (m_serial) {
        // Everything before has already run on this thread.
        Start(_state);
        return JobHandle(std::move(_state));
    }
    bool ready = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (_after.m_state && !_after.m_state->finished) {
            _after.m_state->dependents.push_back(_state);
            ready = false;
        }
    }
    if (ready) Start(_state);
    return JobHandle(std::move(_state));
}

// Turns a ready job into work items.
void JobSystem::Start(const std::shared_ptr<JobHandle::State>& _state) {
    if (!_state->parallel) {
        if (m_serial) {
            _state->single();
            Finish(_state);
        } else {
            Push(Item{_state, [this, _state] {
                          _state->single();
                          Finish(_state);
                      }});
        }
        return;
    }
    const int32_t count = _state->deferredCount ? *_state->deferredCount : _state->count;
    if (count <= 0) {
        Finish(_state);
        return;
    }
    if (m_serial) {
        for (int32_t i = 0; i < count; ++i) _state->each(i);
        Finish(_state);
        return;
    }
    _state->remaining.store(count);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        _state->started = true;
    }
    for (int32_t i = 0; i < count; ++i) {
        Push(Item{_state, [this, _state, i] {
                      _state->each(i);
                      if (_state->remaining.fetch_sub(1) == 1) Finish(_state);
                  }});
    }
}

void JobSystem::Finish(const std::shared_ptr<JobHandle::State>& _state) {
    std::vector<std::shared_ptr<JobHandle::State>> next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        _state->finished = true;
        next.swap(_state->dependents);
        // The work itself is done; drop what it captured.
        _state->single = nullptr;
        _state->each = nullptr;
    }
    m_done.notify_all();
    for (const auto& job : next) Start(job);
}

void JobSystem::Push(Item _item) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!_item.owner->parallel) _item.owner->started = true;
        m_queue.push_back(std::move(_item));
    }
    m_work.notify_one();
    m_done.notify_all(); // a waiting thread may take it too
}

// Runs one queued item (of `_owner` only, when given) with the lock released;
// false when there is none.
bool JobSystem::RunOne(std::unique_lock<std::mutex>& _lock, const JobHandle::State* _owner) {
    auto it = m_queue.begin();
    if (_owner) {
        while (it != m_queue.end() && it->owner.get() != _owner) ++it;
    }
    if (it == m_queue.end()) return false;
    Item item = std::move(*it);
    m_queue.erase(it);
    _lock.unlock();
    item.work();
    item.owner.reset();
    _lock.lock();
    return true;
}

bool JobSystem::IsFinished(const JobHandle& _job) const {
    if (!_job.m_state) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return _job.m_state->finished;
}

void JobSystem::Wait(const JobHandle& _job) {
    if (!_job.m_state) return;
    const JobHandle::State* job = _job.m_state.get();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!job->finished) {
        if (RunOne(lock, job->started ? job : nullptr)) continue;
        m_done.wait(lock);
    }
}

void JobSystem::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        RunOne(lock, nullptr);
    }
}

} // namespace Platform
