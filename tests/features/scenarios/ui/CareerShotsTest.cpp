/*
 * Draws the career's screens at two resolutions and in two languages, saves each picture and
 * checks its layout for overflow. Both languages run in one program, so progress carries over: the
 * English pass wins the first stage, which opens the second, and the Russian pass goes on from
 * there. The selected stage and the picture names therefore depend on the language, and English
 * has to come first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CareerUiRig.h"
#include "ScreenshotSupport.h"
#include "game/core/localization/Loc.h"
#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"

namespace CareerUiTest {

namespace {

using Platform::Ui::Element;

class CareerShots : public Rig, public ::testing::WithParamInterface<HudDrive::Size> {
protected:
    // Draws a frame, writes "career-<name>-<resolution>.png" and checks that every shown box under
    // _root lies inside its parent and every text fits.
    void ShotOf(Element& _root, const std::string& _name) {
        Frames(2);
        const std::string name = "career-" + _name + "-" + HudDrive::SizeName(size);
        panel().Validate();
        UiTest::ExpectNothingOverflows(_root, program->screenUi()->measurer(), name);
        std::optional<Platform::Image> image = program->renderer()->ReadPixels();
        // Stops here without an image, since the lines below dereference it.
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width(), size.width);
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + name + ".png")) << name;
    }
};

// The career screen's category list, a stage's details, a locked stage and a stage's result
// panel, drawn by the program in English and Russian.
TEST_P(CareerShots, ListDetailsLockedStageAndResultInBothLanguages) {
    Start(GetParam());
    for (const Bentfold::Language language : {Bentfold::Language::English, Bentfold::Language::Russian}) {
        const std::string lang = language == Bentfold::Language::Russian ? "ru" : "en";
        SCOPED_TRACE(lang);
        Speak(language);
        // Gives a garage in the new language with the career closed, so that the tile can be
        // tapped.
        ReloadGarage();
        ASSERT_EQ(Bentfold::Loc::language(), language);
        ASSERT_NE(Tile(), nullptr);
        Tap(*Tile());
        Frames(40);
        ScenariosScreen* career = Career();
        ASSERT_NE(career, nullptr);
        EXPECT_EQ(career->title().text(), Bentfold::Loc::Get("sc.title"));
        ShotOf(*Garage()->root(), "list-" + lang);

        std::vector<Element*> cards = career->layer().Query("sc-cat");
        ASSERT_EQ(cards.size(), 2u);
        Tap(*cards[0]);
        Frames(40);
        ASSERT_NE(career->details(), nullptr);
        // The first stage at first; once it has a star, the second.
        const ScenarioStage& chosen = CategoryOf("yard").stages[lang == "en" ? 0 : 1];
        EXPECT_EQ(career->selected(), &chosen);
        EXPECT_EQ(TextOf(career->details()->Q("sc-details__title")), chosen.title.value());
        ShotOf(*Garage()->root(), "stage-" + lang);

        Tap(*career->stageCards()[1]);
        Frames(30);
        // The same tap shows a locked stage in the first pass and an open one in the second, hence
        // the two names.
        ShotOf(*Garage()->root(), (lang == "en" ? "locked-" : "second-") + lang);

        Tap(*career->stageCards()[0]);
        Frames(4);
        Element* start = career->details()->Q("sc-start");
        ASSERT_NE(start, nullptr);
        Tap(*start);
        ASSERT_TRUE(InStage("yard_push"));
        ResultPanel* panel = Finished();
        ASSERT_NE(panel, nullptr);
        // The stars and the coin count must have finished, or the picture would show a
        // half-counted sum; the check below confirms it.
        Frames(170);
        EXPECT_TRUE(panel->window().Q("sc-result__coins")->HasClass("sc-result__coins--done"));
        // The result panel hangs in the gameplay HUD, so the check starts at that root and not at
        // the garage's.
        ShotOf(*Hud()->root(), "result-" + lang);
        Tap(*ButtonOf(panel->root(), "sc.result.garage"));
        ASSERT_TRUE(RunUntil([] { return InGarage(); }, 900));
        // After a stage the career reopens by itself shortly after the garage loads. These frames
        // let that happen, so the reload at the start of the next pass does not open it again.
        Frames(4);
    }
}

// A wide 20:9 screen and a 16:9 one, each run as a test of its own with fresh parameters.
INSTANTIATE_TEST_SUITE_P(Screens, CareerShots,
                         ::testing::Values(HudDrive::Size{2400, 1080}, HudDrive::Size{1280, 720}),
                         [](const ::testing::TestParamInfo<HudDrive::Size>& _info) {
                             return HudDrive::SizeName(_info.param);
                         });

} // namespace

} // namespace CareerUiTest
