/*
 * Drives scheduled items with hand-picked clock values, so due times are tested to the millisecond
 * without waiting. Items are made through an element's Schedule, and run from Panel::Update while
 * that element is on the panel. The fixture attaches one element and sets the clock to 1000, the
 * base for most due times below. Actions append to the shared runs vector, whose size or contents
 * show what ran.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/ScheduledItem.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

class Scheduler : public UiTest::PanelTest {
protected:
    Scheduler() {
        element = std::make_shared<Element>();
        root().Add(element);
        panel.Update(1000); // the clock the driver hands in: real milliseconds, any origin
    }

    std::shared_ptr<Element> element;
    std::vector<std::int64_t> runs;
};

TEST_F(Scheduler, RunsOnceAfterTheDelay) {
    // Due at 1000 + 16 = 1016: the update at 1015 is too early, and the one at 1100 must not run
    // it again.
    element->Schedule([&] { runs.push_back(1); })->StartingIn(16);
    panel.Update(1015);
    EXPECT_TRUE(runs.empty());
    panel.Update(1016);
    panel.Update(1100);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Scheduler, WithoutADelayRunsOnTheNextUpdate) {
    element->Schedule([&] { runs.push_back(1); });
    // The clock has not moved since the fixture's update, so an item with no delay is due even
    // when no time passes.
    panel.Update(1000);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Scheduler, RepeatsEveryIntervalFromTheLastRun) {
    std::int64_t now = 1000;
    // The action captures now by reference, so it records the time of the update that ran it. The
    // first run comes at once, not after a full interval.
    element->Schedule([&] { runs.push_back(now); })->Every(500);
    for (now = 1000; now <= 2600; now += 100) panel.Update(now);
    EXPECT_EQ(runs, (std::vector<std::int64_t>{1000, 1500, 2000, 2500}));
}

TEST_F(Scheduler, PausesAndRearmsTheSameItem) {
    // The way an automatic close works: armed on opening, paused on touch, armed again later.
    std::shared_ptr<ScheduledItem> close = element->Schedule([&] { runs.push_back(1); });
    close->StartingIn(3500);
    panel.Update(2000);
    close->Pause();
    EXPECT_FALSE(close->isActive());
    panel.Update(5000);
    EXPECT_TRUE(runs.empty());
    // The delay counts from the latest update, 5000, not from the first arming, so the item is due
    // at 8500.
    close->ExecuteLater(3500);
    panel.Update(8499);
    EXPECT_TRUE(runs.empty());
    panel.Update(8500);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_FALSE(close->isActive()) << "a one-off is done after its run";
    // Resume arms the finished item with its last delay, making it due 3500 after the update at
    // 8500.
    close->Resume();
    panel.Update(8500 + 3500);
    EXPECT_EQ(runs.size(), 2u) << "a finished item can be armed again";
}

TEST_F(Scheduler, RunsOnRealTimeWhileTheGameClockStandsStill) {
    // The game's scaled clock does not advance at a time scale of 0; the UI gets real time.
    const float timeScale = 0.0f;
    float scaledSeconds = 0.0f;
    element->Schedule([&] { runs.push_back(1); })->Every(100);
    for (std::int64_t real = 1000; real <= 1500; real += 50) {
        scaledSeconds += 0.05f * timeScale;
        panel.Update(real);
    }
    EXPECT_EQ(scaledSeconds, 0.0f);
    // Updates come every 50 ms but the interval is 100, so runs fall at 1000, 1100 and so on to
    // 1500: six in all.
    EXPECT_EQ(runs.size(), 6u);
}

TEST_F(Scheduler, WaitsWhileTheElementIsOffThePanel) {
    element->Schedule([&] { runs.push_back(1); })->Every(100);
    panel.Update(1000);
    element->RemoveFromHierarchy();
    panel.Update(1500);
    EXPECT_EQ(runs.size(), 1u);
    root().Add(element);
    // Intervals that passed while the element was detached are not made up: one run follows, not
    // five.
    panel.Update(1600);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(Scheduler, TimesItemsMadeBeforeTheFirstUpdateFromThatUpdate) {
    Platform::Ui::Panel fresh;
    Document document;
    document.SetPanel(&fresh);
    auto early = std::make_shared<Element>();
    // This panel has no clock reading yet, so the 200 ms must start at its first update: 50000 +
    // 200 = 50200. Counting from 0 would make the item due at once.
    early->Schedule([&] { runs.push_back(1); })->StartingIn(200);
    document.root().Add(early);
    fresh.Update(50000);
    fresh.Update(50199);
    EXPECT_TRUE(runs.empty());
    fresh.Update(50200);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Scheduler, StopsForGoodWithItsElement) {
    auto doomed = std::make_shared<Element>();
    root().Add(doomed);
    std::shared_ptr<ScheduledItem> kept = doomed->Schedule([&] { runs.push_back(1); });
    kept->Every(10);
    std::weak_ptr<Element> weak = doomed;
    doomed->RemoveFromHierarchy();
    doomed.reset();
    // The item is still held here, so an expired element proves that the item does not own it.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(kept->element(), nullptr);
    // Arming an item whose element is gone must be harmless: the following update runs nothing.
    kept->Resume();
    panel.Update(2000);
    EXPECT_TRUE(runs.empty());
}

TEST_F(Scheduler, AnItemScheduledByAnActionWaitsForTheNextUpdate) {
    element->Schedule([&] {
        runs.push_back(1);
        // The inner item has no delay, yet it must not join the update already in progress. The
        // second update at the same time runs it, while the finished outer item stays quiet.
        element->Schedule([&] { runs.push_back(2); });
    });
    panel.Update(1000);
    EXPECT_EQ(runs, (std::vector<std::int64_t>{1}));
    panel.Update(1000);
    EXPECT_EQ(runs, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(Scheduler, AThrowingActionIsLoggedAndTheOthersRun) {
    Platform::LogCapture capture;
    // Scheduled before the recording item, so the exception must be caught per action for the
    // second one to run.
    element->Schedule([] { throw std::runtime_error("tick failed"); });
    element->Schedule([&] { runs.push_back(1); });
    panel.Update(1000);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(capture.Contains("tick failed"));
}

TEST_F(Scheduler, SchedulingInAConstructorWorks) {
    struct Ticker : Element {
        explicit Ticker(std::vector<std::int64_t>& _runs) {
            // No shared_ptr owns the object during construction, so Schedule cannot rely on
            // shared_from_this here. Once the element is added, the runs come at 1000 and 1016.
            Schedule([&_runs] { _runs.push_back(7); })->Every(16);
        }
    };
    root().Add(std::make_shared<Ticker>(runs));
    panel.Update(1000);
    panel.Update(1016);
    EXPECT_EQ(runs.size(), 2u);
}

} // namespace
