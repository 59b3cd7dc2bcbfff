/*
 * Draws the garage's home, catalogue, maps and workshop pages in English and then in Russian, and
 * passes each to the shot writer under a name made of page, language and screen size. A single
 * test walks through the pages of one running garage, so each page is closed, or the mode set back
 * to Home, before the next one opens. The size comes from the test parameter and sets both the
 * start resolution and the end of the file name.
 */
#include <gtest/gtest.h>

#include "GarageRig.h"
#include "ScreenshotSupport.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/SettingsService.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/garage/CatalogPanel.h"
#include "game/ui/garage/MapsPanel.h"
#include "game/ui/garage/WorkshopPanel.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

using Bentfold::UI::GarageScreen;
using Bentfold::UI::WorkshopPanel;

// The garage's pages drawn by the program in both languages, written to the test's screenshot
// folder, with every laid-out box inside its parent and every text inside its box.
class GarageShotsTest : public GarageTest::Rig, public ::testing::WithParamInterface<UiTest::ShotSize> {
protected:
    void Shot(const std::string& _name) {
        // The wait comes first so that a page opened just before the call has settled when it is
        // drawn.
        Wait(700);
        const UiTest::ShotSize size = GetParam();
        WriteShot("garage-" + _name + "-" + size.name, size.width);
    }
};

TEST_P(GarageShotsTest, HomeCatalogueMapsAndEveryWorkshopPageInBothLanguages) {
    const UiTest::ShotSize size = GetParam();
    Start(size.width, size.height);
    // A tuned car of the player's, so the workshop has all three pages.
    screen()->wallet->Grant(10000);
    auto* tuned = screen()->content->vehicles->Find("test_tuned");
    // The purchase also has to make this car the viewed one: nothing below selects it, yet the
    // loop asserts it before each home shot.
    ASSERT_EQ(screen()->profile->Buy(tuned), Bentfold::Gameplay::PurchaseResult::Ok);
    for (const bool russian : {false, true}) {
        SetLanguage(russian);
        ASSERT_EQ(Bentfold::Loc::language(), russian ? Bentfold::Language::Russian : Bentfold::Language::English);
        const std::string lang = russian ? "ru" : "en";
        GarageScreen& garage = *screen();
        ASSERT_EQ(garage.viewed, tuned);
        Shot("home-" + lang);

        garage.SetMode(GarageScreen::Mode::Catalog);
        Shot("catalog-" + lang);
        garage.SetMode(GarageScreen::Mode::Home);

        garage.maps()->Open();
        Shot("maps-" + lang);
        garage.maps()->modal().Close();

        garage.SetMode(GarageScreen::Mode::Tuning);
        WorkshopPanel& shop = *garage.workshop();
        for (auto [tab, name] :
             {std::pair{WorkshopPanel::Tab::Paint, "paint"}, std::pair{WorkshopPanel::Tab::Wheels, "wheels"},
              std::pair{WorkshopPanel::Tab::Engine, "engine"}}) {
            ASSERT_TRUE(shop.isTabAvailable(tab)) << name;
            shop.ShowTab(tab);
            Shot(std::string("workshop-") + name + "-" + lang);
        }
        garage.SetMode(GarageScreen::Mode::Home);
    }
    // The language is static state that outlives this test, so it goes back to English.
    SetLanguage(false);
}

INSTANTIATE_TEST_SUITE_P(Screens, GarageShotsTest,
                         ::testing::Values(UiTest::ShotSize{2400, 1080, "2400x1080"},
                                           UiTest::ShotSize{1280, 720, "1280x720"}),
                         UiTest::ShotSizeName);

} // namespace
