/*
 * Drives the asset registry one frame at a time against the fixture content and checks what a key
 * gives, how long it stays loaded and how a load fails. Tests ask for an asset through a handle,
 * run frames until its operation is done, then read status, result and log. The registry outlives
 * a single handle, so the tests follow lifetime with weak pointers and identities, and order their
 * releases with care. Failing keys go through a table whose rows list the log lines they must
 * cause.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../FileComponents.h"
#include "platform/assets/Assets.h"
#include "platform/assets/TextAsset.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using namespace Platform;
using namespace FileTest;

namespace {

// A data asset whose defaults for startingCoins and coinsPerKm differ from the 1200 and 400.5 the
// test expects of the file, so a load that left those two fields alone would not pass. maxPerRun
// is expected to end at its default.
struct Economy : Asset {
    std::int64_t startingCoins = 5000;
    float coinsPerKm = 350.0f;
    int maxPerRun = 7000;
};
BENTFOLD_JSON_RECORD(Economy, startingCoins, coinsPerKm, maxPerRun)

class AssetRegistry : public testing::Test {
protected:
    void SetUp() override { UseFixtureContent(); }

    // Runs at most the ten frames RunUntilDone allows and does not check how the load ended, so a
    // test that depends on success looks at the status itself. The caller owns the handle and must
    // release it, or the asset stays loaded.
    template <class T> AssetHandle<T> Load(const std::string& _key) {
        AssetHandle<T> handle = Assets::LoadAsync<T>(_key);
        RunUntilDone(runner, *handle.operation());
        return handle;
    }

    // Built with the fixture object, so before SetUp points the content folder at the fixtures;
    // googletest makes a new fixture, and with it a new runner, for each test.
    HeadlessRunner runner;
};

} // namespace

TEST_F(AssetRegistry, ALoadRunsThroughItsProgressAndOneKeyGivesOneAsset) {
    AssetHandle<TextAsset> first = Assets::LoadAsync<TextAsset>("resources/OnlineServers");
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(first.status(), AssetStatus::None);
    EXPECT_EQ(first.result(), nullptr);
    // The first entry is the progress before a frame has run, so three entries mean two frames:
    // 0.5 after the first, 1 after the second.
    EXPECT_EQ(RunUntilDone(runner, *first.operation()), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    ASSERT_EQ(first.status(), AssetStatus::Succeeded);
    std::shared_ptr<TextAsset> servers = first.result();
    EXPECT_EQ(servers->text(), "relay-1.example.org:9060\nrelay-2.example.org:9060\n");
    EXPECT_EQ(servers->bytes().size(), servers->text().size());
    EXPECT_EQ(servers->name, "OnlineServers");

    // While it is loaded, the key gives the same asset, in the next frame.
    AssetHandle<TextAsset> second = Assets::LoadAsync<TextAsset>("resources/OnlineServers");
    // Two entries mean a single frame: the asset is there already, so the halfway step of 0.5 does
    // not occur.
    EXPECT_EQ(RunUntilDone(runner, *second.operation()), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(second.result(), servers);

    // The weak pointer sees the asset go without holding it. The identity is copied first because
    // servers must be reset: a shared pointer left here would keep the asset alive past both
    // releases.
    std::weak_ptr<TextAsset> watch = servers;
    std::int64_t identity = servers->identity();
    servers.reset();
    first.Release();
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.result(), nullptr);
    EXPECT_FALSE(watch.expired()); // the second handle holds it
    second.Release();
    EXPECT_TRUE(watch.expired()); // unloaded with the last handle

    AssetHandle<TextAsset> third = Load<TextAsset>("resources/OnlineServers");
    // Identities are compared, not addresses, since a new asset may be given the freed memory of
    // the old one. A greater number shows that the key was loaded afresh.
    EXPECT_GT(third.result()->identity(), identity);
    third.Release();
}

TEST_F(AssetRegistry, AnAssetIdentityIsNeverUsedAgain) {
    std::set<std::int64_t> seen;
    // The insert reports false for an identity already in the set, so one call both records it and
    // fails on a repeat, naming the asset.
    auto remember = [&](const Asset& _asset) {
        EXPECT_GT(_asset.identity(), 0);
        EXPECT_TRUE(seen.insert(_asset.identity()).second) << _asset.name;
    };
    // Loaded, released and loaded again; made at run time; copied.
    for (int round = 0; round < 3; ++round) {
        for (const char* key : {"resources/OnlineServers", "resources/GarageMusic", "data/Economy"}) {
            AssetHandle<TextAsset> handle = Load<TextAsset>(key);
            remember(*handle.result());
            // Nothing else holds the asset, so this unloads it and the next round has to load it
            // again. Without the release the next round would meet the same identity and remember
            // would fail.
            handle.Release();
        }
        auto made = std::make_shared<TextAsset>("built by a mod");
        made->name = "ModCar";
        remember(*made);
        // Copy construction makes an asset of its own, with a new identity, though its text is
        // equal.
        TextAsset copy = *made;
        remember(copy);
        EXPECT_EQ(copy.text(), made->text());
        copy = *made; // assignment takes the fields, not the identity
        EXPECT_EQ(seen.count(copy.identity()), 1u);
    }
    // Three rounds of five: three loaded assets, one made and one copied, so 3 * 5 = 15.
    EXPECT_EQ(seen.size(), 15u);
}

TEST_F(AssetRegistry, AnAssetKeptElsewhereStaysTheKeysAssetAfterItsHandlesGo) {
    AssetHandle<TextAsset> handle = Load<TextAsset>("resources/GarageMusic");
    // This shared pointer alone keeps the asset once the handle is released. The second load must
    // find that same object; otherwise one key would have two live assets.
    std::shared_ptr<TextAsset> kept = handle.result();
    handle.Release();
    AssetHandle<TextAsset> again = Load<TextAsset>("resources/GarageMusic");
    EXPECT_EQ(again.result(), kept);
    again.Release();
}

TEST_F(AssetRegistry, DataAssetsReadTheirFieldsLeniently) {
    AssetHandle<Economy> handle = Load<Economy>("data/Economy");
    ASSERT_EQ(handle.status(), AssetStatus::Succeeded);
    // The reference relies on the handle for its lifetime, which is why the handle is released
    // last, after the text asset has been compared with it.
    const Economy& economy = *handle.result();
    EXPECT_EQ(economy.startingCoins, 1200);
    // 400.5 has an exact binary form, so the float can be compared without a tolerance.
    EXPECT_EQ(economy.coinsPerKm, 400.5f);
    EXPECT_EQ(economy.maxPerRun, 7000);
    EXPECT_EQ(economy.name, "Economy");

    // The same file as text is another asset of its own.
    AssetHandle<TextAsset> text = Load<TextAsset>("data/Economy");
    EXPECT_NE(text.result()->identity(), economy.identity());
    text.Release();
    handle.Release();
}

TEST_F(AssetRegistry, AHandleReleasedBeforeItsLoadEndsHoldsNothing) {
    // Keeps the asset loaded, so the second request below would need just one frame to end. It
    // also lets the last check show that the dropped request left no hold behind.
    AssetHandle<TextAsset> held = Load<TextAsset>("resources/OnlineServers");
    std::weak_ptr<TextAsset> watch = held.result();
    AssetHandle<TextAsset> dropped = Assets::LoadAsync<TextAsset>("resources/OnlineServers");
    AssetHandle<TextAsset> copy = dropped;
    dropped.Release();
    EXPECT_FALSE(copy.IsValid()); // copies name the same load
    // Three frames are more than the one a loaded key takes, so a request still under way would
    // have ended by now and shown in the copy.
    runner.RunFrames(3);
    EXPECT_EQ(copy.status(), AssetStatus::None);
    EXPECT_EQ(copy.result(), nullptr);
    held.Release();
    EXPECT_TRUE(watch.expired());
}

TEST_F(AssetRegistry, ReleasingAHandleTwiceOrOneNoLoadMadeIsAnError) {
    LogCapture capture;
    AssetHandle<TextAsset> none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.status(), AssetStatus::None);
    EXPECT_EQ(none.progress(), 0.0f);
    none.Release();
    AssetHandle<TextAsset> handle = Load<TextAsset>("resources/OnlineServers");
    handle.Release();
    handle.Release();
    // One error comes from the handle that no load made, the other from the second release of the
    // loaded one; its first release is silent.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.Contains("[Assets] the handle of \"resources/OnlineServers\" is released already"));
}

namespace {

// Waits for a load in a routine, as game code does.
class Loader : public Component {
public:
    AssetStatus seen = AssetStatus::None;
    int doneInFrame = 0;

protected:
    void Start() override {
        // The component is passed as an argument, not captured: a coroutine keeps its parameters
        // in its own frame, while captures live in the lambda object, which is gone once this
        // statement ends.
        StartRoutine([](Loader& _self) -> Routine {
            AssetHandle<Economy> handle = Assets::LoadAsync<Economy>("data/Economy");
            co_await handle;
            _self.seen = handle.status();
            _self.doneInFrame = Time::frameCount();
            handle.Release();
        }(*this));
    }
};

} // namespace

TEST_F(AssetRegistry, RoutinesWaitForHandles) {
    Loader& loader = GameObject::Create("loader").AddComponent<Loader>();
    // One frame more than the four expected. The routine notes the frame itself, so the spare one
    // does not change doneInFrame.
    runner.RunFrames(5);
    EXPECT_EQ(loader.seen, AssetStatus::Succeeded);
    EXPECT_EQ(loader.doneInFrame, 4); // asked in frame 1, read in 2, made in 3, seen in 4
}

namespace {

// One row of the failure table. The name becomes part of the test's name, so it may hold only
// letters and digits. The lines are fragments to find in the log, and their number is also the
// exact count of errors and warnings allowed.
struct FailureCase {
    const char* name;
    const char* key;
    bool asTemplate;
    std::vector<const char*> lines;
};

class FailedLoads : public testing::TestWithParam<FailureCase> {};

// The capture starts before the request, so messages logged while asking count too. The final
// count comes after Release and must equal the number of lines: with two lines, a third warning or
// an error from the release itself fails the case.
template <class T> void ExpectFailure(HeadlessRunner& _runner, const FailureCase& _case) {
    LogCapture capture;
    AssetHandle<T> handle = Assets::LoadAsync<T>(_case.key);
    RunUntilDone(_runner, *handle.operation());
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(handle.status(), AssetStatus::Failed);
    EXPECT_EQ(handle.result(), nullptr);
    for (const char* line : _case.lines) EXPECT_TRUE(capture.Contains(line)) << line;
    EXPECT_TRUE(handle.IsValid()); // until released, as any other
    handle.Release();
    EXPECT_EQ(capture.Count(LogLevel::Error) + capture.Count(LogLevel::Warning), static_cast<int>(_case.lines.size()));
}

} // namespace

// The asset type is a template argument, fixed at compile time, so the row's flag picks between
// two instantiations. The suite has no SetUp of its own, hence the fixture content is set here.
TEST_P(FailedLoads, EndFailedWithTheirReason) {
    UseFixtureContent();
    HeadlessRunner runner;
    if (GetParam().asTemplate) {
        ExpectFailure<ObjectTemplate>(runner, GetParam());
    } else {
        ExpectFailure<Economy>(runner, GetParam());
    }
}

// OutsideTheFolder leads back to a template that does exist, yet the key is refused as unknown
// because it climbs out of the content folder. The lambda at the end names the tests by row, as in
// Keys/FailedLoads.EndFailedWithTheirReason/Missing.
INSTANTIATE_TEST_SUITE_P(
    Keys, FailedLoads,
    testing::Values(
        FailureCase{
            "Missing", "templates/Nothing", true, {"[Assets] there is no asset with the key \"templates/Nothing\""}},
        FailureCase{"OutsideTheFolder",
                    "../content/templates/Crate",
                    true,
                    {"[Assets] there is no asset with the key \"../content/templates/Crate\""}},
        FailureCase{"DamagedTemplate",
                    "templates/Damaged",
                    true,
                    {"[Scene] templates/Damaged.json: Damaged has a component entry without a \"type\" text",
                     "[Assets] templates/Damaged.json does not make a Platform::ObjectTemplate"}},
        FailureCase{"TextAsTemplate",
                    "resources/OnlineServers",
                    true,
                    {"[Scene] resources/OnlineServers.txt: the file is not JSON", "does not make a"}},
        FailureCase{"FieldOfTheWrongKind",
                    "data/BadEconomy",
                    false,
                    {"[Json] data/BadEconomy.json", "[Assets] data/BadEconomy.json does not make a"}}),
    [](const testing::TestParamInfo<FailureCase>& _info) { return std::string(_info.param.name); });

TEST_F(AssetRegistry, ScenesLoadByKeyThroughTheSceneManager) {
    auto polygon = Assets::LoadSceneAsync("scenes/Polygon", LoadSceneMode::Additive);
    RunUntilDone(runner, *polygon);
    ASSERT_FALSE(polygon->failed());
    EXPECT_EQ(polygon->scene().name(), "Polygon");
    EXPECT_EQ(polygon->mode(), LoadSceneMode::Additive);

    LogCapture capture;
    // No frame runs between this call and the check: a key that is not a scene's fails at once,
    // unlike the missing assets above, whose operations are run to their end.
    auto wrong = Assets::LoadSceneAsync("templates/Crate");
    EXPECT_TRUE(wrong->failed());
    EXPECT_TRUE(capture.Contains("[Assets] \"templates/Crate\" is not the key of a scene"));
}
