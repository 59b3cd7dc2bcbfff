#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CareerUiRig.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/Wallet.h"
#include "features/scenarios/session/ContentLookup.h"
#include "game/ui/kit/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace CareerUiTest {

namespace {

using Bentfold::UI::UiKit;
using Platform::Ui::Element;

class CareerFlow : public Rig {};

// From the garage tile into a category, past a locked stage to the start; a one-star win's result
// panel reveals one star on time, counts up to the paid coins and pays the ad's multiplier within
// the wallet's limit; Next, Retry and Garage land where they say, and the garage reopens the
// career on the category once.
TEST_F(CareerFlow, FromTheTileThroughTwoStagesAndBackToTheCategory) {
    Start({1280, 720});
    ASSERT_TRUE(RunUntil([] { return InGarage(); }, 600));
    Element* tile = Tile();
    ASSERT_NE(tile, nullptr) << "the career's tile";
    EXPECT_EQ(TextOf(tile->Q("nav-tile__sub")), "\xE2\x98\x85 0/30");

    // The reward-only car names its category, and its unlock button opens the career there.
    Bentfold::UI::GarageScreen& garage = *Garage();
    garage.View(Bentfold::Scenarios::ContentLookup::Vehicle("reward_car"), nullptr);
    Frames(2);
    Platform::Ui::Button* unlock = nullptr;
    for (Element* label : garage.root()->Query("btn__label")) {
        if (TextOf(label) == "Reward: Yard Work") unlock = dynamic_cast<Platform::Ui::Button*>(label->parent());
    }
    ASSERT_NE(unlock, nullptr) << "the unlock button names the category";
    Tap(*unlock);
    Frames(20);
    ASSERT_NE(Career(), nullptr);
    EXPECT_EQ(Career()->category(), &CategoryOf("yard"));
    Career()->Close();
    Frames(24);
    EXPECT_EQ(Career(), nullptr) << "closed, the screen leaves the tree";
    garage.ViewSelected();
    Frames(2);

    Tap(*tile);
    Frames(30);
    ScenariosScreen* career = Career();
    ASSERT_NE(career, nullptr);
    EXPECT_EQ(career->category(), nullptr);
    EXPECT_TRUE(career->layer().HasClass("sc-screen--open"));
    EXPECT_EQ(career->title().text(), "Scenarios");
    EXPECT_TRUE(Shown(career->titleTag()));
    EXPECT_EQ(career->stars().text(), "0/30");
    std::vector<Element*> cards = career->layer().Query("sc-cat");
    ASSERT_EQ(cards.size(), 2u);
    for (Element* card : cards) EXPECT_TRUE(card->HasClass("sc-in")) << "the cards have arrived";
    EXPECT_EQ(TextOf(cards[0]->Q("sc-cat__number")), "01");
    EXPECT_EQ(TextOf(cards[1]->Q("sc-cat__number")), "02");
    EXPECT_EQ(TextOf(cards[0]->Q("sc-cat__reward-caption")), "REWARD CAR");
    EXPECT_EQ(TextOf(cards[0]->Q("sc-cat__car-name")), "Reward car");

    Tap(*cards[0]);
    Frames(20);
    const ScenarioCategory& yard = CategoryOf("yard");
    ASSERT_EQ(career->category(), &yard);
    EXPECT_EQ(career->title().text(), "Yard Work");
    EXPECT_FALSE(Shown(career->titleTag()));
    ASSERT_EQ(career->stageCards().size(), 2u);
    EXPECT_EQ(career->selected(), &yard.stages[0]) << "the first stage open to play";
    EXPECT_FALSE(career->stageCards()[0]->HasClass("sc-stage--locked"));
    EXPECT_TRUE(career->stageCards()[1]->HasClass("sc-stage--locked"));

    // A locked stage is studied but not started.
    Tap(*career->stageCards()[1]);
    Frames(2);
    EXPECT_EQ(career->selected(), &yard.stages[1]);
    EXPECT_TRUE(career->stageCards()[1]->HasClass("sc-stage--selected"));
    EXPECT_FALSE(career->stageCards()[0]->HasClass("sc-stage--selected"));
    ASSERT_NE(career->details(), nullptr);
    EXPECT_EQ(career->details()->Q("sc-start"), nullptr);
    EXPECT_EQ(TextOf(career->details()->Q("sc-details__lock-text")), "Win stage 1 first");

    Tap(*career->stageCards()[0]);
    Frames(2);
    EXPECT_EQ(career->selected(), &yard.stages[0]);
    Element* start = career->details()->Q("sc-start");
    ASSERT_NE(start, nullptr);
    Tap(*start);
    ASSERT_TRUE(InStage("yard_push"));
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "yard");

    // A one-star win: the left star at 500 ms, no other.
    Bentfold::Wallet& wallet = *Bentfold::GameServices::Get<Bentfold::Wallet>();
    ResultPanel* panel = Finished();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->outcome().won);
    ASSERT_EQ(panel->outcome().stars, 1);
    ASSERT_EQ(panel->outcome().coins, 90);
    // The panel's timers count from the UI's update of the frame it opened in.
    const std::int64_t opened = Now();
    std::vector<Element*> stars = panel->window().Query("sc-result__star");
    ASSERT_EQ(stars.size(), 3u);
    std::int64_t shownAt = -1;
    std::vector<std::string> counts;
    while (Now() < opened + 2600) {
        if (shownAt < 0 && stars[0]->HasClass("sc-result__star--in")) shownAt = Now();
        const std::string text = panel->coinsLabel()->text();
        if (counts.empty() || counts.back() != text) counts.push_back(text);
        Frame();
    }
    EXPECT_GE(shownAt, opened + 500);
    EXPECT_LT(shownAt, opened + 500 + 17) << "a frame after 500 ms at most";
    EXPECT_FALSE(stars[1]->HasClass("sc-result__star--in"));
    EXPECT_FALSE(stars[2]->HasClass("sc-result__star--in"));
    // 90 coins count up by 2 a step, from +0 to +90 in 45 steps.
    ASSERT_EQ(counts.size(), 46u);
    EXPECT_EQ(counts.front(), "+0");
    EXPECT_EQ(counts[1], "+2");
    EXPECT_EQ(counts.back(), "+90");
    EXPECT_TRUE(panel->window().Q("sc-result__coins")->HasClass("sc-result__coins--done"));
    EXPECT_EQ(panel->window().Q("sc-result__record"), nullptr) << "a first win shows no record";
    EXPECT_NE(ButtonOf(panel->root(), "sc.result.next"), nullptr);

    // The ad pays the coins x (times - 1) again, held to the stage ad's limit of twice the stage's pay.
    std::vector<std::pair<std::string, std::string>> tracked;
    const auto token = Bentfold::GameEvents::tracked.Add(
        [&tracked](const std::string& _name, const std::string& _json) { tracked.emplace_back(_name, _json); });
    Bentfold::Sdk::SdkBoot::ads().outcome = Bentfold::Sdk::StandInAds::Outcome::Earned;
    Bentfold::Sdk::SdkBoot::ads().rewardedReady = true;
    Frames(40);
    const int times = panel->times();
    ASSERT_EQ(times, Bentfold::AdRewards::multiplier());
    Element* ad = panel->window().Q("sc-result__ad");
    ASSERT_NE(ad, nullptr);
    ASSERT_TRUE(Shown(*ad));
    const std::int64_t before = wallet.coins();
    Tap(*ad);
    Frames(4);
    Bentfold::GameEvents::tracked.Remove(token);
    const std::int64_t paid = std::min<std::int64_t>(90 * (times - 1), Bentfold::Wallet::MaxAdExtra * 90);
    EXPECT_EQ(wallet.coins() - before, paid);
    EXPECT_EQ(panel->coinsLabel()->text(), "+" + UiKit::FormatCoins(90 + paid));
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].first, "ad_x_scenario");
    EXPECT_EQ(tracked[0].second, Bentfold::GameEvents::Params({"x", times, "stage", "yard_push", "coins", paid}));
    EXPECT_FALSE(Shown(*ad)) << "the ad is offered once";

    // Next: the category's second stage; its three-star first clear completes the category and
    // reveals the reward car, and being the last stage it offers no Next.
    Bentfold::Scenarios::ScenarioService::reopenCategory.clear();
    Tap(*ButtonOf(panel->root(), "sc.result.next"));
    ASSERT_TRUE(InStage("yard_finish"));
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "yard");
    panel = Finished();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->outcome().stars, 3);
    EXPECT_EQ(panel->outcome().coins, 1500);
    Frames(130);
    EXPECT_NE(panel->window().Q("sc-reveal"), nullptr);
    EXPECT_TRUE(panel->window().Q("sc-reveal")->HasClass("sc-reveal--in"));
    EXPECT_EQ(ButtonOf(panel->root(), "sc.result.next"), nullptr);
    for (Element* star : panel->window().Query("sc-result__star")) EXPECT_TRUE(star->HasClass("sc-result__star--in"));

    // Retry: the same stage again, now a replay.
    Bentfold::Scenarios::ScenarioService::reopenCategory.clear();
    Tap(*ButtonOf(panel->root(), "sc.result.retry"));
    ASSERT_TRUE(InStage("yard_finish"));
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "yard");
    panel = Finished();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->outcome().previousStars, 3);
    EXPECT_EQ(panel->outcome().coins, 300);
    EXPECT_EQ(panel->window().Q("sc-reveal"), nullptr) << "the car is given once";

    // Garage: the garage comes back and, two frames after it loaded, the career on the category.
    Bentfold::Scenarios::ScenarioService::reopenCategory.clear();
    Tap(*ButtonOf(panel->root(), "sc.result.garage"));
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "yard");
    ASSERT_TRUE(RunUntil([] { return InGarage(); }, 900));
    ASSERT_TRUE(RunUntil([] { return Career() != nullptr; }, 10));
    career = Career();
    EXPECT_EQ(career->category(), &yard);
    EXPECT_TRUE(Bentfold::Scenarios::ScenarioService::reopenCategory.empty());
    EXPECT_TRUE(career->stageCards()[0]->Q("sc-star") != nullptr);
    EXPECT_FALSE(career->stageCards()[1]->HasClass("sc-stage--locked"));
    EXPECT_EQ(TextOf(Tile()->Q("nav-tile__sub")), "\xE2\x98\x85 4/30");
    EXPECT_EQ(career->stars().text(), "4/30");

    // Back twice: the category list, then the screen closes and leaves the tree.
    Element* back = career->layer().Q("btn--back");
    ASSERT_NE(back, nullptr);
    Tap(*back);
    EXPECT_EQ(career->category(), nullptr);
    std::vector<Element*> list = career->layer().Query("sc-cat");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(TextOf(list[0]->Q("sc-cat__reward-caption")), "Received");
    EXPECT_NE(list[0]->Q("sc-cat__done"), nullptr);
    Tap(*back);
    Frames(24);
    EXPECT_EQ(Career(), nullptr);

    // A race whose marks all ask for first place shows the three-star row only.
    Tap(*Tile());
    Frames(20);
    career = Career();
    ASSERT_NE(career, nullptr);
    career->ShowCategory(CategoryOf("drive"));
    career->Select(StageOf("drive", "drive_race"));
    Frames(2);
    std::vector<Element*> marks = career->details()->Query("sc-mark");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(TextOf(marks[0]->Q("sc-mark__value")), "1st");
    EXPECT_EQ(career->details()->Q("sc-start"), nullptr) << "locked behind the first run";
    career->Close();
    Frames(24);

    // Once: a second garage load opens nothing.
    ReloadGarage();
    Frames(6);
    EXPECT_EQ(Career(), nullptr);
}

} // namespace

} // namespace CareerUiTest
