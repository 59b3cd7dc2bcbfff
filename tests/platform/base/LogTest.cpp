/*
 * Checks that a LogCapture takes log lines for as long as it lives and then hands logging back to
 * the sink before it.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"

using Platform::Log;
using Platform::LogCapture;
using Platform::LogLevel;

TEST(Log, CaptureCollectsLinesWithLevelsAndRestoresThePreviousSink) {
    int outer = 0;
    Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view) { ++outer; });
    {
        LogCapture capture;
        Log::Info("one");
        Log::Warning("[Save] two");
        Log::Error("[Lattix] three");
        ASSERT_EQ(capture.lines().size(), 3u);
        EXPECT_EQ(capture.lines()[1].text, "[Save] two");
        EXPECT_EQ(capture.lines()[2].level, LogLevel::Error);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains("three"));
        EXPECT_FALSE(capture.Contains("four"));
        {
            // Nested captures stack: "nested" goes to the inner one alone, so the outer count ends
            // at 4, not 5.
            LogCapture inner;
            Log::Info("nested");
            EXPECT_EQ(inner.lines().size(), 1u);
        }
        Log::Info("after nested");
        EXPECT_EQ(capture.lines().size(), 4u);
    }
    EXPECT_EQ(outer, 0);
    Log::Info("reaches the outer sink");
    EXPECT_EQ(outer, 1);
    // The test's sink refers to the local counter, so it must be replaced before the test returns.
    Log::SetSink(std::move(previous));
}
