#include <gtest/gtest.h>

#include <algorithm>

#include "GarageRig.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "game/gameplay/stage/GarageStage.h"
#include "game/ui/extensions/ModsHook.h"
#include "game/ui/garage/CatalogPanel.h"
#include "game/ui/garage/MapsPanel.h"
#include "game/ui/garage/SceneStage.h"
#include "game/ui/garage/WorkshopPanel.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/base/UrlOpener.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace {

using Bentfold::UI::CatalogPanel;
using Bentfold::UI::GarageScreen;
using Bentfold::UI::WorkshopPanel;
using Mode = GarageScreen::Mode;
using Platform::Ui::Element;

class GarageScreenTest : public GarageTest::Rig {
protected:
    Bentfold::Gameplay::PlayerProfile& profile() { return *screen()->profile; }
    Bentfold::Wallet& wallet() { return *screen()->wallet; }
    const Bentfold::Vehicles::VehicleDefinition* Car(const std::string& _id) {
        return screen()->content->vehicles->Find(_id);
    }
    Element& root() { return *screen()->root(); }
    std::string Coins() { return TextOf(Find(root(), "coins__value")); }
    // Waits for the stage to show the viewed car and its stat bars to light up.
    void Settle() {
        ASSERT_TRUE(RunUntil([this] {
            auto* car = screen()->stage->vehicle();
            return car && car->gameObject().name.find(screen()->viewed->id == "direda_zizi" ? "direda" : "test_") !=
                              std::string::npos;
        }));
        Wait(600);
    }
    // The stat bars: for each stat, lit segments and hot segments.
    std::vector<std::pair<int, int>> Bars() {
        std::vector<std::pair<int, int>> bars;
        for (Element* segments : root().Query("segments")) {
            int lit = 0, hot = 0;
            for (const auto& segment : segments->children()) {
                if (segment->HasClass("segment--on") || segment->HasClass("segment--hot")) ++lit;
                if (segment->HasClass("segment--hot")) ++hot;
            }
            bars.emplace_back(lit, hot);
        }
        return bars;
    }
    std::vector<std::string> CardNames() {
        std::vector<std::string> names;
        for (auto* car : screen()->catalog()->shownCars()) names.push_back(car->id);
        return names;
    }
    Element* CardOf(const std::string& _id) { return screen()->catalog()->CardOf(Car(_id)); }
    void TapTab(const std::string& _text) {
        Element* tab = Find(screen()->catalog()->root(), "tab", _text);
        ASSERT_NE(tab, nullptr) << _text;
        Tap(*tab);
    }
};

TEST(GarageScreenStats, AtLeastOneSegmentIsLitAndAtMostTwelve) {
    const std::pair<float, int> cases[] = {{-1.0f, 1}, {0.0f, 1}, {0.5f, 6}, {0.792f, 10}, {1.0f, 12}, {1.58f, 12},
                                           {0.375f, 4}, {0.625f, 8}};
    for (const auto& [value, lit] : cases) EXPECT_EQ(GarageScreen::LitSegments(value), lit) << value;
}

TEST(WorkshopColours, CloserThanTwoHundredthsSummedIsTheSameColour) {
    EXPECT_TRUE(WorkshopPanel::Same({0.5f, 0.5f, 0.5f, 1.0f}, {0.505f, 0.495f, 0.509f, 0.0f}));
    EXPECT_FALSE(WorkshopPanel::Same({0.5f, 0.5f, 0.5f, 1.0f}, {0.515f, 0.49f, 0.5f, 1.0f}));
}

TEST_F(GarageScreenTest, BuysSelectsSwitchesConfigurationsPaysTheBonusAndDrivesOnThePickedMap) {
    Start();
    GarageScreen& garage = *screen();
    EXPECT_EQ(garage.mode(), Mode::Home);
    EXPECT_EQ(Coins(), "5 000");
    ASSERT_EQ(garage.viewed, Car("direda_zizi"));
    Settle();
    // The starter: power 80 x 6.6 x 4.5 / 3000 = 0.79 lights 10 of 12, the tenth hot; front-driven, five gears.
    std::vector<std::pair<int, int>> starter = Bars();
    ASSERT_EQ(starter.size(), 2u);
    EXPECT_EQ(starter[0], (std::pair<int, int>{10, 1}));
    EXPECT_EQ(TextOf(Find(root(), "h3")), "FWD  \xC2\xB7  5 gears");
    EXPECT_EQ(garage.root()->Query("chip").size(), 0u) << "one configuration shows no chips";

    // A drag on the empty screen turns the stage; each mode frames the car its own way.
    Bentfold::Gameplay::GarageStage& stage = dynamic_cast<Bentfold::UI::SceneStage&>(*garage.stage).component();
    EXPECT_FLOAT_EQ(stage.framingFill(), 0.92f);
    const float yaw = stage.yaw();
    const float pitch = stage.pitchOffset();
    panel().Validate();
    const Platform::Vec2 centre = panel().PanelToScreen(panel().size() * 0.5f);
    panel().PointerDown(2, centre);
    panel().PointerMove(2, centre + Platform::Vec2{40.0f * panel().scale(), 20.0f * panel().scale()});
    panel().PointerUp(2, centre);
    EXPECT_NEAR(stage.yaw() - yaw, 40.0f * 0.25f, 1e-3f);
    EXPECT_NEAR(stage.pitchOffset() - pitch, -20.0f * 0.15f, 1e-3f);
    EXPECT_EQ(garage.maps()->modal().isOpen(), false);

    // The car card opens the catalogue: owned first, then by price; each card's state.
    Tap(*Find(root(), "car-card"));
    EXPECT_EQ(garage.mode(), Mode::Catalog);
    EXPECT_FLOAT_EQ(stage.framingShift().y, 0.34f);
    EXPECT_FLOAT_EQ(stage.framingFill(), 0.56f);
    EXPECT_TRUE(Shown(garage.catalog()->root()));
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"direda_zizi", "test_trophy", "test_buggy", "test_tuned",
                                                     "test_truck"}));
    EXPECT_TRUE(CardOf("direda_zizi")->HasClass("card--owned"));
    EXPECT_TRUE(CardOf("direda_zizi")->HasClass("card--selected"));
    EXPECT_TRUE(Find(*CardOf("direda_zizi"), "tag--blue", "Selected"));
    EXPECT_TRUE(CardOf("test_trophy")->HasClass("card--locked"));
    EXPECT_TRUE(Find(*CardOf("test_trophy"), "tag--gold", "Career prize"));
    EXPECT_TRUE(Find(*CardOf("test_trophy"), "card__lock"));
    EXPECT_FALSE(Find(*CardOf("test_trophy"), "price"));
    EXPECT_EQ(TextOf(Find(*CardOf("test_buggy"), "price__value")), "1 000");
    EXPECT_TRUE(Find(*CardOf("test_buggy"), "card__lock"));
    EXPECT_EQ(TextOf(Find(*CardOf("test_tuned"), "card__configs")), "2 versions");
    EXPECT_FALSE(Find(*CardOf("test_truck"), "card__configs"));

    // Tabs: mine, a category, the mods tab (the program's mods feature fills the hook).
    TapTab("Mine");
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"direda_zizi"}));
    TapTab("Trucks");
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"test_truck"}));
    ASSERT_TRUE(Bentfold::UI::ModsHook::enabled);
    TapTab("Mods");
    EXPECT_TRUE(Shown(garage.catalog()->modsInfo()));
    EXPECT_TRUE(Find(garage.catalog()->modsInfo(), "h2", "No mod cars yet"));
    EXPECT_FALSE(Find(garage.catalog()->modsInfo(), "btn__label", "Back"));
    EXPECT_EQ(TextOf(Find(garage.catalog()->modsInfo(), "mods-info__path")), Bentfold::UI::ModsHook::folder);
    {
        Platform::UrlOpener::Recording urls;
        Element* site = Find(garage.catalog()->modsInfo(), "btn__label", "Mods site");
        ASSERT_NE(site, nullptr);
        Tap(*site->parent());
        ASSERT_EQ(urls.urls().size(), 1u);
        EXPECT_EQ(urls.urls()[0], Bentfold::UI::ModsHook::downloadUrl);
    }
    TapTab("All");

    // Too few coins: the toast, nothing spent, not owned.
    Tap(*CardOf("test_truck"));
    ASSERT_EQ(garage.viewed, Car("test_truck"));
    Frames(2);
    EXPECT_TRUE(Shown(*Find(root(), "btn__label", "Buy")));
    EXPECT_EQ(TextOf(Find(root(), "garage__buy-price")->Q("price__value")), "50 000");
    Tap(*Find(root(), "btn__label", "Buy")->parent());
    bool bad = false;
    EXPECT_EQ(LastToast(&bad), "Not enough coins");
    EXPECT_TRUE(bad);
    EXPECT_EQ(wallet().coins(), 5000);
    EXPECT_FALSE(profile().Owns(Car("test_truck")));

    // A reward-only car offers the unlock button with the career text and no price.
    Tap(*CardOf("test_trophy"));
    Frames(1);
    EXPECT_EQ(TextOf(Find(root(), "btn__label", "Career prize")), "Career prize");
    EXPECT_FALSE(Shown(*Find(root(), "garage__buy-price")));

    // Enough coins: bought, selected, drive offered; two configurations give two chips.
    Tap(*CardOf("test_tuned"));
    Settle();
    EXPECT_EQ(garage.root()->Query("chip").size(), 2u);
    EXPECT_TRUE(Find(root(), "chip--selected", "Sedan"));
    // The tuned car: power 160 x 6.6 x 4.5 / 3000 lights all twelve, the last three hot; rear-driven.
    std::vector<std::pair<int, int>> tuned = Bars();
    ASSERT_EQ(tuned.size(), 2u);
    EXPECT_EQ(tuned[0], (std::pair<int, int>{12, 3}));
    EXPECT_NE(tuned[0], starter[0]);
    EXPECT_EQ(TextOf(Find(root(), "h3")), "RWD  \xC2\xB7  5 gears");
    Tap(*Find(root(), "btn__label", "Buy")->parent());
    EXPECT_EQ(LastToast(&bad), "Tuned Sedan is yours!");
    EXPECT_FALSE(bad);
    EXPECT_EQ(wallet().coins(), 3000);
    EXPECT_EQ(Coins(), "3 000");
    EXPECT_EQ(profile().selectedVehicle(), Car("test_tuned"));
    EXPECT_TRUE(Shown(*Find(root(), "garage__drive")));
    EXPECT_TRUE(CardOf("test_tuned")->HasClass("card--owned")) << "the cards are rebuilt after a purchase";

    // Switching the configuration selects it.
    Tap(*Find(root(), "chip", "Sport"));
    EXPECT_EQ(profile().selectedConfiguration()->id, "sport");
    EXPECT_TRUE(Find(root(), "chip--selected", "Sport"));

    // Back home on an unowned car would bring back the selected one; here it is the tuned car.
    Tap(*CardOf("test_buggy"));
    Tap(*Find(root(), "btn--back"));
    EXPECT_EQ(garage.mode(), Mode::Home);
    EXPECT_EQ(garage.viewed, Car("test_tuned"));
    EXPECT_EQ(TextOf(Find(root(), "car-card__count")), "2 of 5");

    // The bonus ad: the stand-in provider pays through the ad rewards.
    Element* bonus = Find(root(), "garage__free-coins");
    ASSERT_NE(bonus, nullptr);
    Wait(600);
    ASSERT_TRUE(bonus->enabledSelf());
    Tap(*bonus);
    EXPECT_EQ(wallet().coins(), 6000);
    EXPECT_EQ(Bentfold::AdRewards::garageBonusesLeft(), 4);
    EXPECT_EQ(TextOf(bonus->Q("btn__label")), "+3 000  4/5");
    EXPECT_EQ(Coins(), "6 000");

    // The action card: a click within 14 units above the drive button does nothing, higher up opens the maps.
    Element& drive = *Find(root(), "garage__drive");
    panel().Validate();
    TapAt({drive.worldBound().center().x, drive.worldBound().y - 8.0f});
    EXPECT_FALSE(garage.maps()->modal().isOpen());
    TapAt({drive.worldBound().center().x - 150.0f, drive.worldBound().y - 24.0f});
    EXPECT_TRUE(garage.maps()->modal().isOpen());
    garage.maps()->modal().Close();
    Wait(300);
    // The change button opens the map picker; a pick is stored and shown.
    Tap(*Find(root(), "play-card__change"));
    ASSERT_TRUE(garage.maps()->modal().isOpen());
    Frames(2);
    std::vector<Element*> maps = garage.maps()->grid().Query("map-card");
    // The shipped maps and the test's second Polygon, last.
    ASSERT_EQ(maps.size(), screen()->content->maps->maps.size());
    ASSERT_GE(maps.size(), 2u);
    EXPECT_TRUE(maps[0]->HasClass("card--selected"));
    Tap(*maps.back());
    EXPECT_FALSE(garage.maps()->modal().isOpen());
    EXPECT_EQ(profile().selectedMap()->id, "Polygon2");
    EXPECT_EQ(TextOf(Find(root(), "play-card__map-name")), "Polygon North");

    // Drive: a free run of the selected car on the picked map.
    Wait(300);
    Tap(*Find(root(), "garage__drive"));
    auto session = [] {
        auto found = Platform::Scenes::FindObjectsOfType<Bentfold::Gameplay::GameSession>();
        return found.empty() ? nullptr : found[0];
    };
    ASSERT_TRUE(RunUntil([&] { return session() && session()->map(); }, 900));
    EXPECT_EQ(session()->map()->id, "Polygon2");
}

TEST_F(GarageScreenTest, TheModsTabListsModCarsThenTheMoreCardWhichOpensThePageWithItsWayBack) {
    Start();
    auto mod = std::make_shared<Bentfold::Vehicles::VehicleDefinition>(*Car("direda_zizi"));
    mod->id = "mod.box";
    mod->displayName = "Box Mod";
    mod->isMod = true;
    mod->author = "Ann";
    mod->configurations.push_back(mod->configurations[0]);
    mod->configurations[1].id = "second";
    Bentfold::Vehicles::VehicleCatalog::runtime().push_back(mod);
    GarageScreen& garage = *screen();
    Tap(*Find(root(), "car-card"));
    TapTab("Mods");
    EXPECT_FALSE(Shown(garage.catalog()->modsInfo()));
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"mod.box"}));
    Element* card = garage.catalog()->CardOf(mod.get());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(Find(*card, "tag--gold", "Mod"));
    EXPECT_EQ(TextOf(Find(*card, "card__configs")), "by Ann") << "a mod car shows its author, never a count";
    EXPECT_EQ(card->Query("card__configs").size(), 1u);
    Element* more = Find(garage.catalog()->root(), "card--more");
    ASSERT_NE(more, nullptr);
    Tap(*more);
    EXPECT_TRUE(Shown(garage.catalog()->modsInfo()));
    EXPECT_TRUE(Find(garage.catalog()->modsInfo(), "h2", "Mod cars"));
    Element* back = Find(garage.catalog()->modsInfo(), "btn__label", "Back");
    ASSERT_NE(back, nullptr);
    Tap(*back->parent());
    EXPECT_FALSE(Shown(garage.catalog()->modsInfo()));
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"mod.box"}));
    Bentfold::Vehicles::VehicleCatalog::runtime().clear();
}

TEST_F(GarageScreenTest, TheModsTabIsThereOnlyWhileTheHookIsEnabled) {
    Bentfold::UI::ModsHook::enabled = false;
    Start();
    Bentfold::UI::ModsHook::enabled = false;
    // The feature's start-up hook filled it before the first garage: load the garage again without it.
    Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGarage();
    Frames(2);
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 900));
    EXPECT_EQ(Find(screen()->catalog()->root(), "tab", "Mods"), nullptr);
    EXPECT_EQ(screen()->catalog()->tabs().size(), 7u);
    Bentfold::UI::ModsHook::enabled = true;
}

TEST_F(GarageScreenTest, WorkshopPreviewsRevertsAppliesAndKeepsItAcrossARestart) {
    Start();
    GarageScreen& garage = *screen();
    Settle();
    auto paintOnStage = [this] {
        return screen()->stage->vehicle()->gameObject().GetComponent<Bentfold::Vehicles::VehiclePaint>()->current();
    };
    const Platform::Color factory = paintOnStage().primary;
    Tap(*Find(root(), "nav-tile--garage-tuning"));
    ASSERT_EQ(garage.mode(), Mode::Tuning);
    WorkshopPanel& shop = *garage.workshop();
    // The starter comes with wheel sets and engines: all three pages.
    EXPECT_TRUE(Shown(shop.tabLabel(WorkshopPanel::Tab::Paint)));
    EXPECT_TRUE(Shown(shop.tabLabel(WorkshopPanel::Tab::Wheels)));
    EXPECT_TRUE(Shown(shop.tabLabel(WorkshopPanel::Tab::Engine)));
    // Its own finish is not one of the catalogue's, so the first (free) finish stands pending.
    EXPECT_EQ(TextOf(&shop.applyLabel()), "Apply");
    EXPECT_EQ(shop.cost(), 0);
    EXPECT_FALSE(Shown(shop.applyPrice()));

    // A swatch previews on the car; a finish not owned costs its price.
    std::vector<Element*> swatches = shop.content().Query("workshop__swatch");
    ASSERT_EQ(swatches.size(), 8u);
    Tap(*swatches[4]); // 2E6FD0
    EXPECT_TRUE(WorkshopPanel::Same(paintOnStage().primary, {0x2E / 255.0f, 0x6F / 255.0f, 0xD0 / 255.0f, 1.0f}));
    Tap(*Find(shop.content(), "workshop__card-name", "Metallic")->parent());
    EXPECT_EQ(TextOf(&shop.applyLabel()), "Buy");
    EXPECT_TRUE(shop.applyButton().HasClass("btn--gold"));
    EXPECT_EQ(TextOf(shop.applyPrice().Q("price__value")), "3 000");
    EXPECT_EQ(paintOnStage().finish->name, "metallic");

    // Closing reverts the car.
    Tap(*Find(root(), "btn--back"));
    EXPECT_TRUE(WorkshopPanel::Same(paintOnStage().primary, factory));
    EXPECT_EQ(wallet().coins(), 5000);

    // Apply with enough coins: paid, saved.
    Tap(*Find(root(), "nav-tile--garage-tuning"));
    Tap(*shop.content().Query("workshop__swatch")[4]);
    Tap(*Find(shop.content(), "workshop__card-name", "Metallic")->parent());
    Tap(shop.applyButton());
    EXPECT_EQ(LastToast(), "Done: the car is tuned");
    EXPECT_EQ(wallet().coins(), 2000);
    EXPECT_EQ(TextOf(&shop.applyLabel()), "Installed");
    Tap(*Find(root(), "btn--back"));
    EXPECT_EQ(paintOnStage().finish->name, "metallic") << "closing after applying keeps the paint";
    Stop();

    // The program starts again on the same data folder: the car wears it.
    Start();
    Settle();
    EXPECT_EQ(paintOnStage().finish->name, "metallic");
    EXPECT_TRUE(WorkshopPanel::Same(paintOnStage().primary, {0x2E / 255.0f, 0x6F / 255.0f, 0xD0 / 255.0f, 1.0f}));
    EXPECT_EQ(wallet().coins(), 2000);

    // The tuned car: too few coins for a second engine changes nothing.
    ASSERT_EQ(profile().Buy(Car("test_tuned")), Bentfold::Gameplay::PurchaseResult::Ok);
    screen()->ViewSelected();
    Settle();
    Tap(*Find(root(), "nav-tile--garage-tuning"));
    WorkshopPanel& tuned = *screen()->workshop();
    ASSERT_TRUE(Shown(tuned.tabLabel(WorkshopPanel::Tab::Engine)));
    Tap(tuned.tabLabel(WorkshopPanel::Tab::Engine));
    std::vector<Element*> engines = tuned.content().Query("workshop__engine");
    ASSERT_EQ(engines.size(), 2u);
    Tap(*engines[1]);
    ASSERT_TRUE(RunUntil([&] { return screen()->stage->vehicle() != nullptr; }));
    Frames(2);
    EXPECT_EQ(screen()->stage->vehicle()->gameObject().GetComponent<Bentfold::Vehicles::VehicleTuning>()->engine(), 1)
        << "the preview car is built with the chosen engine";
    EXPECT_EQ(TextOf(tuned.applyPrice().Q("price__value")), "8 000");
    Tap(tuned.applyButton());
    EXPECT_EQ(LastToast(), "Not enough coins");
    EXPECT_EQ(wallet().coins(), 0);
    EXPECT_EQ(profile().GetSave(Car("test_tuned"))->engine, -1);

    // The mend: a purchase the profile turns down after the balance check (the wallet's ledger no
    // longer adds up, so it resets the coins) applies nothing and says so.
    wallet().Grant(20000);
    Tap(tuned.tabLabel(WorkshopPanel::Tab::Wheels));
    Tap(*tuned.content().Query("workshop__card")[1]);
    ASSERT_TRUE(RunUntil([&] { return screen()->stage->vehicle() != nullptr; }));
    Frames(2);
    EXPECT_EQ(tuned.cost(), 8000 + 4000);
    Bentfold::GameServices::Get<Bentfold::SaveService>()->data().ledger.earned += 1;
    Tap(tuned.applyButton());
    bool bad = false;
    EXPECT_EQ(LastToast(&bad), "Not enough coins");
    EXPECT_TRUE(bad);
    EXPECT_EQ(profile().GetSave(Car("test_tuned"))->wheelSet, -1);
    EXPECT_EQ(profile().GetSave(Car("test_tuned"))->engine, -1);
    EXPECT_EQ(tuned.appliedWheels(), 0);
    EXPECT_EQ(tuned.appliedEngine(), 0);
    EXPECT_TRUE(tuned.changed()) << "the refused choice stays pending, not applied";

    // Closing puts the car back with its applied engine and wheels.
    Tap(*Find(root(), "btn--back"));
    ASSERT_TRUE(RunUntil([&] { return screen()->stage->vehicle() != nullptr; }));
    Frames(2);
    auto* onStage = screen()->stage->vehicle()->gameObject().GetComponent<Bentfold::Vehicles::VehicleTuning>();
    EXPECT_EQ(onStage->engine(), 0);
    EXPECT_EQ(onStage->wheelSet(), 0);
}

} // namespace
