/*
 * Checks built-in resources, which load within the call instead of over frames and need no handle.
 * The cache keeps a resource after its last user has gone, until a sweep drops what nobody holds.
 * The tests tell a cached asset from a reloaded one by its identity, and the last one follows a
 * resource and a keyed asset through a scene change to show how differently they go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../FileComponents.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneManager.h"

using namespace Platform;
using namespace FileTest;

namespace {

struct SdkConfig : Asset {
    std::string analyticsKey;
    bool adsEnabled = true;
    int bannerHeight = 50;
};
BENTFOLD_JSON_RECORD(SdkConfig, analyticsKey, adsEnabled, bannerHeight)

class BuiltInResources : public testing::Test {
protected:
    void SetUp() override { UseFixtureContent(); }
    HeadlessRunner runner;
};

} // namespace

TEST_F(BuiltInResources, LoadAtOnceByPathAsTextOrData) {
    LogCapture capture;
    std::shared_ptr<TextAsset> servers = Resources::Load<TextAsset>("OnlineServers");
    ASSERT_TRUE(servers);
    EXPECT_EQ(servers->text(), "relay-1.example.org:9060\nrelay-2.example.org:9060\n");
    // The same pointer comes back while the first is held, so a second load makes no second asset.
    EXPECT_EQ(Resources::Load<TextAsset>("OnlineServers"), servers);

    std::shared_ptr<SdkConfig> sdk = Resources::Load<SdkConfig>("SdkConfig");
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->analyticsKey, "test-key");
    EXPECT_FALSE(sdk->adsEnabled);
    EXPECT_EQ(sdk->bannerHeight, 50);
    EXPECT_EQ(sdk->name, "SdkConfig");

    EXPECT_EQ(Resources::Load<TextAsset>("Twin")->text(), "{\"twin\": \"json\"}\n");
    EXPECT_EQ(Resources::Load<TextAsset>("ScenarioCatalog"), nullptr); // missing: the caller says so
    EXPECT_EQ(Resources::Load<TextAsset>("../scenes/Garage"), nullptr);
    // The capture covers the whole test, so the two null results above must also have come without
    // a log line.
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(BuiltInResources, StayLoadedUntilTheSweepFindsNothingHoldingThem) {
    std::shared_ptr<TextAsset> first = Resources::Load<TextAsset>("OnlineServers");
    std::int64_t identity = first->identity();
    // Drops the last outside hold; the next load still gives the old identity, so the cache itself
    // kept the asset.
    first.reset();
    EXPECT_EQ(Resources::Load<TextAsset>("OnlineServers")->identity(), identity);

    std::shared_ptr<SdkConfig> held = Resources::Load<SdkConfig>("SdkConfig");
    Assets::UnloadUnusedAssets();
    EXPECT_EQ(Resources::Load<SdkConfig>("SdkConfig"), held); // still in use
    // Nothing held this one at the sweep, so the load makes a new asset with another identity,
    // while the held config came through unchanged.
    EXPECT_NE(Resources::Load<TextAsset>("OnlineServers")->identity(), identity);
}

namespace {

// Holds a built-in resource as a scene's objects hold assets, and an asset by
// the key its settings name, which it releases when it goes.
class Jukebox : public Turntable {
public:
    std::shared_ptr<TextAsset> servers;
    AssetHandle<TextAsset> song;

protected:
    // The music key is filled in by ReadSettings, which runs before Awake. The load is only
    // started here; the song arrives in later frames.
    void Awake() override {
        Turntable::Awake();
        servers = Resources::Load<TextAsset>("OnlineServers");
        if (!music.empty()) song = Assets::LoadAsync<TextAsset>(music);
    }
    void OnDestroy() override {
        // The guard covers a jukebox without music, whose handle was never filled: releasing such
        // a handle logs an error.
        if (song.IsValid()) song.Release();
    }
};

} // namespace

TEST_F(BuiltInResources, AfterASceneChangeTheSweepReleasesWhatTheOldSceneHeld) {
    // Takes over the type name that SetUp gave to Turntable, so the scene file's entries of that
    // type make a Jukebox. It has to come before the scene is loaded.
    ComponentRegistry::Register<Jukebox>("Turntable");
    auto garage = SceneManager::LoadSceneAsync("Garage");
    RunUntilDone(runner, *garage);
    Jukebox& jukebox = *garage->scene().FindRoot("Stage")->GetComponent<Jukebox>();
    RunUntilDone(runner, *jukebox.song.operation());
    ASSERT_EQ(jukebox.song.status(), AssetStatus::Succeeded);
    EXPECT_EQ(jukebox.song.result()->text(), "la la la\n");
    // Both watches are taken now, because the jukebox is destroyed with its scene and the
    // reference to it must not be used after that.
    std::weak_ptr<TextAsset> song = jukebox.song.result();
    std::weak_ptr<TextAsset> servers = jukebox.servers;

    auto empty = SceneManager::LoadSceneAsync("Empty");
    RunUntilDone(runner, *empty);
    EXPECT_TRUE(song.expired()); // released with its handle
    // The scene's pointer is gone, but the cache still holds the resource; it takes the sweep to
    // let it go, and that is done without a frame.
    EXPECT_FALSE(servers.expired());
    auto sweep = Assets::UnloadUnusedAssets();
    EXPECT_TRUE(sweep->isDone());
    EXPECT_TRUE(servers.expired());
}
