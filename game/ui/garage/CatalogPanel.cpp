/*
 * Builds the car drawer and fills it with cards for the selected tab. The constructor lays out the
 * tabs, the card strip and the mods page once; after that, clicks set m_category or m_showModsInfo
 * and call RefreshCards, which throws the cards away and builds them anew. Card writes
 * m_cardByVehicle and m_order together, so lookups match what is on display. A click on a card
 * goes to the garage screen's View, which in turn calls Highlight here.
 */
#include "game/ui/garage/CatalogPanel.h"

#include <algorithm>

#include "game/core/localization/Loc.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/extensions/ModsHook.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/UrlOpener.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::UI {

using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::PointerEvent;
using Vehicles::VehicleCategory;
using Vehicles::VehicleDefinition;

// The screen's profile must be set before this runs, because the RefreshCards at the end already
// reads it.
CatalogPanel::CatalogPanel(GarageScreen& _screen, Element& _parent) : m_screen(_screen) {
    m_root = UiKit::Into(UiKit::Box({"catalog", "catalog--closed"}), _parent);
    m_tabs = UiKit::Into(UiKit::Box({"row", "catalog__tabs"}), *m_root);
    AddTab(All, "category.all");
    AddTab(Mine, "garage.mine");
    // Walks the enum by number, so the categories from Cars to Special must be consecutive. They
    // share one int with All, Mine and Mods, so none of them may be -1, -2 or -3.
    for (int c = static_cast<int>(VehicleCategory::Cars); c <= static_cast<int>(VehicleCategory::Special); ++c) {
        AddTab(c, GarageScreen::CategoryKey(static_cast<VehicleCategory>(c)));
    }
    // Decided once, when the panel is built; the feature must have set the flag by then for its
    // tab to appear.
    if (ModsHook::enabled) AddTab(Mods, "garage.mods", "tab--mods");
    m_cards = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(Platform::Ui::ScrollViewMode::Horizontal),
                                      {"catalog__cards"}),
                          *m_root);
    m_cards->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    m_cards->touchScrollBehavior = Platform::Ui::TouchScrollBehavior::Elastic;
    m_modsInfo = UiKit::Into(UiKit::Box({"mods-info", UiKit::Hidden}), *m_root);
    RefreshCards();
}

void CatalogPanel::AddTab(int _category, const std::string& _key, const char* _extraClass) {
    auto tab = UiKit::Into(UiKit::Loc(_key, {"tab", _extraClass ? _extraClass : ""}), *m_tabs);
    // Must be stored as an int: RefreshCards reads it back with any_cast<int>, which throws on any
    // other type.
    tab->userData = _category;
    tab->click.Add([this, _category](PointerEvent&) { SelectTab(_category); });
    m_tabLabels.push_back(tab);
}

void CatalogPanel::SelectTab(int _category) {
    // Choosing a tab, even the mods tab again, leaves the instructions page and goes back to the
    // cards.
    m_showModsInfo = false;
    m_category = _category;
    RefreshCards();
}

void CatalogPanel::SetOpen(bool _open) { m_root->SetClass("catalog--closed", !_open); }

Element& CatalogPanel::cardBox() const { return *m_cards; }

void CatalogPanel::RefreshCards() {
    for (const std::shared_ptr<Label>& tab : m_tabLabels) {
        tab->SetClass("tab--selected", std::any_cast<int>(tab->userData) == m_category);
    }
    // The strip, the map and the order list are emptied together; an old map entry would make
    // CardOf return a card that is no longer shown.
    m_cards->Clear();
    m_cardByVehicle.clear();
    m_order.clear();
    if (m_category == Mods) {
        ModsView();
        return;
    }
    UiKit::SetVisible(*m_cards, true);
    UiKit::SetVisible(*m_modsInfo, false);
    Gameplay::PlayerProfile& profile = *m_screen.profile;
    std::vector<const VehicleDefinition*> cars;
    // Cars are known by address here and in the click handlers, so the profile's list must not
    // move its elements while cards exist.
    for (const VehicleDefinition& car : profile.allVehicles()) cars.push_back(&car);
    // Owned cars come first, and each group runs from cheap to dear. Owned 900, not owned 100 and
    // owned 300 come out as 300, 900, 100. Equal prices have no fixed order.
    std::sort(cars.begin(), cars.end(), [&profile](const VehicleDefinition* _a, const VehicleDefinition* _b) {
        const bool a = profile.Owns(_a), b = profile.Owns(_b);
        if (a != b) return a;
        return _a->price < _b->price;
    });
    for (const VehicleDefinition* car : cars) {
        const bool keep = m_category == All || (m_category == Mine ? profile.Owns(car)
                                                                   : static_cast<int>(car->category) == m_category);
        if (keep) Card(*car);
    }
    // New cards start without the mark, so it is set again after each rebuild; with no car viewed
    // none gets it.
    Highlight(m_screen.viewed);
}

void CatalogPanel::Highlight(const VehicleDefinition* _v) {
    for (auto& [car, card] : m_cardByVehicle) card->SetClass("card--selected", car == _v);
}

std::vector<const VehicleDefinition*> CatalogPanel::shownCars() const { return m_order; }

// Gives null for a car that the current tab does not show. The panel owns the card and drops it at
// the next RefreshCards, so the pointer should not be kept.
Element* CatalogPanel::CardOf(const VehicleDefinition* _v) const {
    auto found = m_cardByVehicle.find(_v);
    return found == m_cardByVehicle.end() ? nullptr : found->second.get();
}

void CatalogPanel::Card(const VehicleDefinition& _vehicle) {
    Gameplay::PlayerProfile& profile = *m_screen.profile;
    const bool owned = profile.Owns(&_vehicle);
    // This is the car chosen in the profile, which gets the blue tag. The mark from Highlight
    // follows the viewed car instead, and that may be one the player does not own.
    const bool selected = profile.selectedVehicle() == &_vehicle;
    auto card = UiKit::Into(UiKit::Box({"card", owned ? "card--owned" : "card--locked"}), cardBox());
    UiKit::Into(UiKit::Box({"card__burst"}), *card)->pickingMode = Platform::Ui::PickingMode::Ignore;
    auto image = UiKit::Into(UiKit::Box({"card__image"}), *card);
    std::string picture = _vehicle.icon;
    // Without an icon the first configuration's preview is used; if that is missing too, a glyph
    // chosen by category fills the space.
    if (picture.empty() && !_vehicle.configurations.empty()) picture = _vehicle.configurations[0].preview;
    UiKit::SetBackground(*image, picture);
    if (picture.empty()) {
        const char* glyph = _vehicle.category == VehicleCategory::Trucks      ? Icons::Truck
                            : _vehicle.category == VehicleCategory::Machinery ? Icons::Tractor
                                                                              : Icons::Car;
        UiKit::Into(UiKit::Icon(glyph, {"card__placeholder"}), *image);
    }
    auto footer = UiKit::Into(UiKit::Box({"card__footer"}), *card);
    UiKit::Into(UiKit::Text(_vehicle.displayName, {"card__name"}), *footer);
    // Mod cars are handled before ownership is looked at, so they show neither a price nor a lock.
    if (_vehicle.isMod) {
        UiKit::Into(UiKit::Loc(selected ? "catalog.selected" : "mods.tag",
                               {"tag", selected ? "tag--blue" : "tag--gold", "card__badge"}),
                    *card);
        if (!_vehicle.author.empty()) {
            UiKit::Into(UiKit::Text(Loc::Format("mods.author", _vehicle.author), {"card__configs"}), *card);
        }
    } else if (owned) {
        UiKit::Into(UiKit::Loc(selected ? "catalog.selected" : "catalog.owned",
                               {"tag", selected ? "tag--blue" : "tag--green", "card__badge"}),
                    *card);
    } else {
        // A reward-only car cannot be bought, so a tag takes the place of the price; both kinds of
        // unowned car get the lock.
        if (_vehicle.rewardOnly) {
            UiKit::Into(UiKit::Loc("catalog.challenge", {"tag", "tag--gold", "card__badge"}), *card);
        } else {
            UiKit::Into(UiKit::Price(_vehicle.price, {"card__price"}), *footer);
        }
        UiKit::Into(UiKit::Text(Icons::Lock, {"card__lock"}), *card);
    }
    // The count appears when there is a choice to make. Mod cars are left out because their author
    // line uses the same style class.
    if (!_vehicle.isMod && _vehicle.configurations.size() > 1) {
        UiKit::Into(UiKit::Text(std::to_string(_vehicle.configurations.size()) + " " + Loc::Get("catalog.configs"),
                                {"card__configs"}),
                    *card);
    }
    const VehicleDefinition* car = &_vehicle;
    // No configuration is passed, so View takes the profile's one for an owned car and the first
    // one otherwise.
    card->click.Add([this, car](PointerEvent&) { m_screen.View(car, nullptr); });
    m_cardByVehicle[car] = card;
    m_order.push_back(car);
}

void CatalogPanel::ModsView() {
    const auto& mods = Vehicles::VehicleCatalog::runtime();
    // With no mods listed the instructions show even if nobody asked for them, since the strip
    // would be empty.
    if (m_showModsInfo || mods.empty()) {
        UiKit::SetVisible(*m_cards, false);
        UiKit::SetVisible(*m_modsInfo, true);
        BuildModsInfo(static_cast<int>(mods.size()));
        return;
    }
    UiKit::SetVisible(*m_modsInfo, false);
    UiKit::SetVisible(*m_cards, true);
    for (const std::shared_ptr<VehicleDefinition>& car : mods) {
        if (car) Card(*car);
    }
    // This last card opens the instructions. It is in neither m_order nor the map, so shownCars
    // and Highlight leave it out.
    auto more = UiKit::Into(UiKit::Box({"card", "card--more"}), cardBox());
    UiKit::Into(UiKit::Icon(Icons::Add, {"card__more-icon"}), *more);
    UiKit::Into(UiKit::Loc("mods.more", {"card__name"}), *more);
    more->click.Add([this](PointerEvent&) {
        m_showModsInfo = true;
        RefreshCards();
    });
    Highlight(m_screen.viewed);
}

// The count chooses the title and decides whether there is a back button: at zero there are no
// cards to go back to.
void CatalogPanel::BuildModsInfo(int _count) {
    m_modsInfo->Clear();
    auto text = UiKit::Into(UiKit::Box({"col", "grow", "mods-info__text"}), *m_modsInfo);
    UiKit::Into(UiKit::Loc(_count > 0 ? "mods.title" : "mods.empty.title", {"h2"}), *text);
    auto step = [&text](const char* _number, const char* _key) {
        auto row = UiKit::Into(UiKit::Box({"row", "mods-info__step"}), *text);
        UiKit::Into(UiKit::Text(_number, {"mods-info__num"}), *row);
        UiKit::Into(UiKit::Loc(_key, {"mods-info__step-text"}), *row);
    };
    step("1", "mods.step1");
    step("2", "mods.step2");
    UiKit::Into(UiKit::Text(ModsHook::folder, {"mods-info__path"}), *text)->selectable = true;
    if (Platform::SystemInfo::IsAndroid()) UiKit::Into(UiKit::Loc("mods.android", {"caption", "mods-info__note"}), *text);
    step("3", "mods.step3");
    if (ModsHook::report) {
        // Trimmed first, so a report of nothing but white space adds no line.
        const std::string report(Platform::Utf8::Trim(ModsHook::report()));
        if (!report.empty()) UiKit::Into(UiKit::Text(report, {"caption", "mods-info__report"}), *text);
    }
    auto buttons = UiKit::Into(UiKit::Box({"col", "mods-info__buttons"}), *m_modsInfo);
    UiKit::Into(UiKit::Button("mods.open_site", Icons::Category, [] { Platform::UrlOpener::Open(ModsHook::downloadUrl); },
                              {"btn--primary"}),
                *buttons);
    // The folder link is offered off mobile only; the path above can be selected on every
    // platform.
    if (!Platform::SystemInfo::IsMobile()) {
        UiKit::Into(UiKit::Button("mods.open_folder", Icons::Map,
                                  [] { Platform::UrlOpener::Open("file://" + ModsHook::folder); }),
                    *buttons);
    }
    UiKit::Into(UiKit::Button("mods.refresh", Icons::Replay, [this] { Refresh(); }), *buttons);
    if (_count > 0) {
        UiKit::Into(UiKit::Button("mods.back", Icons::Left,
                                  [this] {
                                      m_showModsInfo = false;
                                      RefreshCards();
                                  }),
                    *buttons);
    }
}

void CatalogPanel::Refresh() {
    // Without a refresh function the result counts as zero and the player gets the "none found"
    // message.
    const int found = ModsHook::refresh ? ModsHook::refresh() : 0;
    if (found <= 0) {
        m_screen.toasts->Show(Loc::Get("mods.none_found"), ToastKind::Bad);
    } else {
        m_screen.toasts->Show(Loc::Format("mods.found", found), ToastKind::Good);
    }
    // Goes back to the cards after a scan; if there are still no mods, ModsView shows the
    // instructions again by itself.
    m_showModsInfo = false;
    RefreshCards();
}

} // namespace Bentfold::UI
