/*
 * Builds the career's layer over the garage: a row of category cards, and for a chosen category
 * its stage cards beside a details panel with the start button. Open stores the screen's shared
 * pointer in the layer's userData, so the layer owns the screen, and the pages only swap what is
 * inside m_content. Clicks lead from ShowCategories through ShowCategory to Select, which refills
 * the details, and Back returns to the list or closes the layer. Cards and callbacks hold pointers
 * into the catalog kept in m_catalog. Behind them two picture elements take turns, cycling through
 * map pictures or showing one stage's map.
 */
#include "features/scenarios/ui/ScenariosScreen.h"

#include <algorithm>
#include <any>

#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "features/scenarios/session/ContentLookup.h"
#include "features/scenarios/ui/Medal.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "features/scenarios/ui/StarShape.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::Scenarios::UI {

using Bentfold::UI::Icons;
using Bentfold::UI::UiKit;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::PickingMode;

namespace {

constexpr Platform::Color CardTint{0.05f, 0.06f, 0.08f, 0.9f};
constexpr Platform::Color Got{0.3f, 0.9f, 0.5f, 1.0f};
constexpr Platform::Color StarredMedal{0.29f, 0.85f, 0.45f, 1.0f};
// Shares of the way to white, as ScenarioUi::Lighter takes them.
constexpr float RewardLightening = 0.35f;
constexpr float TagLightening = 0.25f;

using Layer = std::shared_ptr<ScenariosScreen>;

std::shared_ptr<Platform::Ui::ScrollView> Scroll(Element& _parent, const Bentfold::UI::Classes& _classes) {
    auto view = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(Platform::Ui::ScrollViewMode::Horizontal),
                                        _classes),
                            _parent);
    view->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    view->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    // The row class belongs on the container that holds the cards, while _classes went on the view
    // around it.
    view->contentContainer().AddClass("sc-row");
    return view;
}

// Null without a car and for a car with no configurations; otherwise a pointer into the car's own
// list.
const Vehicles::VehicleConfiguration* FirstConfiguration(const Vehicles::VehicleDefinition* _car) {
    return _car && !_car->configurations.empty() ? &_car->configurations.front() : nullptr;
}

// The configuration the stage lends: the named one of its car, the first when the name matches none.
const Vehicles::VehicleConfiguration* StageConfiguration(const ScenarioStage& _stage) {
    const Vehicles::VehicleDefinition* car = ContentLookup::Vehicle(_stage.vehicle);
    return car ? car->GetConfiguration(_stage.configuration) : nullptr;
}

std::string Fraction(int _a, int _b) { return std::to_string(_a) + "/" + std::to_string(_b); }

} // namespace

ScenariosScreen& ScenariosScreen::Open(Bentfold::UI::GarageScreen& _garage, Element& _root,
                                       const std::string& _categoryId) {
    Layer screen(new ScenariosScreen(_garage, _root));
    // From here the layer keeps the screen alive, as the local pointer goes when Open returns. The
    // reference given back is therefore good only while the layer holds this userData. The stored
    // type must stay Layer, since Of casts to exactly that.
    screen->m_layer->userData = screen;
    ScenariosScreen& built = *screen;
    const ScenarioCategory* found = nullptr;
    if (!_categoryId.empty() && built.m_catalog) {
        for (const ScenarioCategory& category : built.m_catalog->categories) {
            // The loop runs on after a match, so of two categories with one id the later is
            // opened. An unknown or empty id leaves found null and leads to the list.
            if (category.id == _categoryId) found = &category;
        }
    }
    if (found) {
        built.ShowCategory(*found);
    } else {
        built.ShowCategories();
    }
    // The layer first stands without the class, so the style sheet has a state to animate from;
    // Close takes the class off again.
    ScenarioUi::AddLater(*built.m_layer, "sc-screen--open", OpenDelayMs);
    return built;
}

ScenariosScreen* ScenariosScreen::Of(const Element& _layer) {
    // The pointer form of any_cast gives null instead of throwing when userData is empty or holds
    // another type, so On can ask every child of the root.
    const auto* screen = std::any_cast<Layer>(&_layer.userData);
    return screen ? screen->get() : nullptr;
}

ScenariosScreen* ScenariosScreen::On(const Element& _root) {
    ScenariosScreen* found = nullptr;
    for (const std::shared_ptr<Element>& child : _root.children()) {
        // Only direct children are looked at, and the last match wins. A closed layer stays in the
        // root for CloseDelayMs, so a newer screen placed after it is preferred.
        if (ScenariosScreen* screen = Of(*child)) found = screen;
    }
    return found;
}

ScenariosScreen::ScenariosScreen(Bentfold::UI::GarageScreen& _garage, Element& _root)
    : m_garage(_garage), m_wallet(_garage.wallet), m_catalog(ScenarioService::catalogShared()) {
    // Build has to come before the wallet part, because OnCoins writes into the label that Build
    // creates.
    Build(_root);
    if (m_wallet) {
        m_coinsToken = m_wallet->changed.Add([this](std::int64_t _balance) { OnCoins(_balance); });
        // Puts in the present balance at once; the listener above only brings later ones.
        OnCoins(m_wallet->coins());
    }
}

ScenariosScreen::~ScenariosScreen() { StopListening(); }

// Runs from Close and again from the destructor; the token set to 0 makes the second run do
// nothing. The destructor can't leave it out, as the layer may go without Close having been
// called.
void ScenariosScreen::StopListening() {
    // The wallet is the game's service; one that was replaced meanwhile has no listener of ours.
    Wallet* current = nullptr;
    if (m_coinsToken && GameServices::TryGet(current) && current == m_wallet) m_wallet->changed.Remove(m_coinsToken);
    m_coinsToken = 0;
}

void ScenariosScreen::Build(Element& _root) {
    auto layer = UiKit::Into(UiKit::Box({"sc-screen"}), _root);
    m_layer = layer.get();
    ScenarioUi::Attach(*m_layer);
    // Unlike the decorations after it, the backdrop is not made to ignore pointers. The order of
    // these calls is the order of the layers, from the backdrop up to the safe area with the
    // controls.
    UiKit::Into(UiKit::Box({"sc-backdrop"}), *m_layer);
    // Both elements must exist before a page is shown, since SetBackground switches between them
    // by index.
    for (Element*& bg : m_bg) bg = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-bg"})), *m_layer).get();
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-bg__shade"})), *m_layer);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-backdrop__stripes"})), *m_layer);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-backdrop__vignette"})), *m_layer);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"hazard", "sc-tape"})), *m_layer);

    auto safe = UiKit::Into(UiKit::Box({"safe", "sc-safe"}), *m_layer);
    Bentfold::UI::SafeArea::Apply(*safe, SafeMargin);
    auto header = UiKit::Into(UiKit::Box({"row", "sc-header"}), *safe);
    UiKit::Into(UiKit::Button("", Icons::Back, [this] { Back(); }, {"btn--back"}), *header);
    auto heading = UiKit::Into(UiKit::Box({"col", "sc-header__title"}), *header);
    m_titleTag = UiKit::Into(UiKit::Loc("sc.career", {"tag"}), *heading).get();
    m_title = UiKit::Into(UiKit::Text("", {"h1", "sc-title"}), *heading).get();
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"spacer"})), *header);
    auto plate = UiKit::Into(UiKit::Box({"row", "plate", "sc-plate"}), *header);
    UiKit::Into(std::make_shared<StarShape>(52.0f, true), *plate);
    m_stars = UiKit::Into(UiKit::Text("", {"sc-plate__value"}), *plate).get();
    auto coins = UiKit::Into(UiKit::Box({"row", "coins", "sc-coins"}), *header);
    UiKit::Into(UiKit::Text(Icons::Coin, {"coins__icon"}), *coins);
    m_coins = UiKit::Into(UiKit::Text("0", {"coins__value"}), *coins).get();
    // The one part that page changes clear; the header above it stays, and only its texts and tag
    // are updated.
    m_content = UiKit::Into(UiKit::Box({"sc-content"}), *safe).get();
}

void ScenariosScreen::OnCoins(std::int64_t _balance) { m_coins->SetText(UiKit::FormatCoins(_balance)); }

void ScenariosScreen::Back() {
    // A category set means its stage page is showing; ShowCategories resets it to null, so the
    // next Back closes the screen.
    if (m_category) {
        ShowCategories();
    } else {
        Close();
    }
}

void ScenariosScreen::Close() {
    // The wallet and the picture cycle are let go at once, though the layer stays in place for
    // CloseDelayMs while its closing styles run.
    StopListening();
    if (m_bgCycle) m_bgCycle->Pause();
    m_layer->RemoveClass("sc-screen--open");
    // The item captures the layer itself and not this: taking the layer out can end the screen,
    // which lives in the layer's userData.
    Element* layer = m_layer;
    m_layer->Schedule([layer] { layer->RemoveFromHierarchy(); })->StartingIn(CloseDelayMs);
}

void ScenariosScreen::RefreshStars() {
    int won = 0;
    int stages = 0;
    if (m_catalog) {
        for (const ScenarioCategory& category : m_catalog->categories) {
            won += ScenarioProgress::instance().TotalStars(category);
            stages += static_cast<int>(category.stages.size());
        }
    }
    // Stars won over the most that can be won. If MaxStars were 3, ten stages with 14 stars would
    // read 14/30; without a catalog it reads 0/0.
    m_stars->SetText(Fraction(won, ScenarioProgress::MaxStars * stages));
}

void ScenariosScreen::ShowCategories() {
    m_category = nullptr;
    m_selected = nullptr;
    // m_details and m_stageCards are raw pointers to elements inside m_content, so they are
    // dropped together with the elements that Clear removes.
    m_details = nullptr;
    m_stageCards.clear();
    m_content->Clear();
    m_title->SetText(Loc::Get("sc.title"));
    UiKit::SetVisible(*m_titleTag, true);
    RefreshStars();
    auto scroll = Scroll(*m_content, {"sc-scroll"});
    CycleBackgrounds(true);
    // The title, the stars and an empty scroll view are already in place, so without a catalog the
    // page is just blank.
    if (!m_catalog) return;
    int index = 0;
    for (const ScenarioCategory& category : m_catalog->categories) {
        auto card = UiKit::Into(CategoryCard(category, index), *scroll);
        // The callback outlives the loop, so it keeps the address of the catalog's entry.
        const ScenarioCategory* shown = &category;
        card->pointerEnter.Add([this, shown](Platform::Ui::PointerEvent&) {
            // Stopping comes first, or the next run of the cycle would replace the picture of the
            // card pointed at. Leaving the card doesn't start it again; that happens when the list
            // is next built.
            CycleBackgrounds(false);
            SetBackground(Picture(NextStage(*shown)));
        });
        // The cards come in one after another: the third, with index 2, waits two steps on top of
        // CategoryCardFirstMs.
        ScenarioUi::AddLater(*card, "sc-in", index * CategoryCardStepMs + CategoryCardFirstMs);
        ++index;
    }
}

std::shared_ptr<Element> ScenariosScreen::CategoryCard(const ScenarioCategory& _category, int _index) {
    const ScenarioProgress& progress = ScenarioProgress::instance();
    auto card = UiKit::Box({"sc-cat", "sc-anim"});
    const ScenarioCategory* target = &_category;
    card->click.Add([this, target](Platform::Ui::PointerEvent&) { ShowCategory(*target); });

    auto bg = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__bg"})), *card);
    // The card shows the map of the stage the player would go on with, so its picture changes as
    // stages gain their first star.
    const std::string picture = Picture(NextStage(_category));
    if (!picture.empty()) UiKit::SetBackground(*bg, picture);
    auto tint = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__tint"})), *card);
    tint->style().backgroundImageTint = CardTint;
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__shade"})), *card);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__floor"})), *card);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__line"})), *card)->style().backgroundColor = _category.color;

    UiKit::Into(UiKit::Text(Platform::TextFormat::FormatValue(_index + 1, "00"), {"sc-cat__number"}), *card);
    const int stages = static_cast<int>(_category.stages.size());
    const int won = progress.Completed(_category);
    // The check for stages keeps an empty category from counting as complete, as 0 >= 0 would
    // hold.
    if (stages > 0 && won >= stages) UiKit::Into(UiKit::Loc("sc.complete", {"tag", "tag--green", "sc-cat__done"}), *card);

    auto head = UiKit::Into(UiKit::Box({"row", "sc-cat__head"}), *card);
    auto medal = UiKit::Into(UiKit::With(std::make_shared<Medal>(92.0f, _category.color), {"sc-cat__medal"}), *head);
    UiKit::Into(UiKit::Icon(_category.icon, {"sc-cat__icon"}), *medal);

    UiKit::Into(UiKit::Text(_category.title.value(), {"sc-cat__title"}), *card);
    UiKit::Into(UiKit::Text(_category.description.value(), {"sc-cat__desc"}), *card);

    auto box = UiKit::Into(UiKit::Box({"sc-cat__progress"}), *card);
    auto row = UiKit::Into(UiKit::Box({"row", "sc-cat__progress-row"}), *box);
    UiKit::Into(UiKit::Loc("sc.stages", {"sc-cat__caption", "grow"}), *row);
    UiKit::Into(UiKit::Text(Fraction(won, stages), {"sc-cat__count"}), *row);
    auto segments = UiKit::Into(UiKit::Box({"segments", "sc-cat__segments"}), *box);
    int reward = 0;
    for (const ScenarioStage& stage : _category.stages) {
        auto segment = UiKit::Into(UiKit::Box({"segment"}), *segments);
        // One segment for each stage, coloured from the first star on; further stars show only in
        // the total below.
        if (progress.Stars(stage) > 0) segment->style().backgroundColor = _category.color;
        // Adds up the full rewards from the catalog, whatever is already won, so this sum stays
        // the same as the player advances.
        reward += stage.reward;
    }
    auto stars = UiKit::Into(UiKit::Box({"row", "sc-cat__stars"}), *box);
    const int total = progress.TotalStars(_category);
    UiKit::Into(std::make_shared<StarShape>(34.0f, total > 0), *stars);
    UiKit::Into(UiKit::Text(Fraction(total, ScenarioProgress::MaxStars * stages), {"sc-cat__stars-text"}), *stars);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"spacer"})), *stars);
    UiKit::Into(UiKit::Price(reward, {"sc-cat__coins"}), *stars);

    const Vehicles::VehicleDefinition* car = ContentLookup::Vehicle(_category.rewardVehicle);
    // The block appears only when the category names a car and the lookup finds it; an id without
    // a vehicle leaves the card without a reward part.
    if (!_category.rewardVehicle.empty() && car) {
        const bool rewarded = progress.WasRewarded(_category);
        const bool owned = ContentLookup::Owns(car);
        // A car given by the career and one the player has anyway look alike, with the check mark
        // and the green text. Only the caption differs, and there "received" goes before "owned"
        // when both hold.
        const bool got = rewarded || owned;
        auto block = UiKit::Into(UiKit::Box({"sc-cat__reward", got ? "sc-cat__reward--got" : ""}), *card);
        auto glow = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__reward-glow"})), *block);
        glow->style().backgroundImageTint = _category.color;
        auto picture = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-cat__car"})), *block);
        if (const Vehicles::VehicleConfiguration* first = FirstConfiguration(car); first && !first->preview.empty())
            UiKit::SetBackground(*picture, first->preview);
        auto text = UiKit::Into(UiKit::Box({"sc-cat__reward-text"}), *block);
        auto label = UiKit::Into(UiKit::Box({"row", "sc-cat__reward-label"}), *text);
        auto icon = UiKit::Into(UiKit::Icon(got ? Icons::Check : Icons::Trophy, {"sc-cat__reward-icon"}), *label);
        icon->style().color = got ? Got : ScenarioUi::Lighter(_category.color, RewardLightening);
        auto caption = UiKit::Into(
            UiKit::Loc(rewarded ? "sc.received" : (owned ? "sc.owned" : "sc.reward_car"), {"sc-cat__reward-caption"}),
            *label);
        if (got) caption->style().color = Got;
        UiKit::Into(UiKit::Text(car->displayName, {"sc-cat__car-name"}), *text);
    }
    return card;
}

// The first stage in order without a star, locked or not: stars of 2, 0, 1 give the second stage.
// With a star on each it is the last one, and an empty category gives null, which Picture accepts.
const ScenarioStage* ScenariosScreen::NextStage(const ScenarioCategory& _category) {
    if (_category.stages.empty()) return nullptr;
    for (const ScenarioStage& stage : _category.stages) {
        if (ScenarioProgress::instance().Stars(stage) <= 0) return &stage;
    }
    return &_category.stages.back();
}

std::string ScenariosScreen::Picture(const ScenarioStage* _stage) {
    // An empty string stands for no picture; SetBackground ignores it and the cards leave their
    // picture unset.
    if (!_stage) return {};
    return ContentLookup::MapPreview(_stage->map);
}

int ScenariosScreen::BaseReward(const ScenarioStage& _stage) {
    // Goes through the mode's own coin rule, with the stars already held, so the price in the
    // details follows that rule and not stage.reward alone.
    return ScenarioMode::Coins(_stage.reward, 1, ScenarioProgress::instance().Stars(_stage));
}

void ScenariosScreen::ShowCategory(const ScenarioCategory& _category) {
    const ScenarioProgress& progress = ScenarioProgress::instance();
    m_category = &_category;
    CycleBackgrounds(false);
    m_content->Clear();
    m_stageCards.clear();
    // The old panel went with Clear; until the new one is made further down, BuildDetails has
    // nothing to fill and returns.
    m_details = nullptr;
    m_title->SetText(_category.title.value());
    UiKit::SetVisible(*m_titleTag, false);
    RefreshStars();

    auto row = UiKit::Into(UiKit::Box({"row", "sc-stages"}), *m_content);
    auto scroll = Scroll(*row, {"sc-scroll", "grow"});
    // Example: with 3, 0 and 0 stars and all three stages open, the first is taken for want of
    // another, the second replaces it because it has no star, and the third changes nothing as the
    // choice is already unstarred.
    const ScenarioStage* choice = nullptr;
    for (int i = 0; i < static_cast<int>(_category.stages.size()); ++i) {
        const ScenarioStage& stage = _category.stages[static_cast<std::size_t>(i)];
        const bool unlocked = progress.IsUnlocked(_category, i);
        if (i > 0) UiKit::Into(ScenarioUi::Ignoring(UiKit::Icon(ScenarioUi::Chevron, {"sc-chevron"})), *scroll);
        auto card = UiKit::Into(StageCard(_category, stage, i, unlocked), *scroll);
        m_stageCards.push_back(card.get());
        ScenarioUi::AddLater(*card, "sc-in", i * StageCardStepMs + StageCardFirstMs);
        // The first unstarred stage open to play; the first stage when all have stars.
        if (unlocked && (!choice || (progress.Stars(*choice) > 0 && progress.Stars(stage) <= 0))) choice = &stage;
    }
    // Made after the loop so that it follows the cards in the row, and before Select, which fills
    // it.
    m_details = UiKit::Into(UiKit::Box({"panel", "sc-details"}), *row).get();
    // With no stage open the first is selected all the same, so the panel isn't left empty; its
    // footer then shows the lock in place of the start button.
    if (!choice && !_category.stages.empty()) choice = &_category.stages.front();
    if (choice) Select(*choice);
}

std::shared_ptr<Element> ScenariosScreen::StageCard(const ScenarioCategory& _category, const ScenarioStage& _stage,
                                                    int _index, bool _unlocked) {
    const int stars = ScenarioProgress::instance().Stars(_stage);
    auto card = UiKit::Box({"sc-stage", "sc-anim"});
    // Stored as a const ScenarioStage*, the very type Select casts back to; with another pointer
    // type the cast would give null and the card would not be marked as selected.
    card->userData = &_stage;
    const ScenarioStage* target = &_stage;
    // Locked cards react as well, so the player can read a stage's goal before it opens; starting
    // it is ruled out in BuildDetails.
    card->click.Add([this, target](Platform::Ui::PointerEvent&) { Select(*target); });

    auto map = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-stage__map"})), *card);
    const std::string picture = Picture(&_stage);
    if (!picture.empty()) UiKit::SetBackground(*map, picture);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-stage__shade"})), *card);
    auto car = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-stage__car"})), *card);
    if (const Vehicles::VehicleConfiguration* lent = StageConfiguration(_stage); lent && !lent->preview.empty())
        UiKit::SetBackground(*car, lent->preview);

    // A single star is enough for the green medal; before that it has the category's colour.
    auto medal = UiKit::Into(
        UiKit::With(std::make_shared<Medal>(86.0f, stars > 0 ? StarredMedal : _category.color), {"sc-stage__medal"}),
        *card);
    UiKit::Into(UiKit::Text(std::to_string(_index + 1), {"sc-stage__number"}), *medal);

    auto bottom = UiKit::Into(UiKit::Box({"sc-stage__bottom"}), *card);
    UiKit::Into(UiKit::Text(_stage.title.value(), {"sc-stage__title"}), *bottom);
    auto row = UiKit::Into(UiKit::Box({"row", "sc-stage__stars"}), *bottom);
    for (int i = 0; i < ScenarioProgress::MaxStars; ++i) UiKit::Into(std::make_shared<StarShape>(44.0f, i < stars), *row);

    if (!_unlocked) {
        card->AddClass("sc-stage--locked");
        auto lock = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-stage__lock"})), *card);
        UiKit::Into(UiKit::Icon(Icons::Lock, {"sc-stage__lock-icon"}), *lock);
    }
    // Pointers should hit the card itself and not its texts or shapes. This runs last because it
    // reaches only parts already added, and it spares the card, which has to stay clickable should
    // the query return it too.
    for (Element* part : card->Query({})) {
        if (part != card.get()) part->pickingMode = PickingMode::Ignore;
    }
    return card;
}

bool ScenariosScreen::cycling() const { return m_bgCycle && m_bgCycle->isActive(); }

void ScenariosScreen::CycleBackgrounds(bool _on) {
    // Whatever runs is paused first, even when a new cycle follows, so two of them don't switch
    // pictures against each other.
    if (m_bgCycle) m_bgCycle->Pause();
    if (!_on || !m_catalog) return;
    std::vector<std::string> pictures;
    for (const ScenarioCategory& category : m_catalog->categories) {
        for (const ScenarioStage& stage : category.stages) {
            const std::string picture = Picture(&stage);
            // Stages can share a map, so each picture is taken once; otherwise the cycle would
            // seem to stand still on repeats.
            if (!picture.empty() && std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(picture);
        }
    }
    if (pictures.empty()) return;
    // Begins with the picture already on show, so coming back from a category doesn't make the
    // background jump. One that isn't in the list falls back to the first.
    const auto at = std::find(pictures.begin(), pictures.end(), m_bgShown);
    // The position has to last from one run of the item to the next, and the lambda can't change
    // what it captured by value, so the index lives behind a shared pointer.
    auto index = std::make_shared<std::size_t>(at == pictures.end() ? 0 : static_cast<std::size_t>(at - pictures.begin()));
    SetBackground(pictures[*index]);
    m_bgCycle = m_layer->Schedule([this, pictures, index] {
        *index = (*index + 1) % pictures.size();
        SetBackground(pictures[*index]);
    });
    m_bgCycle->StartingIn(BackgroundEveryMs).Every(BackgroundEveryMs);
}

void ScenariosScreen::SetBackground(const std::string& _picture) {
    // An empty path keeps the old picture instead of blanking the screen, and a repeated one
    // doesn't start another change.
    if (_picture.empty() || _picture == m_bgShown) return;
    const int previous = m_bgFront;
    // The new picture goes on the element that is not in front, then the two swap the class that
    // shows them. The index goes 0, 1, 0 and so on; a negative one means nothing was shown yet, so
    // there is no older picture to hide.
    m_bgFront = m_bgFront == 0 ? 1 : 0;
    Element& front = *m_bg[static_cast<std::size_t>(m_bgFront)];
    UiKit::SetBackground(front, _picture);
    front.AddClass("sc-bg--on");
    if (previous >= 0) m_bg[static_cast<std::size_t>(previous)]->RemoveClass("sc-bg--on");
    m_bgShown = _picture;
}

void ScenariosScreen::Select(const ScenarioStage& _stage) {
    m_selected = &_stage;
    SetBackground(Picture(&_stage));
    for (Element* card : m_stageCards) {
        const auto* stage = std::any_cast<const ScenarioStage*>(&card->userData);
        // Stages are compared by address, which works because cards and selection point to the
        // same catalog entries. Setting the class on all cards also clears it from the one
        // selected before.
        card->SetClass("sc-stage--selected", stage && *stage == &_stage);
    }
    BuildDetails();
}

void ScenariosScreen::BuildDetails() {
    // All three are needed below: a panel to fill, the category for colour and numbering, and the
    // stage itself.
    if (!m_details || !m_category || !m_selected) return;
    const ScenarioCategory& category = *m_category;
    const ScenarioStage& stage = *m_selected;
    const ScenarioProgress& progress = ScenarioProgress::instance();
    const int stars = progress.Stars(stage);
    int index = 0;
    // Finds the stage's place by address, since the selection is kept as a pointer. The index
    // counts from 0, so the tag shows index + 1.
    while (index < static_cast<int>(category.stages.size()) && &category.stages[static_cast<std::size_t>(index)] != &stage)
        ++index;
    Element& panel = *m_details;
    panel.Clear();
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"panel__grunge"})), panel);

    auto tag = UiKit::Into(
        UiKit::Text(Platform::TextFormat::Format("{0} {1}/{2}", Loc::Get("sc.stages"), index + 1,
                                                 static_cast<int>(category.stages.size())),
                    {"tag"}),
        panel);
    tag->style().backgroundImageTint = ScenarioUi::Lighter(category.color, TagLightening);
    UiKit::Into(UiKit::Text(stage.title.value(), {"h2", "sc-details__title"}), panel);
    UiKit::Into(UiKit::Text(stage.brief.value(), {"caption", "sc-details__brief"}), panel);

    auto goal = UiKit::Into(UiKit::Box({"row", "sc-details__goal"}), panel);
    UiKit::Into(UiKit::Icon(category.icon, {"sc-details__goal-icon"}), *goal);
    UiKit::Into(UiKit::Text(ScenarioStrings::Goal(stage), {"sc-details__goal-text"}), *goal);

    auto marks = UiKit::Into(UiKit::Box({"col", "sc-details__marks"}), panel);
    for (int n = 1; n <= ScenarioProgress::MaxStars; ++n) {
        const std::string text = ScenarioStrings::Mark(stage, n);
        // A mark the next star asks for as well says nothing of its own.
        if (n < ScenarioProgress::MaxStars && text == ScenarioStrings::Mark(stage, n + 1)) continue;
        auto row = UiKit::Into(UiKit::Box({"row", "sc-mark"}), *marks);
        // Row n marks its first n stars, and only once that many are won: with two won, row 2 has
        // both marked, while with one won it has none.
        for (int i = 0; i < ScenarioProgress::MaxStars; ++i)
            UiKit::Into(std::make_shared<StarShape>(30.0f, i < n && stars >= n), *row);
        UiKit::Into(UiKit::Text(text, {"sc-mark__value"}), *row);
    }

    auto info = UiKit::Into(UiKit::Box({"row", "sc-details__info"}), panel);
    // Takes info by reference, which is fine as the lambda is used only inside this call.
    auto chip = [&info](const char* _glyph, const std::string& _text) {
        auto box = UiKit::Into(UiKit::Box({"row", "chip", "sc-chip"}), *info);
        UiKit::Into(UiKit::Icon(_glyph, {"sc-chip__icon"}), *box);
        UiKit::Into(UiKit::Text(_text, {"sc-chip__text"}), *box);
    };
    const std::string mapName = ContentLookup::MapName(stage.map);
    chip(Icons::Map, mapName.empty() ? "-" : mapName);
    std::string carText = "-";
    if (const Vehicles::VehicleDefinition* car = ContentLookup::Vehicle(stage.vehicle)) {
        carText = car->displayName;
        const Vehicles::VehicleConfiguration* lent = StageConfiguration(stage);
        // The configuration's name is added only when the car has more than one to tell apart.
        if (car->configurations.size() > 1 && lent) carText += " " + lent->displayName;
    }
    chip(Icons::Car, carText);

    auto footer = UiKit::Into(UiKit::Box({"col", "sc-details__footer"}), panel);
    auto meta = UiKit::Into(UiKit::Box({"row", "sc-details__meta"}), *footer);
    auto reward = UiKit::Into(UiKit::Box({"row"}), *meta);
    UiKit::Into(UiKit::Loc("sc.reward", {"caption"}), *reward)->style().marginRight = Platform::Ui::Length::Px(12.0f);
    UiKit::Into(UiKit::Price(BaseReward(stage)), *reward);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"spacer"})), *meta);
    // A stage can lack a record, or have one without stars; the best value is shown only from the
    // first star on.
    if (const ScenarioProgress::StageRecord* record = progress.Get(stage); record && record->stars > 0) {
        UiKit::Into(UiKit::Text(Loc::Format("sc.best", ScenarioStrings::Value(stage, record->best)), {"sc-details__best"}),
                    *meta);
    }

    if (progress.IsUnlocked(category, index)) {
        // The click comes long after this call has returned, so the callback keeps pointers to the
        // catalog's entries and needs nothing from the screen.
        const ScenarioCategory* launchCategory = &category;
        const ScenarioStage* launchStage = &stage;
        auto start = UiKit::Into(UiKit::Button("sc.start", Icons::Play,
                                               [launchCategory, launchStage] {
                                                   ScenarioService::Launch(*launchCategory, *launchStage);
                                               },
                                               {"btn--primary", "btn--big", "sc-start"}),
                                 *footer);
        auto shine = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"shine"})), *start);
        // The first sweep also waits a whole ShineEveryMs. Each refill makes a new button, so the
        // shine is set up anew with it.
        ScenarioUi::RunShine(*start, *shine, ShineEveryMs, ShineEveryMs);
    } else {
        auto locked = UiKit::Into(UiKit::Box({"row", "plate", "sc-details__locked"}), *footer);
        UiKit::Into(UiKit::Icon(Icons::Lock, {"sc-details__lock"}), *locked);
        // Counted from 0, the index equals the usual number of the stage before: for the third
        // stage it is 2.
        UiKit::Into(UiKit::Text(Loc::Format("sc.locked", index), {"sc-details__lock-text"}), *locked);
    }

    // The class is still there from the last selection, so it is taken off and comes back after
    // RefillMs; that way the entry plays at each refill and not just the first.
    panel.RemoveClass("sc-details--in");
    ScenarioUi::AddLater(panel, "sc-details--in", RefillMs);
}

} // namespace Bentfold::Scenarios::UI
