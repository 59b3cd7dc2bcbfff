/*
 * Builds a two-category career, lays it over the program's content and gives UI tests the means to
 * reach and read the running game. SetUp writes the catalogue from Catalog as JSON next to the
 * maps and vehicles, so the stages a test sees have been read back from those files. The lookups
 * search the live program at each call instead of keeping pointers, because loading a scene
 * replaces the screens. Waiting methods such as InStage and Finished run frames until a condition
 * holds or a limit is reached, and the HUD may be touched after they succeed.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CareerContent.h"
#include "HudDriveSupport.h"
#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/ui/ResultPanel.h"
#include "features/scenarios/ui/ScenarioHud.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "features/scenarios/ui/ScenariosScreen.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/ui/garage/GarageScreen.h"
#include "platform/json/Json.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Element.h"
#include "platform/ui/TextElement.h"

namespace CareerUiTest {

using Bentfold::Scenarios::ScenarioCatalog;
using Bentfold::Scenarios::ScenarioCategory;
using Bentfold::Scenarios::ScenarioMode;
using Bentfold::Scenarios::ScenarioPhase;
using Bentfold::Scenarios::ScenarioStage;
using Bentfold::Scenarios::ScenarioType;
using Bentfold::Scenarios::UI::ResultPanel;
using Bentfold::Scenarios::UI::ScenarioHud;
using Bentfold::Scenarios::UI::ScenarioUi;
using Bentfold::Scenarios::UI::ScenariosScreen;

// The test's career: "yard", two crate stages won on their first running frame (the first with
// one star and 90 coins, the second with three) whose category gives "reward_car", and "drive",
// a stage of every type on the test ground, some with gates 950 m and 1.5 km ahead.
inline ScenarioCatalog Catalog() {
    using CareerTest::OpenStage;
    using CareerTest::Stage;
    // Works on its own copy of the stage and returns it, so a call can wrap the helper that makes
    // the stage. "Push Off" gives the brief "Practice: Push Off.".
    auto titled = [](ScenarioStage _stage, const char* _en, const char* _ru) {
        _stage.title = {_en, _ru};
        _stage.brief = {std::string("Practice: ") + _en + ".", std::string("Тренировка: ") + _ru + "."};
        return _stage;
    };
    ScenarioStage push = titled(OpenStage("yard_push", ScenarioType::Bulldozer), "Push Off", "Толчок");
    // The yard stages are rated by time: a win on the first frame is under both 200 and 100, which
    // gives the finish stage three stars. No time is under -1, so this one stays at one star.
    push.star2 = push.star3 = -1.0f;
    push.reward = 90;
    ScenarioStage finish = titled(OpenStage("yard_finish", ScenarioType::Bulldozer), "Clean Yard", "Чистый двор");
    finish.star2 = 200.0f;
    finish.star3 = 100.0f;
    ScenarioCategory yard = CareerTest::Category("yard", {push, finish}, "reward_car");
    yard.title = {"Yard Work", "Работа во дворе"};
    yard.description = {"Push crates around the yard and win a car.", "Толкайте ящики по двору и выиграйте машину."};
    yard.color = {0.2f, 0.7f, 0.35f, 1.0f};

    ScenarioStage run = titled(Stage("drive_run", ScenarioType::CheckpointRun), "Long Run", "Долгий заезд");
    // The first point is the start and the other two are gates, which is why the HUD reads
    // "Checkpoint 0/2". The distance to the first gate is 750 - (-200) = 950 m.
    run.path = {{0.0f, 0.0f, -200.0f}, {0.0f, 0.0f, 750.0f}, {0.0f, 0.0f, 760.0f}};
    run.timeLimit = 12.0f;
    run.star2 = 10.0f;
    run.star3 = 8.0f;
    ScenarioStage open = titled(Stage("drive_free", ScenarioType::CheckpointRun), "Free Run", "Свободный заезд");
    open.path = {{0.0f, 0.0f, -200.0f}, {0.0f, 0.0f, 1300.0f}, {0.0f, 0.0f, 1310.0f}};
    // Zero means no limit, so the clock of this stage counts up. Its first gate is 1300 + 200 =
    // 1500 m away, far enough to be written in kilometres.
    open.timeLimit = 0.0f;
    ScenarioStage race = titled(Stage("drive_race", ScenarioType::Race), "Loop Race", "Гонка по кругу");
    race.loop = true;
    race.laps = 3;
    // For a race the target and star values are places, and first place meets all three.
    race.target = 1.0f;
    race.star2 = race.star3 = 1.0f;
    ScenarioStage drift = titled(OpenStage("drive_drift", ScenarioType::Drift), "Sideways", "Боком");
    // Points are better when higher, so these thresholds rise, while the star times of a run fall
    // from 10 to 8.
    drift.target = 3000.0f;
    drift.star2 = 5000.0f;
    drift.star3 = 8000.0f;
    ScenarioStage crash = titled(OpenStage("drive_crash", ScenarioType::CrashTest), "Crumple", "Вмятина");
    crash.target = 2000.0f;
    crash.star2 = 3500.0f;
    crash.star3 = 5000.0f;
    ScenarioStage air = titled(OpenStage("drive_air", ScenarioType::Stunt), "Air Time", "В воздухе");
    ScenarioStage load = titled(Stage("drive_load", ScenarioType::Delivery), "Fragile Load", "Хрупкий груз");
    load.damageLimit = 3.0f;
    ScenarioStage crates = titled(OpenStage("drive_crates", ScenarioType::Bulldozer), "Crates", "Ящики");
    crates.target = 4.0f;
    ScenarioCategory drive =
        CareerTest::Category("drive", {run, open, race, drift, crash, air, load, crates});
    drive.title = {"Driving School", "Автошкола"};
    drive.description = {"Every kind of stage once.", "Каждый вид этапа по разу."};
    drive.color = {0.15f, 0.45f, 0.95f, 1.0f};
    drive.icon = "\xEE\xA1\xA9";

    ScenarioCatalog catalog;
    // The order matters to CategoryOf, which falls back to the first category, here the yard.
    catalog.categories = {yard, drive};
    return catalog;
}

// The program over the build's content with the test's career, maps on the test ground and the
// reward car; the garage is booted for real and driven by scripted touches on a manual clock.
class Rig : public HudDrive::Fixture {
protected:
    void SetUp() override {
        HudDrive::Fixture::SetUp();
        // Both ids lead to the same scene and spawn point, so a stage runs on the same ground
        // whichever of the two maps it names.
        const std::string maps = R"({"maps": [
            {"id": "Polygon", "displayName": "Polygon", "scene": "scenes/TestGround",
             "preview": "Maps/Polygon/Preview.png", "spawnPosition": [0, 0.5, 0]},
            {"id": "TestTrack", "displayName": "Test track", "scene": "scenes/TestGround",
             "preview": "Maps/Quarry/Preview.png", "spawnPosition": [0, 0.5, 0]}], "unlisted": []})";
        // The overlay is written under the fixture's folder, after the base SetUp and before a
        // test starts the program. Paths are relative to the content root and have to match the
        // ones the program reads.
        CareerTest::OverlayContent((std::filesystem::path(folder) / "content").string(),
                                   {{"resources/Content/Maps.json", maps},
                                    {"resources/Content/Vehicles.json", CareerTest::VehiclesWithRewardCar()},
                                    {"resources/ScenarioCatalog.json", Platform::Json::Write(Catalog())}});
    }

    // A screen without a root counts as no garage, so callers can use root() on a non-null result
    // without checking it again.
    static Bentfold::UI::GarageScreen* Garage() {
        auto found = Platform::Scenes::FindObjectsOfType<Bentfold::UI::GarageScreen>();
        return found.empty() || !found[0]->root() ? nullptr : found[0];
    }
    // The scene's name alone is not enough: the flow may still be loading, or the screen may not
    // have built its root yet. The pointer starts as null, so a missing flow service reads as not
    // in the garage.
    static bool InGarage() {
        Bentfold::SceneFlow* flow = nullptr;
        Bentfold::GameServices::TryGet(flow);
        return Platform::Scenes::activeScene().name() == "Garage" && flow && !flow->loading() && Garage();
    }
    static ScenariosScreen* Career() { return Garage() ? ScenariosScreen::On(*Garage()->root()) : nullptr; }
    // Returns a reference into the service's catalogue, so the catalogue has to be loaded and hold
    // at least one category. An unknown id marks the test as failed and yields the first category.
    static const ScenarioCategory& CategoryOf(const std::string& _id) {
        for (const ScenarioCategory& category : Bentfold::Scenarios::ScenarioService::catalog()->categories) {
            if (category.id == _id) return category;
        }
        // ADD_FAILURE lets the function go on to its return; the fatal GoogleTest macros work only
        // in functions that return void.
        ADD_FAILURE() << "no category " << _id;
        return Bentfold::Scenarios::ScenarioService::catalog()->categories.front();
    }
    // An unknown category is reported by CategoryOf first, and the search then goes on in the
    // first category, so one wrong name can give two failures.
    static const ScenarioStage& StageOf(const std::string& _category, const std::string& _id) {
        for (const ScenarioStage& stage : CategoryOf(_category).stages) {
            if (stage.id == _id) return stage;
        }
        ADD_FAILURE() << "no stage " << _id;
        return CategoryOf(_category).stages.front();
    }
    static ScenarioMode* Mode() { return ScenarioMode::current(); }
    // Dereferences the HUD without a check, so it is for use once a stage has its HUD, as after
    // InStage.
    static ScenarioHud& CareerHud() { return *ScenarioUi::hud(); }

    // Waits until the stage's car stands on its map with the HUD and the career part over it.
    bool InStage(const std::string& _stage) {
        return RunUntil(
            [&] {
                Bentfold::SceneFlow* flow = nullptr;
                Bentfold::GameServices::TryGet(flow);
                // The order protects the calls: session and mode are tested for null before they
                // are used. Comparing the mode's session and the HUD's mode with the current ones
                // keeps leftovers of an earlier stage from passing.
                return Session() && Hud() && Mode() && Mode()->stage().id == _stage && Mode()->session() == Session() &&
                       CareerHud().mode() == Mode() && Session()->vehicle() && flow && !flow->loading();
            },
            900);
    }
    // Waits for the stage's end and its result panel.
    ResultPanel* Finished() {
        // The wait's result is dropped, so a stage that does not end in time shows up as a null
        // panel, which the caller has to check.
        RunUntil([] { return ScenarioUi::hud()->result() != nullptr; }, 900);
        return CareerHud().result();
    }

    // The game speaks the language from now on; the garage is built again in it when it stands.
    void Speak(Bentfold::Language _language) {
        Bentfold::SettingsService& settings = Settings();
        // Any language but Russian is stored as "English".
        settings.values().language = _language == Bentfold::Language::Russian ? "Russian" : "English";
        settings.Commit();
        Frame();
    }
    void ReloadGarage() {
        Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGarage();
        // InGarage cannot tell the old garage from the new one, so frames run before the wait to
        // let the load begin.
        Frames(2);
        // A failed ASSERT leaves this method only; the calling test goes on unless it checks for
        // the failure itself.
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 900));
        Frames(2);
    }

    // The garage's career tile.
    static Platform::Ui::Element* Tile() {
        return Garage() ? Garage()->root()->Q("nav-tile--sc-tab") : nullptr;
    }
    static std::string TextOf(const Platform::Ui::Element* _e) {
        auto* text = dynamic_cast<const Platform::Ui::TextElement*>(_e);
        return text ? text->text() : std::string("<none>");
    }
    static bool Shown(const Platform::Ui::Element& _e) {
        // Hiding a parent hides its children, so the whole chain up to the root is checked.
        // Opacity and position are not considered: a fully faded element still counts as shown.
        for (const Platform::Ui::Element* at = &_e; at; at = at->parent()) {
            if (at->HasClass("hidden") || at->resolvedStyle().display == Platform::Ui::Display::None) return false;
        }
        return true;
    }
    // UI time now, in the panel's milliseconds.
    std::int64_t Now() { return panel().scheduler().now().value_or(0); }
};

} // namespace CareerUiTest
