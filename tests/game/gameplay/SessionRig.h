/*
 * Provides the fixture that runs the whole game without a window, frame by frame, for tests of a
 * drive. A test normally goes through AddScenes() if it needs content of its own, then Boot() to
 * reach the garage, SelectMap() if wanted, and StartDrive(). The game's objects are looked up
 * through its services and the current session on every call, so these accessors work only once
 * the matching step has been done. Waiting is counted in frames of fixed length, and TearDown()
 * puts the global state back for the next test.
 */
#pragma once

// The game booted headless at the physics step for tests of the drive: test
// modes, scene files of a test's own and the fixtures' templates beside the build's.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/content/MapCatalog.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/content/PropDefinition.h"
#include "game/gameplay/session/GameSession.h"
#include "game/gameplay/session/PropPlacement.h"
#include "game/gameplay/tools/TrussTools.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace SessionRig {

using namespace Bentfold;
using namespace Bentfold::Gameplay;

// Used both as the fixed physics step and as the runner's frame length, so 100 frames make one
// simulated second.
constexpr double Step = 0.01;

// What the test modes tell the test after the session took them.
struct ModeLog {
    int begun = 0;
    int ticks = 0;
    int ended = 0;
};

// The session takes ownership of the mode, so a test sets the public fields before handing it over
// and afterwards reads the shared log, which outlives the mode.
class TestMode : public ISessionMode {
public:
    explicit TestMode(std::shared_ptr<ModeLog> _log) : m_log(std::move(_log)) {}

    const MapDefinition* mapToLoad = nullptr;
    bool setsSpawn = false;
    Platform::Vec3 spawnPosition;
    Platform::Quat spawnRotation = Platform::Quat::Identity();
    bool rewards = true;

    const MapDefinition* map() const override { return mapToLoad; }
    const Vehicles::VehicleDefinition* vehicle() const override { return nullptr; }
    const Vehicles::VehicleConfiguration* configuration() const override { return nullptr; }
    bool allowProps() const override { return true; }
    bool freeRoamRewards() const override { return rewards; }
    // Returning false leaves both outputs untouched, so the caller must not rely on them then.
    bool GetSpawn(Platform::Vec3& _position, Platform::Quat& _rotation) override {
        if (!setsSpawn) return false;
        _position = spawnPosition;
        _rotation = spawnRotation;
        return true;
    }
    // Copies the settings together with the pointer to the log, so the counts of a retried run add
    // to those of the first.
    std::unique_ptr<ISessionMode> Retry() override { return std::make_unique<TestMode>(*this); }
    void Begin(GameSession&) override { ++m_log->begun; }
    void Tick(float) override { ++m_log->ticks; }
    void End() override { ++m_log->ended; }

private:
    std::shared_ptr<ModeLog> m_log;
};

class OnlineTestMode : public TestMode, public IOnlineSession {
public:
    using TestMode::TestMode;
    // Returned by reference, so the text is kept in a member and not built here.
    const std::string& pauseInfo() const override { return m_info; }

private:
    std::string m_info = "ROOM 2/8";
};

// The game booted headless at the physics step, with the build's content and
// scene files of the test's own beside the real ones.
class GameSessionTest : public GameplayTest::Fixture {
protected:
    std::unique_ptr<Platform::HeadlessRunner> runner;
    // The distance from each progress event in the order raised; the other two values are dropped.
    std::vector<float> progressKm;
    Platform::Event<float, float, float>::Token progressToken = 0;

    void SetUp() override {
        Fixture::SetUp();
        Platform::Time::setFixedDeltaTime(float(Step));
        // The component types have to be known before any scene or template using them is loaded.
        GameplayTest::RegisterComponentTypes();
        progressToken = GameEvents::runProgress.Add([this](float _km, float, float) { progressKm.push_back(_km); });
    }

    void TearDown() override {
        // The runner goes first, while the handler and the global settings the running game uses
        // are still in place. What follows is static state that would otherwise leak into the next
        // test: the waiting mode, the time scale, the audio pause and the content folder.
        runner.reset();
        GameEvents::runProgress.Remove(progressToken);
        GameSession::pendingMode.reset();
        Platform::Time::setTimeScale(1.0f);
        Platform::AudioListener::setPaused(false);
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Fixture::TearDown();
    }

    // Scene files of the test's own, beside the build's scenes, and the test
    // fixtures' templates and resources (under "Fixtures") beside the build's.
    void AddScenes(const std::map<std::string, std::string>& _scenes) {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(folder) / "content";
        const fs::path fixtures = fs::path(BENTFOLD_GAMEPLAY_FIXTURES) / "content";
        // These folders are made as real directories holding links to the build's entries, so
        // files can be added beside them without touching the build's content. Everything else is
        // linked as a whole.
        const std::vector<std::string> merged = {"scenes", "templates", "resources"};
        for (const fs::directory_entry& entry : fs::directory_iterator(BENTFOLD_CONTENT_DIR)) {
            const std::string name = entry.path().filename().string();
            if (std::find(merged.begin(), merged.end(), name) == merged.end()) {
                // create_symlink throws if the name already exists, so AddScenes() can be called
                // only once in a test.
                fs::create_symlink(entry.path(), root / name);
                continue;
            }
            fs::create_directories(root / name);
            for (const fs::directory_entry& inner : fs::directory_iterator(entry.path()))
                fs::create_symlink(inner.path(), root / name / inner.path().filename());
            if (fs::exists(fixtures / name / "Fixtures"))
                fs::create_symlink(fixtures / name / "Fixtures", root / name / "Fixtures");
        }
        // A scene's name should not match one of the build's, since that path is already a link to
        // the build's file.
        for (const auto& [name, text] : _scenes)
            ASSERT_TRUE(Platform::Files::WriteText((root / "scenes" / (name + ".json")).string(), text));
        // Switched only after the folder is complete; content loaded from here on comes from the
        // merged tree.
        Platform::Folder::Content().SetPath(root.string());
    }

    void Boot() {
        runner = std::make_unique<Platform::HeadlessRunner>(Step);
        Platform::SceneManager::LoadSceneAsync("Boot");
        // The name is tested first, so SceneFlow is asked for only once the garage is active. A
        // failed ASSERT leaves just this helper and not the test that called it.
        ASSERT_TRUE(RunUntil(
            [] { return Platform::Scenes::activeScene().name() == "Garage" && !GameServices::Get<SceneFlow>()->loading(); },
            200));
    }

    // Opens a drive and waits until the car is on the map.
    void StartDrive(std::unique_ptr<ISessionMode> _mode = nullptr) {
        // Has to be set before the load starts, because the session picks it up from there. Null
        // gives a drive without a test mode.
        GameSession::pendingMode = std::move(_mode);
        Flow().LoadGameplay();
        ASSERT_TRUE(RunUntil([] { return Session() && Session()->state() == SessionState::Driving; }, 600));
    }

    bool RunUntil(const std::function<bool()>& _done, int _frames) {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame.
        for (int i = 0; i < _frames; ++i) {
            if (_done()) return true;
            runner->RunFrame();
        }
        return _done();
    }
    // Rounded, not cut off, since a division by 0.01 can land just below a whole number. 1.5
    // seconds give 150 frames.
    void Seconds(double _seconds) { runner->RunFrames(int(std::lround(_seconds / Step))); }

    // Null while no session exists, which is why StartDrive() tests it before asking for the
    // state.
    static GameSession* Session() { return GameSession::current(); }
    static SceneFlow& Flow() { return *GameServices::Get<SceneFlow>(); }
    static PlayerProfile& Profile() { return *GameServices::Get<PlayerProfile>(); }
    static GameContent& Content() { return *GameServices::Get<GameContent>(); }
    static int64_t Coins() { return GameServices::Get<Wallet>()->coins(); }

    // A map of the catalogue with its own scene, selected for the next drive.
    const MapDefinition* SelectMap(const std::string& _id, const std::string& _scene,
                                   Platform::Vec3 _spawn = {0.0f, 0.5f, 0.0f}, float _yaw = 0.0f) {
        MapDefinition map;
        map.id = _id;
        map.displayName = _id;
        map.scene = _scene;
        map.spawnPosition = _spawn;
        map.spawnYaw = _yaw;
        Content().maps->maps.push_back(map);
        // Points at the catalogue's own entry, not at the local map, which is gone after the
        // return. Call this after Boot() and before StartDrive(), since it needs the services and
        // only affects the next drive.
        const MapDefinition* added = &Content().maps->maps.back();
        Profile().SelectMap(added);
        return added;
    }

    static float Yaw(const Platform::Transform& _transform) { return Platform::EulerAngles(_transform.rotation()).y; }

    // Joining the messages lets a comparison with "" print the errors themselves when it fails.
    static std::string Errors(const Platform::LogCapture& _capture) {
        std::string text;
        for (const auto& line : _capture.lines()) {
            if (line.level == Platform::LogLevel::Error) text += line.text + "\n";
        }
        return text;
    }

    // Looks at all loaded scenes, not only the active one.
    static bool SceneLoaded(const std::string& _name) {
        for (const Platform::Scene& scene : Platform::Scenes::loadedScenes()) {
            if (scene.name() == _name) return true;
        }
        return false;
    }

    // Gas held on the on-screen pedal for _seconds.
    void DriveFor(double _seconds) {
        // The pedal stays down through all the frames and is let go at the end, so the car may
        // still be rolling when this returns.
        Session()->driver()->touch.gas = true;
        Seconds(_seconds);
        Session()->driver()->touch.gas = false;
    }

    static Vehicles::VehicleTelemetry& Telemetry(Vehicles::VehicleController& _car) {
        return *_car.gameObject().GetComponent<Vehicles::VehicleTelemetry>();
    }
};


} // namespace SessionRig
