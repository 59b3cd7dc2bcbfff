#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/JobSystem.h"

using Platform::JobHandle;
using Platform::JobSystem;

class JobSystemWorkers : public ::testing::TestWithParam<int> {};

TEST_P(JobSystemWorkers, ChainsRunInOrderAndParallelForsCoverEveryIndexOnce) {
    JobSystem jobs(GetParam());
    std::vector<int> order;
    std::mutex guard;
    auto note = [&](int _v) {
        std::lock_guard<std::mutex> lock(guard);
        order.push_back(_v);
    };
    std::vector<std::atomic<int>> hits(100);
    JobHandle last;
    for (int i = 0; i < 20; ++i) last = jobs.Schedule([&, i] { note(i); }, last);
    last = jobs.ScheduleParallelFor(100, [&](int32_t _i) { hits[size_t(_i)]++; }, last);
    last = jobs.Schedule([&] { note(99); }, last);
    jobs.Wait(last);
    EXPECT_TRUE(jobs.IsFinished(last));
    ASSERT_EQ(order.size(), 21u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(order.back(), 99);
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobSystemWorkers, ::testing::Values(0, 1, 4));

TEST(JobSystem, DeferredCountIsReadWhenTheJobStarts) {
    JobSystem jobs(3);
    int32_t count = 0;
    std::atomic<int> ran{0};
    JobHandle fill = jobs.Schedule([&] { count = 7; });
    JobHandle each = jobs.ScheduleParallelForDeferred(&count, [&](int32_t) { ran++; }, fill);
    jobs.Wait(each);
    EXPECT_EQ(ran.load(), 7);

    // A count of zero finishes at once and still releases what depends on it.
    count = 0;
    std::atomic<bool> after{false};
    JobHandle none = jobs.ScheduleParallelForDeferred(&count, [&](int32_t) { ran++; });
    JobHandle tail = jobs.Schedule([&] { after = true; }, none);
    jobs.Wait(tail);
    EXPECT_TRUE(after.load());
    EXPECT_EQ(ran.load(), 7);
}

TEST(JobSystem, AWaitRunsOtherWorkWhileAChainIsStillInFlight) {
    JobSystem jobs(1);
    std::atomic<bool> release{false};
    std::atomic<bool> inChain{false};
    std::atomic<bool> chainDone{false};
    // The only worker is held in the chain's first job until released; the
    // next chain job is queued behind the blend's items.
    JobHandle chain = jobs.Schedule([&] {
        inChain = true;
        while (!release.load()) std::this_thread::yield();
    });
    while (!inChain.load()) std::this_thread::yield();
    std::atomic<bool> stageRun{false};
    JobHandle stage = jobs.Schedule([&] { stageRun = true; });   // unrelated queued work
    chain = jobs.Schedule([&] { chainDone = true; }, chain);
    std::atomic<int> blended{0};
    JobHandle blend = jobs.ScheduleParallelFor(8, [&](int32_t) { blended++; });
    jobs.Wait(blend); // runs the blend itself: the worker is busy
    EXPECT_EQ(blended.load(), 8);
    EXPECT_FALSE(jobs.IsFinished(chain));
    EXPECT_FALSE(stageRun.load()); // the wait ran only the blend's own items
    release = true;
    jobs.Wait(chain);
    jobs.Wait(stage);
    EXPECT_TRUE(chainDone.load());
    EXPECT_TRUE(stageRun.load());
}

TEST(JobSystem, SerialModeRunsOnTheCallerInOrder) {
    JobSystem jobs(4);
    jobs.SetSerial(true);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> seen;
    bool allOnCaller = true;
    JobHandle last;
    for (int i = 0; i < 5; ++i) {
        last = jobs.Schedule(
            [&, i] {
                seen.push_back(i);
                allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
            },
            last);
    }
    last = jobs.ScheduleParallelFor(4, [&](int32_t _i) { seen.push_back(10 + _i); }, last);
    EXPECT_TRUE(jobs.IsFinished(last)); // done before Schedule returned
    EXPECT_TRUE(allOnCaller);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 10, 11, 12, 13}));
}

TEST(JobSystem, EmptyHandleIsFinished) {
    JobSystem jobs(0);
    JobHandle none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(jobs.IsFinished(none));
    jobs.Wait(none);
    JobHandle pending = jobs.Schedule([] {});
    EXPECT_FALSE(jobs.IsFinished(pending)); // no worker: runs only when waited for
    jobs.Wait(pending);
    EXPECT_TRUE(jobs.IsFinished(pending));
}

TEST(JobSystem, LongChainsOfEmptyJobsAndWideFanOutsFinish) {
    JobSystem jobs(2);
    int32_t zero = 0;
    // Empty parallel-fors finish as they start; a long run of them must not
    // nest one finish inside another.
    JobHandle last = jobs.Schedule([] {});
    for (int i = 0; i < 100000; ++i) last = jobs.ScheduleParallelForDeferred(&zero, [](int32_t) {}, last);
    std::atomic<int> tail{0};
    last = jobs.Schedule([&] { tail++; }, last);
    jobs.Wait(last);
    EXPECT_EQ(tail.load(), 1);

    // Many jobs behind one: every one runs once its dependency finished.
    std::atomic<bool> gate{false};
    JobHandle root = jobs.Schedule([&] {
        while (!gate.load()) std::this_thread::yield();
    });
    std::atomic<int> ran{0};
    std::vector<JobHandle> fan;
    for (int i = 0; i < 3000; ++i) fan.push_back(jobs.Schedule([&] { ran++; }, root));
    gate = true;
    for (const JobHandle& job : fan) jobs.Wait(job);
    EXPECT_EQ(ran.load(), 3000);
}

TEST(JobSystem, MoreReadyJobsThanTheTicketRingHoldsAllRun) {
    JobSystem jobs(0); // nothing drains the ring until the waits
    std::atomic<int> ran{0};
    std::vector<JobHandle> all;
    for (int i = 0; i < 5000; ++i) all.push_back(jobs.ScheduleParallelFor(3, [&](int32_t) { ran++; }));
    jobs.Wait(all.back());
    for (const JobHandle& job : all) jobs.Wait(job);
    EXPECT_EQ(ran.load(), 15000);
}

TEST(JobSystem, ParkedWorkersWakeForNewWork) {
    JobSystem jobs(3);
    for (int round = 0; round < 5; ++round) {
        // Long enough for every worker to stop spinning and sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::atomic<int> ran{0};
        JobHandle job = jobs.ScheduleParallelFor(6, [&](int32_t) { ran++; });
        // Nobody waits: the workers alone must pick it up (a generous bound
        // that only a missed wake-up can exceed).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!jobs.IsFinished(job) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_TRUE(jobs.IsFinished(job)) << "round " << round;
        EXPECT_EQ(ran.load(), 6);
    }
}

TEST(JobSystem, HandlesKeepTheJobAliveAndReleaseItsCaptures) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    JobSystem jobs(2);
    JobHandle job = jobs.Schedule([keep = std::move(held)] { EXPECT_EQ(*keep, 7); });
    JobHandle copy = job;
    jobs.Wait(copy);
    EXPECT_TRUE(jobs.IsFinished(job));
    EXPECT_TRUE(watch.expired()); // a finished job drops what its work captured
    job = JobHandle();
    EXPECT_TRUE(jobs.IsFinished(copy));
}

// Small parallel-fors claim items from a bit mask, larger ones from a counter;
// either way every index runs once, also when the waiter and the workers race.
TEST(JobSystem, EveryIndexRunsOnceOnBothSidesOfTheClaimMask) {
    JobSystem jobs(5);
    for (int32_t count : {1, 2, 6, 63, 64, 65, 200}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
            jobs.Wait(jobs.ScheduleParallelFor(count, [&](int32_t _i) { hits[size_t(_i)]++; }));
            for (int32_t i = 0; i < count; ++i) ASSERT_EQ(hits[size_t(i)].load(), 1) << count << " item " << i;
        }
    }
}
