#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/EngineSettings.h"
#include "game/core/services/GraphicsTweaks.h"
#include "game/core/services/RecordingAudioSettings.h"
#include "game/core/services/RecordingGraphicsSettings.h"
#include "game/core/services/SettingsService.h"
#include "platform/scene/Time.h"

using namespace Bentfold;
using Pipeline = IGraphicsSettings::Pipeline;

namespace {

// A loaded new save, a settings service over it, and recording renderer and
// audio settings that write one shared journal.
class Settings : public CoreTest::Fixture {
protected:
    std::vector<std::string> journal;
    RecordingGraphicsSettings graphics;
    RecordingAudioSettings audio;
    // Declared before settings, which works on this save, so that it is destroyed after it.
    std::unique_ptr<SaveService> save;
    std::unique_ptr<SettingsService> settings;

    void SetUp() override {
        CoreTest::Fixture::SetUp();
        // The device language is taken from this variable; fixing it makes the cases independent
        // of the machine they run on.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        Loc::SetLanguage(Language::English);
        graphics.journal = &journal;
        audio.journal = &journal;
        EngineSettings::Use(&graphics, &audio);
        save = std::make_unique<SaveService>(folder);
        save->Load();
        settings = std::make_unique<SettingsService>(*save);
        settings->changed.Add([this] { journal.push_back("changed"); });
    }

    void TearDown() override {
        // The recorders are members of the fixture, so EngineSettings must let go of them before
        // they are destroyed.
        EngineSettings::Use(nullptr, nullptr);
        unsetenv("LC_ALL");
        Loc::SetLanguage(Language::English);
        CoreTest::Fixture::TearDown();
    }

    SettingsSave& values() { return settings->values(); }
    Pipeline pipeline() const { return graphics.GetPipeline(graphics.defaultPipeline); }
};

struct DeviceCase {
    DeviceFacts device;
    QualityTier tier;
};

} // namespace

TEST(SettingsDetect, QualityFromTheDevice) {
    // A desktop gets High whatever its numbers. On a phone memory and cores must both be enough:
    // 3500 MB with 6 cores is Medium, one megabyte less is Low, and 5000 MB with 5 cores is Low as
    // well. With 8 cores, 6999 MB is still Medium and 8000 MB is High. Unknown memory, given as 0,
    // stays Low even with 16 cores.
    const DeviceCase cases[] = {
        {{false, 1000, 1}, QualityTier::High},  {{true, 4000, 8}, QualityTier::Medium},
        {{true, 8000, 6}, QualityTier::Medium}, {{true, 8000, 8}, QualityTier::High},
        {{true, 3000, 8}, QualityTier::Low},    {{true, 7000, 7}, QualityTier::Medium},
        {{true, 7000, 5}, QualityTier::Low},    {{true, 6999, 8}, QualityTier::Medium},
        {{true, 3500, 6}, QualityTier::Medium}, {{true, 3499, 6}, QualityTier::Low},
        {{true, 5000, 5}, QualityTier::Low},    {{true, 0, 16}, QualityTier::Low},
    };
    for (const DeviceCase& c : cases) {
        EXPECT_EQ(SettingsService::DetectQuality(c.device), c.tier)
            << c.device.mobile << " " << c.device.memoryMegabytes << " MB " << c.device.processors << " cores";
    }
    // This machine is no phone.
    EXPECT_EQ(SettingsService::DetectQuality(), QualityTier::High);
}

TEST_F(Settings, ValuesAreTheCurrentSavesSection) {
    values().fov = 50.0f;
    EXPECT_FLOAT_EQ(save->data().settings.fov, 50.0f);
    save->Write();
    // Unsigned after a signed write, so this file counts as tampered, but its values are used all
    // the same.
    WriteSave(R"({"version":1,"settings":{"fov":66}})");
    save->Load();
    // values() is asked again after the load and must give the section just read, not a copy from
    // when the service was made.
    EXPECT_FLOAT_EQ(values().fov, 66.0f);
}

TEST_F(Settings, StoredQualityIsClampedOrDetected) {
    // Above the range the highest tier is used, so 5 becomes High; below it the device decides.
    const std::pair<int32_t, QualityTier> cases[] = {{0, QualityTier::Low},
                                                     {1, QualityTier::Medium},
                                                     {2, QualityTier::High},
                                                     {5, QualityTier::High},
                                                     {-1, QualityTier::High} /* detected on this desktop */};
    for (const auto& [stored, tier] : cases) {
        values().quality = stored;
        EXPECT_EQ(settings->quality(), tier) << stored;
    }
}

TEST_F(Settings, ApplyRunsInOrderWithClampedValues) {
    // Two levels for three tiers: the stored 5 is held to the highest tier and then to the last
    // level, which is index 1.
    graphics.levels = {"Fast", "Fancy"};
    const uint64_t terrain = graphics.AddTerrain(80.0f);
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // Loc::changed outlives the test and the listener holds this fixture, so the token is used to
    // remove it again below.
    auto token = Loc::changed().Add([this] { journal.push_back("language"); });
    SettingsSave& s = values();
    s.quality = 5;
    s.shadows = true;
    s.renderScale = 0.3f;
    s.bloom = true;
    s.grass = false;
    s.frameRate = 0;
    s.masterVolume = 0.4f;
    // An empty name means the device language, which was set to Russian above, so Apply has a
    // change to make.
    s.language = "";
    settings->Apply();
    Loc::changed().Remove(token);

    const std::string t = std::to_string(terrain);
    // Shows the clamped values, with scale 0.3 raised to 0.5 and frame rate 0 turned into 3000.
    // The bloom volume is number 3 because the pipeline and the terrain took 1 and 2. "changed"
    // comes last, so its listeners see everything applied.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "quality 1 expensive",
                           "pipeline 1 shadows 50 scale 0.5 hdr on",
                           "bloom volume 3 \"GameBloom\" priority 1000",
                           "bloom 3 active intensity 0.9 threshold 1.1 scatter 0.65",
                           "terrain " + t + " grass 0",
                           "frame rate 3000",
                           "volume 0.4",
                           "language",
                           "changed",
                       }));
    EXPECT_EQ(Loc::language(), Language::Russian);
    EXPECT_EQ(Platform::Time::targetFrameRate(), 3000);
    EXPECT_EQ(graphics.bloomVolumes.at(3).priority, 1000);

    // Applying the same again leaves the quality level alone and makes no second volume.
    journal.clear();
    s.bloom = false;
    settings->Apply();
    // The quality and language lines are gone, as both are already in place. Bloom is turned off
    // by setting the intensity of the same volume to 0, and HDR goes with it because this pipeline
    // did not have it on its own.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "pipeline 1 shadows 50 scale 0.5 hdr off",
                           "bloom 3 active intensity 0 threshold 1.1 scatter 0.65",
                           "terrain " + t + " grass 0",
                           "frame rate 3000",
                           "volume 0.4",
                           "changed",
                       }));
}

TEST_F(Settings, FrameRateAndRenderScale) {
    // 0 and negative values stand for no limit and become 3000; positive ones pass unchanged.
    const std::pair<int32_t, int> rates[] = {{0, 3000}, {-5, 3000}, {30, 30}, {60, 60}, {120, 120}};
    for (const auto& [setting, target] : rates) {
        values().frameRate = setting;
        settings->Apply();
        EXPECT_EQ(graphics.targetFrameRate, target) << setting;
        EXPECT_EQ(SettingsService::TargetFrameRate(setting), target);
    }
    EXPECT_EQ(SettingsService::FrameRates, (std::vector<int32_t>{30, 60, 120, 0}));
    // The scale is held to 0.5..1.
    const std::pair<float, float> scales[] = {{0.3f, 0.5f}, {1.4f, 1.0f}, {0.8f, 0.8f}, {0.5f, 0.5f}, {-2.0f, 0.5f}};
    for (const auto& [setting, applied] : scales) {
        values().renderScale = setting;
        settings->Apply();
        EXPECT_FLOAT_EQ(pipeline().renderScale, applied) << setting;
    }
}

TEST_F(Settings, ShadowsComeBackAtThePipelinesOwnDistanceAndQuitRestoresIt) {
    // Values that differ from those the service applies, so that a restored one can be told from a
    // default.
    graphics.pipelines[graphics.defaultPipeline] = Pipeline{35.0f, 0.9f, true};
    values().shadows = false;
    values().bloom = false;
    settings->Apply();
    EXPECT_EQ(pipeline(), (Pipeline{0.0f, 0.75f, true})); // HDR stays on: the asset had it
    values().shadows = true;
    settings->Apply();
    EXPECT_FLOAT_EQ(pipeline().shadowDistance, 35.0f);
    values().shadows = false;
    settings->Apply();
    values().shadows = true;
    settings->Apply();
    // After the second round trip the distance is still 35. The service has to keep the value it
    // first met, because what it would read back now is its own 0.
    EXPECT_FLOAT_EQ(pipeline().shadowDistance, 35.0f);
    graphics.Quit();
    // Quitting puts the scale back to 0.9 too, which Apply had replaced by the saved 0.75.
    EXPECT_EQ(pipeline(), (Pipeline{35.0f, 0.9f, true}));
}

TEST_F(Settings, EachQualityLevelsPipelineIsRememberedOnItsOwn) {
    const uint64_t low = graphics.AddPipeline(Pipeline{20.0f, 0.6f, false});
    const uint64_t high = graphics.AddPipeline(Pipeline{80.0f, 1.0f, false});
    // One entry per quality level; the two Apply calls below use the first and the last, each with
    // its own shadow distance.
    graphics.levelPipelines = {low, 0, high};
    values().shadows = true;
    values().quality = 0;
    settings->Apply();
    values().quality = 2;
    settings->Apply();
    EXPECT_FLOAT_EQ(graphics.GetPipeline(low).shadowDistance, 20.0f);
    EXPECT_FLOAT_EQ(graphics.GetPipeline(high).shadowDistance, 80.0f);
    graphics.pipelines.erase(low); // gone before the quit: skipped
    graphics.Quit();
    EXPECT_EQ(graphics.GetPipeline(high), (Pipeline{80.0f, 1.0f, false}));
}

TEST_F(Settings, WithoutAPipelineTheRestIsStillApplied) {
    // 0 means there is no pipeline.
    graphics.defaultPipeline = 0;
    graphics.AddTerrain(50.0f);
    values().bloom = true;
    values().grass = false;
    values().masterVolume = 0.2f;
    values().language = "Russian";
    settings->Apply();
    // Bloom is part of what is skipped: it is switched on, yet no volume is made.
    EXPECT_TRUE(graphics.bloomVolumes.empty());
    // The language changes too, but has no line here because this test adds no listener for it.
    EXPECT_EQ(journal, (std::vector<std::string>{"quality 1 expensive", "terrain 2 grass 0", "frame rate 60",
                                                 "volume 0.2", "changed"}));
    EXPECT_EQ(Loc::language(), Language::Russian);
}

TEST_F(Settings, GrassFollowsNewScenesAndBringsBackEachTerrainsDistance) {
    const uint64_t a = graphics.AddTerrain(80.0f);
    const uint64_t b = graphics.AddTerrain(120.0f);
    const uint64_t hidden = graphics.AddTerrain(40.0f, false);
    values().grass = false;
    settings->Apply();
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(a), 0.0f);
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(b), 0.0f);
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(hidden), 40.0f); // inactive terrains are left alone

    graphics.terrains.erase(a); // its scene went away
    const uint64_t loaded = graphics.AddTerrain(60.0f);
    // New terrains are handled by the scene hook, with no further Apply. The terrain erased above
    // must not get in the way.
    graphics.SceneLoaded();
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(loaded), 0.0f);

    values().grass = true;
    settings->Apply();
    // Each terrain gets back its own distance, 120 and 60, and not one common value.
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(b), 120.0f);
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(loaded), 60.0f);
    const uint64_t later = graphics.AddTerrain(70.0f);
    graphics.SceneLoaded();
    // With grass on, a new terrain keeps the distance it came with.
    EXPECT_FLOAT_EQ(graphics.TerrainDetailDistance(later), 70.0f);
}

TEST_F(Settings, LanguageFollowsTheSaveOrTheDevice) {
    struct Case {
        const char* system;
        const char* stored;
        Language applied;
    };
    // The expected language changes from each row to the next, starting from the English of SetUp,
    // so a row in which nothing is applied fails. Keep this when adding rows. The last row shows
    // that stored names are matched with their case.
    const Case cases[] = {
        {"ru_RU.UTF-8", "", Language::Russian},
        {"en_GB.UTF-8", "", Language::English},
        {"en_GB.UTF-8", "Russian", Language::Russian},
        {"ru_RU.UTF-8", "English", Language::English},
        // Names no value has (an edited file) follow the device too.
        {"ru_RU.UTF-8", "Klingon", Language::Russian},
        {"en_GB.UTF-8", "Klingon", Language::English},
        {"ru_RU.UTF-8", "english", Language::Russian},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.system, 1);
        values().language = c.stored;
        settings->Apply();
        EXPECT_EQ(Loc::language(), c.applied) << c.system << " " << c.stored;
    }
}

TEST_F(Settings, CommitMarksTheSaveDirtyAndApplies) {
    EXPECT_FALSE(save->dirty());
    values().masterVolume = 0.7f;
    settings->Commit();
    // Still dirty after the commit: the values are in effect at once, while writing them is left
    // to a later flush.
    EXPECT_TRUE(save->dirty());
    EXPECT_FLOAT_EQ(audio.masterVolume, 0.7f);
    EXPECT_EQ(journal.back(), "changed");
}

TEST_F(Settings, TheStandInsServeWhenNothingElseIsGiven) {
    EngineSettings::Use(nullptr, nullptr);
    settings->Apply();
    // A cast to a reference throws if another type is in place, so the test fails here and not on
    // a null pointer.
    auto& standIn = dynamic_cast<RecordingGraphicsSettings&>(EngineSettings::graphics());
    EXPECT_EQ(standIn.qualityLevel(), 1);
    EXPECT_EQ(standIn.targetFrameRate, 60);
    EXPECT_FLOAT_EQ(standIn.GetPipeline(standIn.defaultPipeline).renderScale, 0.75f);
    EXPECT_FLOAT_EQ(dynamic_cast<RecordingAudioSettings&>(EngineSettings::audio()).masterVolume, 1.0f);
    // The fixture's recorders were taken out and get no calls; the one entry comes from the
    // changed listener.
    EXPECT_EQ(journal, std::vector<std::string>{"changed"});
}

TEST_F(Settings, ARendererPutInLaterGetsItsOwnHooks) {
    values().shadows = true;
    settings->Apply();
    RecordingGraphicsSettings later;
    // Its own distance and scale differ from those of the first renderer, so values remembered for
    // one cannot pass for the other's.
    later.pipelines[later.defaultPipeline] = Pipeline{70.0f, 1.0f, true};
    const uint64_t terrain = later.AddTerrain(90.0f);
    EngineSettings::Use(&later, &audio);
    values().shadows = false;
    values().grass = false;
    settings->Apply();
    // The shadow distance goes to 0 and the scale to the saved 0.75, while HDR stays as this
    // pipeline had it.
    EXPECT_EQ(later.GetPipeline(later.defaultPipeline), (Pipeline{0.0f, 0.75f, true}));
    graphics.Quit(); // the first renderer's quit leaves the second alone
    EXPECT_FLOAT_EQ(later.GetPipeline(later.defaultPipeline).shadowDistance, 0.0f);
    values().grass = true;
    settings->Apply();
    // The distance of 90 was remembered from the later renderer, although the service had already
    // worked with the first one.
    EXPECT_FLOAT_EQ(later.TerrainDetailDistance(terrain), 90.0f);
    later.Quit();
    // Its own quit brings back all three values, so the quit hook was added to this renderer too.
    EXPECT_EQ(later.GetPipeline(later.defaultPipeline), (Pipeline{70.0f, 1.0f, true}));
}
