/*
 * Pins down what an event promises while its list of listeners changes. Each test has its
 * listeners append to a list of calls, then compares that list with the exact order expected. The
 * harder cases change the event from inside a raise: listeners remove themselves or others, add
 * new ones, raise again, throw, or destroy the event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Log.h"

using Platform::Event;
using Platform::LogCapture;

TEST(Event, ListenersRunInTheOrderAddedAndLeaveByToken) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    auto a = event.Add([&](int _n, const std::string& _s) { calls.push_back("a" + std::to_string(_n) + _s); });
    auto b = event.Add([&](int _n, const std::string&) { calls.push_back("b" + std::to_string(_n)); });
    event.Add([&](int, const std::string&) { calls.push_back("c"); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(event.count(), 3);

    event.Raise(1, "x");
    EXPECT_TRUE(event.Remove(b));
    EXPECT_FALSE(event.Remove(b));
    // Add does not hand out 0 as a token, so 0 can stand for "not added" and removing it does
    // nothing.
    EXPECT_FALSE(event.Remove(0));
    event.Raise(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1", "c", "a2y", "c"}));
    event.Clear();
    EXPECT_TRUE(event.empty());
    event.Raise(3, "z");
    EXPECT_EQ(calls.size(), 5u);
}

TEST(Event, ChangesDuringARaiseTakeEffectSafely) {
    Event<> event;
    std::vector<std::string> calls;
    // Declared before the listeners, which capture them by reference and read them only during the
    // raise, when both have been assigned.
    Event<>::Token second = 0;
    Event<>::Token self = 0;
    self = event.Add([&] {
        calls.push_back("first");
        event.Remove(self); // itself, while running
        event.Remove(second);
        event.Add([&] { calls.push_back("added"); });
    });
    second = event.Add([&] { calls.push_back("second"); });
    event.Add([&] { calls.push_back("third"); });

    event.Raise();
    // The removed one is skipped, the added one waits for the next raise.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    event.Raise();
    // The listener added during the first raise is placed behind those already there.
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
    EXPECT_EQ(event.count(), 2);
}

TEST(Event, NestedRaisesAndAThrowingListener) {
    LogCapture capture;
    Event<int> event;
    std::vector<int> calls;
    event.Add([&](int _depth) {
        calls.push_back(_depth);
        if (_depth == 0) event.Raise(1);
    });
    event.Add([&](int) { throw std::runtime_error("listener broke"); });
    event.Add([&](int _depth) { calls.push_back(10 + _depth); });

    event.Raise(0);
    // The outer raise records 0 and starts the nested one, which runs through all the listeners
    // and records 1 and 11. Only then does the outer raise go on to record 10. The throwing
    // listener runs once in each, hence two errors.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 11, 10}));
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 2);
    EXPECT_TRUE(capture.Contains("[Event] a listener threw: listener broke"));
}

TEST(Event, AListenerMayDestroyTheEventBeingRaised) {
    auto event = std::make_unique<Event<int>>();
    std::vector<std::string> calls;
    event->Add([&](int _depth) {
        calls.push_back("first" + std::to_string(_depth));
        // Raising only at depth 0 ends the recursion after one nested raise.
        if (_depth == 0) event->Raise(1); // the nested raise destroys it
    });
    event->Add([&](int _depth) {
        calls.push_back("second" + std::to_string(_depth));
        // Comes last, because it destroys the event, and with it the listeners it holds, while two
        // raises are still under way.
        event.reset();
    });
    event->Add([&](int _depth) { calls.push_back("third" + std::to_string(_depth)); });
    event->Raise(0);
    EXPECT_EQ(event, nullptr);
    // Neither the nested raise nor the outer one touched the event after that.
    EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1", "second1"}));
}
