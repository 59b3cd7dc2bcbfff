/*
 * Plays one stage of the "drive" category per case and compares the HUD with the texts and
 * visibility listed for it. Begin hands the mode to the drive and waits for the stage, after which
 * the test steps through countdown, start and running. The steps depend on each other, since every
 * run of frames moves the same clock that later checks rely on. Two checkpoint runs go further:
 * they raise the mode's events by hand to see the pops, then follow the clock, one of them to the
 * result panel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CareerUiRig.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "features/scenarios/ui/ArrowShape.h"
#include "game/vehicles/VehicleController.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Label.h"

namespace CareerUiTest {

namespace {

using Bentfold::Scenarios::ScenarioStrings;
using Platform::Ui::Element;

// One row of the table: the stage, the screen size and what the HUD should read there. Stage ids
// have to exist in the "drive" category of Catalog.
struct HudCase {
    const char* stage;
    int width;
    int height;
    // What the plate reads after the start.
    const char* progress;
    // Empty for a stage with one line; the element then has to be hidden, not merely blank.
    const char* progress2;
    // True for drift, crash, stunt and crate stages, which fill up towards an amount; runs, races
    // and deliveries show none.
    bool bar;
    // The arrow's distance and target texts; empty when no arrow is shown.
    const char* distance;
    // Compared only when a distance is given.
    const char* target;
};

// GoogleTest needs unique names of letters, digits and underscores. The size is part of the name
// because the race runs twice: "drive_race_1280x720" and "drive_race_2400x1080".
std::string CaseName(const ::testing::TestParamInfo<HudCase>& _info) {
    return std::string(_info.param.stage) + "_" + std::to_string(_info.param.width) + "x" +
           std::to_string(_info.param.height);
}

class CareerHudTest : public Rig, public ::testing::WithParamInterface<HudCase> {
protected:
    // Needs the program to be started already. Ownership of the new mode goes to StartDrive, so
    // the reference returned is looked up from the running stage afterwards.
    ScenarioMode& Begin() {
        const ScenarioStage& stage = StageOf("drive", GetParam().stage);
        StartDrive(std::make_unique<ScenarioMode>(CategoryOf("drive"), stage));
        EXPECT_TRUE(InStage(GetParam().stage));
        return *Mode();
    }
    // Texts come in child order, which is the order in which the pops were added.
    std::vector<std::string> PopTexts() {
        std::vector<std::string> texts;
        for (const std::shared_ptr<Element>& pop : CareerHud().popLayer()->children()) texts.push_back(TextOf(pop.get()));
        return texts;
    }
};

// The countdown 3, 2, 1 once each and GO; the clock, the two lines and the bar of the stage's type;
// the arrow and its texts only while running; the pops of the mode's events.
TEST_P(CareerHudTest, CountdownClockLinesArrowAndPops) {
    const HudCase& c = GetParam();
    Start({c.width, c.height});
    ScenarioMode& mode = Begin();
    ScenarioHud& hud = CareerHud();
    ASSERT_NE(hud.layer(), nullptr);
    // The title is compared with the English text, so the case relies on the game running in
    // English.
    EXPECT_EQ(hud.stageTitle()->text(), mode.stage().title.en);
    EXPECT_TRUE(Shown(*hud.plate()));
    EXPECT_EQ(Shown(*hud.bar()), c.bar);

    // The count label pops each whole second once; the arrow waits for the start.
    std::vector<std::string> counts;
    std::string last;
    // The label is read before each frame, and the loop ends with the countdown phase, so the
    // "GO!" text is left to the checks below.
    while (mode.phase() == ScenarioPhase::Countdown) {
        const std::string text = hud.count()->text();
        // A digit stays for many frames but is recorded on the change alone. One that came back
        // after another text would be recorded again and break the 3, 2, 1 comparison.
        if (hud.count()->HasClass("sc-hud__count--num") && text != last) counts.push_back(text);
        last = text;
        EXPECT_FALSE(Shown(*hud.arrowBox())) << "no arrow in the countdown";
        Frame();
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    Frames(3);
    EXPECT_EQ(hud.count()->text(), "GO!");
    EXPECT_TRUE(hud.count()->HasClass("sc-hud__count--go"));
    EXPECT_TRUE(hud.count()->HasClass("sc-hud__count--pop"));
    Frames(45);
    EXPECT_TRUE(hud.count()->HasClass("sc-hud__count--fade"));

    // Brings the labels up to the mode's present values. No frame runs between this and the reads
    // below, so the texts and the mode's times belong to the same moment.
    hud.Tick();
    EXPECT_EQ(hud.progress()->text(), c.progress);
    EXPECT_EQ(hud.progress2()->text(), c.progress2);
    EXPECT_EQ(Shown(*hud.progress2()), std::string(c.progress2) != "");
    // Negative when the stage has no limit; the clock then shows the elapsed time. The value also
    // picks the branch for the clock's course further down.
    const float left = mode.timeLeft();
    EXPECT_EQ(hud.timer()->text(), ScenarioStrings::Time(left >= 0.0f ? left : mode.elapsed()));
    EXPECT_FALSE(hud.timer()->HasClass("sc-hud__timer--low"));

    if (std::string(c.distance).empty()) {
        EXPECT_FALSE(Shown(*hud.arrowBox()));
    } else {
        ASSERT_TRUE(Shown(*hud.arrowBox()));
        EXPECT_EQ(hud.distance()->text(), c.distance);
        EXPECT_EQ(hud.target()->text(), c.target);
        const Platform::Vec3 target = *mode.nextTarget();
        const Platform::Vec3 car = Session()->vehicle()->transform().position();
        // The direction is taken from the car to the target, but the turn is measured against the
        // camera's forward, both on the ground plane. Using the car's heading would fail whenever
        // the camera looks another way.
        const Platform::Vec3 forward = Platform::Camera::main()->transform().forward();
        const float angle = ScenarioHud::ArrowAngle({target.x - car.x, target.z - car.z}, {forward.x, forward.z});
        // An arrow whose rotation was never set reads 1e9 and fails, even where the expected angle
        // is 0.
        EXPECT_NEAR(hud.arrow()->inlineStyle().rotate.value_or(1e9f), angle, 1e-3f);
    }

    if (mode.stage().id == "drive_race") Shots("career-hud-race");
    // The pops and the clock's course once, on the timed and the untimed run.
    if (mode.stage().type != ScenarioType::CheckpointRun) return;

    // Pops: a gate, a lost combo, a strong and a medium crash.
    mode.gatePassed.Raise();
    // No frame runs between the raises and the reading of the texts, so the HUD has to add its
    // pops inside Raise.
    mode.comboLost.Raise();
    mode.crashScored.Raise(Bentfold::Vehicles::ImpactLevel::Strong, 750);
    mode.crashScored.Raise(Bentfold::Vehicles::ImpactLevel::Medium, 200);
    EXPECT_EQ(PopTexts(), (std::vector<std::string>{"Checkpoint!", "Combo lost!", "+750", "+200"}));
    // The copied list shares ownership of the pops, so they keep their index and can be inspected
    // whatever happens to the layer.
    std::vector<std::shared_ptr<Element>> pops = CareerHud().popLayer()->children();
    ASSERT_EQ(pops.size(), 4u);
    EXPECT_TRUE(pops[0]->HasClass("sc-pop--gate"));
    EXPECT_TRUE(pops[1]->HasClass("sc-pop--bad"));
    EXPECT_TRUE(pops[2]->HasClass("sc-pop--big"));
    EXPECT_TRUE(pops[3]->HasClass("sc-pop--crash"));
    Frames(3);
    EXPECT_TRUE(pops[0]->HasClass("sc-pop--in"));
    Frames(60);
    EXPECT_TRUE(pops[0]->HasClass("sc-pop--out"));
    Frames(40);
    EXPECT_TRUE(CareerHud().popLayer()->children().empty()) << "pops leave after 1.5 s";

    // The clock: a limit counts down and is low under 10 s while running; no limit counts up.
    if (left >= 0.0f) {
        // The run has a 12 s limit, so a little over two seconds have to pass. Waiting for 9.9 and
        // not 10 keeps the check clear of the boundary.
        ASSERT_TRUE(RunUntil([&] { return mode.timeLeft() < 9.9f; }, 600));
        hud.Tick();
        EXPECT_TRUE(hud.timer()->HasClass("sc-hud__timer--low"));
        EXPECT_EQ(hud.timer()->text(), ScenarioStrings::Time(mode.timeLeft()));

        // Time up: the plate and the arrow go; the panel gives the reason and the time, no stars,
        // coins or ad, and only Garage and Retry.
        ResultPanel* panel = Finished();
        // Finished gives null when its wait runs out, and everything below reads the panel.
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->outcome().won);
        EXPECT_FALSE(Shown(*hud.plate()));
        EXPECT_FALSE(Shown(*hud.arrowBox()));
        Element& window = panel->window();
        EXPECT_EQ(TextOf(window.Q("sc-result__reason")), "Time is up");
        EXPECT_EQ(TextOf(window.Q("sc-result__title")), "Failed");
        EXPECT_TRUE(window.Q("sc-result__title")->HasClass("sc-result__title--lose"));
        EXPECT_TRUE(panel->root().Q("sc-result__burst")->HasClass("sc-result__burst--lose"));
        // A null result means that the part was not built at all, which is stricter than being
        // hidden.
        EXPECT_EQ(window.Q("sc-result__star"), nullptr);
        EXPECT_EQ(window.Q("sc-result__coins"), nullptr);
        EXPECT_EQ(window.Q("sc-result__ad"), nullptr);
        EXPECT_EQ(window.Q("sc-result__record"), nullptr);
        EXPECT_EQ(TextOf(window.Q("sc-result__value")), ScenarioStrings::Time(mode.elapsed()));
        EXPECT_NE(ButtonOf(panel->root(), "sc.result.garage"), nullptr);
        EXPECT_NE(ButtonOf(panel->root(), "sc.result.retry"), nullptr);
        EXPECT_EQ(ButtonOf(panel->root(), "sc.result.next"), nullptr);
        const float angle = panel->burstAngle();
        Frames(10);
        EXPECT_GT(panel->burstAngle(), angle) << "the rays turn";
    } else {
        Frames(30);
        hud.Tick();
        EXPECT_EQ(hud.timer()->text(), ScenarioStrings::Time(mode.elapsed()));
        // Keeps a clock that stands still at zero from passing, since text and elapsed time would
        // agree there too.
        EXPECT_NE(hud.timer()->text(), "0:00.0");
        EXPECT_FALSE(hud.timer()->HasClass("sc-hud__timer--low"));
    }
}

// Distances follow from the catalogue: the long run starts at z = -200 with its first gate at 750,
// so 950 m. A changed path, limit or target in Catalog has to be matched here.
INSTANTIATE_TEST_SUITE_P(
    Types, CareerHudTest,
    ::testing::Values(HudCase{"drive_run", 1280, 720, "Checkpoint 0/2", "", false, "950 M", "CHECKPOINT"},
                      HudCase{"drive_free", 1280, 720, "Checkpoint 0/2", "", false, "1.5 KM", "CHECKPOINT"},
                      HudCase{"drive_race", 1280, 720, "Place 1/1", "Lap 1/3", false, "10 M", "CHECKPOINT"},
                      HudCase{"drive_race", 2400, 1080, "Place 1/1", "Lap 1/3", false, "10 M", "CHECKPOINT"},
                      HudCase{"drive_drift", 1280, 720, "0 / 3 000", "", true, "", ""},
                      HudCase{"drive_crash", 1280, 720, "0 / 2 000", "", true, "", ""},
                      HudCase{"drive_air", 1280, 720, "Air 0.0 / 0.0 s", "", true, "", ""},
                      HudCase{"drive_load", 1280, 720, "Checkpoint 0/2", "Hits 0/3", false, "10 M", "CHECKPOINT"},
                      HudCase{"drive_crates", 1280, 720, "Crates 0/4", "", true, "200 M", "ZONE"}),
    CaseName);

} // namespace

} // namespace CareerUiTest
