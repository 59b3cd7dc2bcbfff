/*
 * Runs the boot sequence headless, frame by frame, and checks what exists at each point of it. A
 * test asks for the Boot scene, or opens another scene whose component calls for it, then runs
 * enough frames for the loads to finish. The fixture notes each scene as it arrives and whether
 * the services were registered by then, which shows the order of events afterwards. The last test
 * follows the saved event to see when the running game writes its save.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"

using namespace Bentfold;
using namespace Bentfold::Gameplay;

namespace {

class BootstrapperTest : public GameplayTest::Fixture {
protected:
    std::unique_ptr<Platform::HeadlessRunner> runner;
    // One entry per loaded scene, in order of arrival, such as "Boot" or "Garage with services".
    std::vector<std::string> loaded;
    Platform::Event<Platform::Scene, Platform::LoadSceneMode>::Token token{};

    void SetUp() override {
        Fixture::SetUp();
        GameplayTest::RegisterComponentTypes();
        // Each frame lasts a quarter of a second, so the 12 frames most tests run are 3 seconds,
        // and 2 seconds are 8 frames.
        runner = std::make_unique<Platform::HeadlessRunner>(0.25);
        token = Platform::SceneManager::sceneLoaded.Add([this](Platform::Scene _scene, Platform::LoadSceneMode) {
            std::string line = _scene.name();
            // What exists when a scene arrives.
            if (_scene.name() != "Boot") line += Registered() ? " with services" : " without services";
            loaded.push_back(line);
        });
    }

    void TearDown() override {
        // Comes before the listener is removed and before the base fixture cleans up, so the boot
        // object ends while its surroundings still exist.
        runner.reset(); // quits: the boot object goes
        Platform::SceneManager::sceneLoaded.Remove(token);
        Fixture::TearDown();
    }

    // True only when all six services can be found. The type of each pointer picks the service to
    // ask for; the pointers themselves are not used here.
    static bool Registered() {
        GameContent* content;
        SaveService* save;
        Wallet* wallet;
        SettingsService* settings;
        PlayerProfile* profile;
        SceneFlow* flow;
        return GameServices::TryGet(content) && GameServices::TryGet(save) && GameServices::TryGet(wallet) &&
               GameServices::TryGet(settings) && GameServices::TryGet(profile) && GameServices::TryGet(flow);
    }

    // Joins the captured log into one text, to be shown when a check on it fails.
    static std::string Lines(const Platform::LogCapture& _capture) {
        std::string text;
        for (const auto& line : _capture.lines()) text += line.text + "\n";
        return text;
    }

    // Only asks for the scene; it arrives while frames are run.
    void Boot() { Platform::SceneManager::LoadSceneAsync("Boot"); }
    static std::string Active() { return Platform::Scenes::activeScene().name(); }
    size_t Bootstrappers() { return Platform::Scenes::FindObjectsOfType<Bootstrapper>(true).size(); }
};

// A scene component that needs the services, as the garage stage and the session are.
class NeedsBoot : public Platform::Component {
public:
    // AddComponent passes no arguments, so the test hands over the scene name and reads the count
    // through statics.
    static inline std::string s_scene;
    static inline int s_created = 0;
    void Awake() override {
        // Without the services Awake stops here, having asked to be brought back to s_scene. Only
        // an Awake that finds them counts.
        if (!Bootstrapper::EnsureBooted(s_scene)) return;
        ++s_created;
    }
};

} // namespace

TEST_F(BootstrapperTest, BootCreatesTheServicesAndOpensTheGarage) {
    Platform::LogCapture capture;
    Boot();
    runner->RunFrames(12);
    EXPECT_TRUE(Bootstrapper::booted());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Boot", "Garage with services"}));
    EXPECT_EQ(Active(), "Garage");
    EXPECT_EQ(Bootstrappers(), 1u);
    EXPECT_EQ(Platform::Time::targetFrameRate(), 60);
    // The content came from the Boot scene; the profile gave the defaults.
    PlayerProfile* profile = GameServices::Get<PlayerProfile>();
    // A new save names no vehicle, so these are the profile's own choices, and they are what the
    // file is expected to hold below.
    EXPECT_EQ(profile->selectedVehicle()->id, "direda_zizi");
    EXPECT_EQ(profile->selectedConfiguration()->id, "hatchback");
    EXPECT_EQ(profile->selectedMap()->id, "Polygon");
    EXPECT_EQ(GameServices::Get<Wallet>()->coins(), 5000);
    // Written in the first frame.
    const std::string saved = Platform::Files::ReadText(SavePath()).value_or("");
    EXPECT_NE(saved.find("\"selectedVehicle\":\"direda_zizi\""), std::string::npos) << saved;
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 0) << Lines(capture);
}

TEST_F(BootstrapperTest, ASecondBootDestroysItselfAndKeepsTheServices) {
    Boot();
    runner->RunFrames(12);
    // Kept to compare addresses: the same object must still be registered after the second boot,
    // not an equal one made anew.
    SaveService* save = GameServices::Get<SaveService>();
    Boot();
    runner->RunFrames(12);
    EXPECT_EQ(Bootstrappers(), 1u);
    EXPECT_EQ(GameServices::Get<SaveService>(), save);
    EXPECT_EQ(Active(), "Boot"); // nothing sends the player on a second time
}

TEST_F(BootstrapperTest, ASceneOpenedFirstBootsAndComesBack) {
    for (const char* scene : {"Garage", "Gameplay"}) {
        SCOPED_TRACE(scene);
        // Released before the new one is made; a plain assignment would construct the second
        // runner while the first still runs. Quitting also ends the boot of the previous round, so
        // the next scene again starts without services.
        runner.reset();
        runner = std::make_unique<Platform::HeadlessRunner>(0.25);
        loaded.clear();
        NeedsBoot::s_scene = scene;
        NeedsBoot::s_created = 0;
        // Creates the scene directly, without a load, so it does not appear in loaded and "Boot"
        // is the first entry.
        Platform::Scenes::CreateScene(scene);
        Platform::GameObject::Create("Stage").AddComponent<NeedsBoot>();
        // No frame has run yet: Awake is called as the component is added, finds no services and
        // leaves the name of its scene for the way back.
        EXPECT_EQ(NeedsBoot::s_created, 0);
        EXPECT_EQ(Bootstrapper::returnScene(), scene);
        runner->RunFrames(12);
        // The driving scene brings its map beside it.
        ASSERT_EQ(loaded.size(), std::string(scene) == "Gameplay" ? 3u : 2u);
        EXPECT_EQ(loaded[0], "Boot");
        EXPECT_EQ(loaded[1], std::string(scene) + " with services");
        // The driving scene makes its map the active scene.
        EXPECT_EQ(Active(), std::string(scene) == "Gameplay" ? loaded[2].substr(0, loaded[2].find(' ')) : scene);
        // The name is used up by the return, so it cannot redirect a later boot.
        EXPECT_EQ(Bootstrapper::returnScene(), "");
    }
}

TEST_F(BootstrapperTest, TheSaveIsFlushedEveryTwoSecondsOfUnscaledTimeAndWrittenOnPauseAndQuit) {
    Boot();
    runner->RunFrames(2); // the Boot scene is built in the second frame
    SaveService* save = GameServices::Get<SaveService>();
    std::vector<float> writes;
    save->saved.Add([&] { writes.push_back(Platform::Time::unscaledTime()); });
    Platform::Time::setTimeScale(0.0f); // a paused game still saves
    // 24 frames of 0.25 seconds are 6 seconds, room for three writes. Marking the save before
    // every frame makes sure there is something to write whenever a flush is due.
    for (int frame = 0; frame < 24; ++frame) {
        save->MarkDirty();
        runner->RunFrame();
    }
    ASSERT_GE(writes.size(), 3u);
    // Compares the gaps, not the times, so it does not matter in which frame the first write
    // falls.
    for (size_t i = 1; i < writes.size(); ++i) EXPECT_FLOAT_EQ(writes[i] - writes[i - 1], 2.0f);

    writes.clear();
    Platform::FrameLoop::SetPaused(true); // written at once, dirty or not
    EXPECT_EQ(writes.size(), 1u);
    Platform::FrameLoop::SetPaused(false);
    Platform::FrameLoop::Quit();
    // One write from the pause, and one more from resuming and quitting together.
    EXPECT_EQ(writes.size(), 2u);
    // The time scale is global and would stay at 0 for the tests that follow.
    Platform::Time::setTimeScale(1.0f);
}
