/*
 * Boots the game without a window for career tests and gives them short calls to launch a stage,
 * run frames and look at the outcome. Start writes the test content, boots and waits for the
 * garage; Launch then starts a stage and waits for its session, and Go waits until the countdown
 * is over. The waiting goes through RunUntil, which advances the runner frame by frame. The static
 * helpers read the current mode, session and services afresh at each call, so they follow a change
 * of scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CareerContent.h"
#include "GameplayTestSupport.h"
#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "features/scenarios/service/ScenarioService.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioListener.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/json/Json.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace CareerTest {

using Bentfold::Scenarios::ScenarioCatalog;
using Bentfold::Scenarios::ScenarioCategory;
using Bentfold::Scenarios::ScenarioMode;
using Bentfold::Scenarios::ScenarioPhase;
using Bentfold::Scenarios::ScenarioStage;
using Bentfold::Scenarios::ScenarioType;
using Platform::Vec3;

// The game booted headless as the program boots it, with the test's catalog (or
// none), a reward-only second car "reward_car", the props "crate" (an empty
// object) and the map "TestTrack" on the test ground, all beside the build's content.
class CareerFixture : public GameplayTest::Fixture {
protected:
    // Seconds of one frame. The physics step and the runner share it, and the frame limits below
    // count in it: 300 frames are 3 seconds.
    static constexpr double Step = 0.01;

    // Empty until Start makes it, so nothing that runs frames may be called before Start.
    std::unique_ptr<Platform::HeadlessRunner> runner;

    void SetUp() override {
        Fixture::SetUp();
        Platform::Time::setFixedDeltaTime(float(Step));
        GameplayTest::RegisterComponentTypes();
    }

    // The runner goes first, while the content and the base fixture it ran on are still there. The
    // pending mode, time scale, audio pause and content path are static and would reach the next
    // test, so they are put back by hand. The base is torn down last, the reverse of SetUp.
    void TearDown() override {
        runner.reset();
        Bentfold::Gameplay::GameSession::pendingMode.reset();
        Platform::Time::setTimeScale(1.0f);
        Platform::AudioListener::setPaused(false);
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Fixture::TearDown();
    }

    // The content with _catalog as "ScenarioCatalog" (none: no such resource), the hook run, the game booted.
    void Start(const ScenarioCatalog* _catalog) {
        // Paths relative to the content folder, with the text of each file. Both maps use the same
        // scene, so a stage on either runs on the same ground.
        std::map<std::string, std::string> files = {
            {"resources/Content/Maps.json",
             R"({"maps": [{"id": "Polygon", "displayName": "Polygon", "scene": "scenes/TestGround",
                 "spawnPosition": [0, 0.5, 0]},
                {"id": "TestTrack", "displayName": "Test track", "scene": "scenes/TestGround",
                 "spawnPosition": [0, 0.5, 0]}], "unlisted": []})"},
            {"resources/Content/Props.json",
             R"({"maxSpawned": 20, "props": [{"id": "crate", "displayName": "Crate", "template": "templates/Test/Crate"}]})"},
            {"templates/Test/Crate.json", R"({"name": "Crate", "components": []})"},
            {"resources/Content/Vehicles.json", VehiclesWithRewardCar()},
        };
        // The catalog goes through JSON and is read back by the game, so the stages that run are
        // the service's own copies, not the test's objects.
        if (_catalog) files["resources/ScenarioCatalog.json"] = Platform::Json::Write(*_catalog);
        OverlayContent((std::filesystem::path(folder) / "content").string(), files, _catalog == nullptr);
        // Drops assets an earlier test no longer uses before the service and the boot read the new
        // content.
        Platform::Assets::UnloadUnusedAssets();
        Bentfold::Scenarios::ScenarioService::Init();
        runner = std::make_unique<Platform::HeadlessRunner>(Step);
        Platform::SceneManager::LoadSceneAsync("Boot");
        // A failed ASSERT leaves Start but not the test that called it.
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 300));
    }

    // The scene's name alone is not enough: the scene flow must exist and have finished loading.
    // The order matters, as flow is null until TryGet has filled it.
    static bool InGarage() {
        Bentfold::SceneFlow* flow = nullptr;
        return Platform::Scenes::activeScene().name() == "Garage" && Bentfold::GameServices::TryGet(flow) &&
               !flow->loading();
    }

    // Starts the stage through the service and waits for its countdown.
    ScenarioMode& Launch(const std::string& _category, const std::string& _stage) {
        // The pointers lead into the service's catalog, and both ids must be found there, since
        // the launch dereferences them. The category is compared as well, so two categories may
        // use the same stage id.
        const ScenarioCatalog* catalog = Bentfold::Scenarios::ScenarioService::catalog();
        EXPECT_NE(catalog, nullptr);
        const ScenarioCategory* category = nullptr;
        const ScenarioStage* stage = nullptr;
        for (const ScenarioCategory& c : catalog->categories) {
            for (const ScenarioStage& s : c.stages) {
                if (c.id == _category && s.id == _stage) {
                    category = &c;
                    stage = &s;
                }
            }
        }
        EXPECT_NE(stage, nullptr) << _stage;
        Bentfold::Scenarios::ScenarioService::Launch(*category, *stage);
        // A mode can exist before the session it belongs to, so the wait ends when both are there
        // and the mode holds the current session. At most 900 frames, 9 seconds.
        EXPECT_TRUE(RunUntil([] { return Mode() && Session() && Mode()->session() == Session(); }, 900));
        return *Mode();
    }

    // The countdown over, the rules running.
    void Go() {
        // Needs a mode, so it comes after Launch. It accepts whatever phase follows the countdown,
        // including a stage already decided.
        ASSERT_TRUE(RunUntil([] { return Mode()->phase() != ScenarioPhase::Countdown; }, 400));
    }

    // Tests the condition before each frame and once more after the last. A condition that already
    // holds runs no frame, and one met by the final frame still counts.
    bool RunUntil(const std::function<bool()>& _done, int _frames) {
        for (int i = 0; i < _frames; ++i) {
            if (_done()) return true;
            runner->RunFrame();
        }
        return _done();
    }
    // Rounded to the nearest frame, as the division by 0.01 can land just below a whole number;
    // 1.5 seconds are 150 frames.
    void Seconds(double _seconds) { runner->RunFrames(int(std::lround(_seconds / Step))); }

    // Drives with the gas held until the stage is decided or _seconds pass.
    void DriveUntilDecided(double _seconds) {
        // The gas is released at the end whether the stage was decided or the time ran out, so the
        // caller has to look at the phase to tell which.
        Session()->driver()->touch.gas = true;
        RunUntil([] { return Mode()->phase() == ScenarioPhase::Won || Mode()->phase() == ScenarioPhase::Lost; },
                 int(_seconds / Step));
        Session()->driver()->touch.gas = false;
    }

    // Null while no stage is on; the helpers and waits that look at the phase need it set.
    static ScenarioMode* Mode() { return ScenarioMode::current(); }
    static bool Decided() { return Mode()->phase() == ScenarioPhase::Won || Mode()->phase() == ScenarioPhase::Lost; }
    static Bentfold::Gameplay::GameSession* Session() { return Bentfold::Gameplay::GameSession::current(); }
    static Bentfold::Vehicles::VehicleController* Car() { return Session() ? Session()->vehicle() : nullptr; }
    static int64_t Coins() { return Bentfold::GameServices::Get<Bentfold::Wallet>()->coins(); }
    static bool Owns(const std::string& _car) {
        for (const auto& save : Bentfold::GameServices::Get<Bentfold::SaveService>()->data().vehicles) {
            if (save.id == _car) return true;
        }
        return false;
    }
    // Null when the stage has no record yet. The pointer leads into the progress data, so fetch it
    // again after another run.
    static const Bentfold::Scenarios::ScenarioProgress::StageRecord* Record(const std::string& _stage) {
        for (const auto& record : Bentfold::Scenarios::ScenarioProgress::instance().data().stages) {
            if (record.id == _stage) return &record;
        }
        return nullptr;
    }
    // Raises the damage component's impact event directly, so a hit of a chosen level needs no
    // collision.
    static void Impact(Bentfold::Vehicles::ImpactLevel _level) {
        Car()->gameObject().GetComponent<Bentfold::Vehicles::VehicleDamage>()->impact.Raise(_level, 1000.0f);
    }
    // Every node of the car, wheels included, given _velocity more.
    static void Push(Vec3 _velocity) {
        // The wheels hang on bodies of their own, so frame and wheels get the same velocity,
        // without spin; pushing the frame alone would pull it against its wheels.
        Bentfold::Vehicles::VehicleController& car = *Car();
        const Vec3 center = car.transform().position();
        car.frame()->AddRigidVelocity(_velocity, {}, center);
        for (const auto& wheel : car.wheels()) wheel->attachedBody()->AddRigidVelocity(_velocity, {}, center);
    }
};

} // namespace CareerTest
