/*
 * Checks how the two frictions of a matter asset reach the engine. The asset keeps what was
 * written to it, while the live engine matter gets a sliding friction no higher than its static
 * one. Engine reads the engine's side by handle, to be held against the asset's own getters.
 */
#include <gtest/gtest.h>

#include "engine/api/KvApi.h"
#include "platform/base/Log.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/native/KvNative.h"

namespace {

// Starts at -1, a value no check expects, so a getter that leaves its output untouched makes the
// test fail.
struct Frictions {
    float staticFriction = -1.0f;
    float slidingFriction = -1.0f;
};

Frictions Engine(int32_t _matter) {
    Frictions f;
    KvNative::MatterGetStaticFriction(_matter, f.staticFriction);
    KvNative::MatterGetSlidingFriction(_matter, f.slidingFriction);
    return f;
}

} // namespace

TEST(KvMatter, DefaultsAndStoredOnlyWithoutAnEngineMatter) {
    Platform::LogCapture log;
    KvMatter m;
    EXPECT_EQ(m.staticFriction(), 0.7f);
    EXPECT_EQ(m.slidingFriction(), 0.5f);
    EXPECT_EQ(m.matterID(), -1);
    m.setStaticFriction(0.2f);
    m.setSlidingFriction(0.9f);
    EXPECT_EQ(m.staticFriction(), 0.2f);
    EXPECT_EQ(m.slidingFriction(), 0.9f);
    EXPECT_TRUE(log.lines().empty());
}

TEST(KvMatter, LiveMatterGetsSlidingCappedByStatic) {
    KvMatter m;
    const int32_t id = KvNative::CreateMatter(&m);
    ASSERT_EQ(m.matterID(), id);
    EXPECT_EQ(Engine(id).staticFriction, 0.7f);
    EXPECT_EQ(Engine(id).slidingFriction, 0.5f);

    m.setStaticFriction(0.3f);
    EXPECT_EQ(Engine(id).staticFriction, 0.3f);
    EXPECT_EQ(Engine(id).slidingFriction, 0.3f);
    EXPECT_EQ(m.slidingFriction(), 0.5f); // the asset keeps what was written

    // The cap is worked out again from the stored 0.5, not from the 0.3 the engine had: min(0.5,
    // 0.9) = 0.5.
    m.setStaticFriction(0.9f);
    EXPECT_EQ(Engine(id).staticFriction, 0.9f);
    EXPECT_EQ(Engine(id).slidingFriction, 0.5f);

    m.setSlidingFriction(1.2f);
    EXPECT_EQ(Engine(id).slidingFriction, 0.9f);
    EXPECT_EQ(m.slidingFriction(), 1.2f);
}

TEST(KvMatter, StaleHandleIsStoredOnlyAndReachesTheNextMatter) {
    Platform::LogCapture log;
    KvMatter m;
    const int32_t first = KvNative::CreateMatter(&m);
    KvNative::ReleaseMatter(first);
    EXPECT_FALSE(KvNative::MatterExists(first));
    // The handle still names the released matter, so this write only reaches the asset and logs
    // nothing. The next CreateMatter passes it on, with sliding capped to min(0.5, 0.4) = 0.4.
    m.setStaticFriction(0.4f);
    EXPECT_TRUE(log.lines().empty());
    const int32_t second = KvNative::CreateMatter(&m);
    EXPECT_NE(second, first);
    EXPECT_EQ(Engine(second).staticFriction, 0.4f);
    EXPECT_EQ(Engine(second).slidingFriction, 0.4f);
}

TEST(KvMatter, FileGivesFrictionsButNeverAnEngineHandle) {
    auto m = KvMatter::FromSource({"matters/Ice", "matters/Ice.json",
                                   R"({"m_staticFriction": 0.1, "m_slidingFriction": 0.05, "m_matterID": 3})"});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->staticFriction(), 0.1f);
    EXPECT_EQ(m->slidingFriction(), 0.05f);
    // The 3 in the text is ignored, as a handle means something only for a matter created in the
    // running engine.
    EXPECT_EQ(m->matterID(), -1);
    Platform::LogCapture log;
    EXPECT_EQ(KvMatter::FromSource({"matters/Bad", "matters/Bad.json", R"({"m_staticFriction": "x"})"}), nullptr);
    EXPECT_TRUE(log.Contains("[Matter] matters/Bad.json: 'm_staticFriction' is not a number"));
}
