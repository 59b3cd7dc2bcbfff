/*
 * Feeds two lines into the core's debug arrays and checks that DebugDraw copies them, in order, to
 * the platform's line list.
 */
#include <gtest/gtest.h>

#include "engine/world/KvDebug.h"
#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/DebugDraw.h"
#include "runtime/native/KvNative.h"

using Platform::Vec3;

TEST(KvNativeDebugDraw, DebugDrawHandsTheCoresLinesToTheScenesDrawingInOrder) {
    // Both line stores are static, so they are emptied around the test to keep lines from leaking
    // into others.
    Platform::DebugDraw::Clear();
    // A line is spread over three parallel arrays; each needs one entry per line.
    Lattix::KvDebug::s_start.Add({0, 0, 0});
    Lattix::KvDebug::s_end.Add({1, 0, 0});
    Lattix::KvDebug::s_color.Add({1, 0, 0, 1});
    Lattix::KvDebug::s_start.Add({0, 1, 0});
    Lattix::KvDebug::s_end.Add({0, 2, 0});
    Lattix::KvDebug::s_color.Add({0, 0, 1, 0.5f});
    EXPECT_EQ(KvNative::DebugGetLinesCount(), 2);
    KvNative::DebugDraw();
    const auto& lines = Platform::DebugDraw::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, (Vec3{0, 0, 0}));
    EXPECT_EQ(lines[0].end, (Vec3{1, 0, 0}));
    EXPECT_EQ(lines[0].color, (Platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(lines[1].end, (Vec3{0, 2, 0}));
    EXPECT_EQ(lines[1].color, (Platform::Color{0, 0, 1, 0.5f}));
    KvNative::DebugClear();
    EXPECT_EQ(KvNative::DebugGetLinesCount(), 0);
    Platform::DebugDraw::Clear();
}
