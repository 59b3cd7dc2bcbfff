/*
 * Runs the garage: it builds the interface in code, then keeps it in step with the viewed car, the
 * mode and the wallet. Start fetches the services, builds once and subscribes to changes. View is
 * the centre: cards, configuration chips and purchases all end there, and it stores the car,
 * updates the texts and asks the stage to show it. The stage answers through vehicleShown, which
 * fills the stats. SetMode turns the same elements into the home, catalogue or tuning view.
 */
#include "game/ui/garage/GarageScreen.h"

#include <algorithm>
#include <cmath>

#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IGarageSubtitle.h"
#include "game/ui/extensions/UiExtensions.h"
#include "game/ui/garage/CatalogPanel.h"
#include "game/ui/garage/MapsPanel.h"
#include "game/ui/garage/SceneStage.h"
#include "game/ui/garage/WorkshopPanel.h"
#include "game/ui/kit/AdButton.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/UiKit.h"
#include "game/ui/kit/UiTheme.h"
#include "game/ui/settings/SettingsPanel.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/UrlOpener.h"
#include "platform/base/Utf8.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/scene/UiDocument.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/components/KvSoftBody.h"

namespace Bentfold::UI {

using Platform::Ui::Button;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::Length;
using Platform::Ui::PickingMode;
using Platform::Ui::PointerEvent;

namespace {

constexpr const char* GlyphChangeMap = Icons::Map;
constexpr std::int64_t ShineEveryMs = 2600;
constexpr std::int64_t ShineRestartMs = 40;

// Hands the same element back so that calls can be nested. Layout boxes that cover the screen need
// this, or they would catch the drags meant for the orbit surface.
std::shared_ptr<Element> Ignoring(std::shared_ptr<Element> _e) {
    _e->pickingMode = PickingMode::Ignore;
    return _e;
}

// Leaves _e itself alone, so the element stays clickable as a whole while nothing inside it takes
// the pointer.
void IgnoreAllBelow(Element& _e) {
    for (const std::shared_ptr<Element>& child : _e.hierarchyChildren()) {
        child->pickingMode = PickingMode::Ignore;
        IgnoreAllBelow(*child);
    }
}

const char* CategoryName(Vehicles::VehicleCategory _category) {
    switch (_category) {
    case Vehicles::VehicleCategory::Offroad: return "offroad";
    case Vehicles::VehicleCategory::Trucks: return "trucks";
    case Vehicles::VehicleCategory::Machinery: return "machinery";
    case Vehicles::VehicleCategory::Special: return "special";
    case Vehicles::VehicleCategory::Cars: break;
    }
    // Cars and any value without a case end here, so the result is a usable key part in each case.
    return "cars";
}

// An element counts as shown when neither it nor any ancestor is set to display none; its own
// style alone would miss a hidden parent.
bool Displayed(const Element& _e) {
    for (const Element* at = &_e; at; at = at->parent()) {
        if (at->resolvedStyle().display == Platform::Ui::Display::None) return false;
    }
    return true;
}

// Rounds to the nearest whole number, 1234.6 to "1235"; in the default rounding mode halves go to
// the even side, so 2.5 gives "2".
std::string Whole(float _value) { return std::to_string(static_cast<long long>(std::nearbyint(_value))); }

} // namespace

GarageScreen::GarageScreen() = default;
GarageScreen::~GarageScreen() = default;

std::string GarageScreen::CategoryKey(Vehicles::VehicleCategory _category) {
    return std::string("category.") + CategoryName(_category);
}

void GarageScreen::Start() {
    if (!Gameplay::Bootstrapper::booted()) return;
    profile = GameServices::Get<Gameplay::PlayerProfile>();
    wallet = GameServices::Get<Wallet>();
    content = GameServices::Get<Gameplay::GameContent>();
    auto* document = gameObject().GetComponent<Platform::Ui::UiDocument>();
    // If any of these is missing the screen stays unbuilt. From here on the code uses the three
    // services without testing them.
    if (!profile || !wallet || !content || !document || !document->rootVisualElement()) return;
    m_root = document->rootVisualElement();
    m_ownStage = SceneStage::Find();
    // m_ownStage owns the stage and this is a plain pointer to it. A scene may have no stage, so
    // each use tests for null.
    stage = m_ownStage.get();
    Build();
    m_coinsToken = wallet->changed.Add([this](int64_t _balance) { OnCoins(_balance); });
    // Subscribed before ViewSelected below, so that the report for the car it shows finds its
    // handler.
    if (stage) m_shownToken = stage->vehicleShown().Add([this](Vehicles::VehicleController* _car) { OnVehicleShown(_car); });
    // Pushes the balance once by hand; the label would otherwise stay at its initial "0" until the
    // next change.
    OnCoins(wallet->coins());
    ViewSelected();
    RefreshBadges();
    RefreshMap();
}

// The handlers capture this screen, so they must be removed before it goes, or a later change
// would call into a destroyed object. Zero stands for "not subscribed", which covers a Start that
// returned early.
void GarageScreen::OnDestroy() {
    if (wallet && m_coinsToken) wallet->changed.Remove(m_coinsToken);
    if (stage && m_shownToken) stage->vehicleShown().Remove(m_shownToken);
    m_coinsToken = m_shownToken = 0;
}

void GarageScreen::Build() {
    Element& root = *m_root;
    UiTheme::Apply(root);
    root.AddClass("garage");
    UiKit::Into(Ignoring(UiKit::Box({"garage__fade-left"})), root);
    UiKit::Into(Ignoring(UiKit::Box({"garage__fade-bottom"})), root);
    BuildOrbitSurface(*UiKit::Into(UiKit::Box({"fill"}), root));
    UiKit::Into(Ignoring(UiKit::Box({"garage__topbar"})), root);
    auto safe = UiKit::Into(Ignoring(UiKit::Box({"safe"})), root);
    SafeArea::Apply(*safe, 36.0f);
    BuildTopRow(*safe);
    BuildInfo(*safe);
    BuildBottom(*safe);
    m_drawerHost = UiKit::Into(Ignoring(UiKit::Box({"garage__drawer-host"})), root);
    // The catalogue reads profile and viewed from this screen while it is being built, so the
    // services must be in place by now.
    m_catalog = std::make_unique<CatalogPanel>(*this, root);
    m_workshop = std::make_unique<WorkshopPanel>(*this, *m_drawerHost);
    m_maps = std::make_unique<MapsPanel>(*this, root);
    m_settings = std::make_unique<SettingsPanel>(root);
    m_toasts = std::make_unique<Toasts>(root);
    toasts = m_toasts.get();
    // Must come last: SetMode uses the back button, the navigation, the cards and the catalogue
    // and workshop panels made above.
    SetMode(Mode::Home);
}

void GarageScreen::BuildOrbitSurface(Element& _fill) {
    // One pointer drags at a time, its id held in m_dragPointer, with -1 for none. A new press
    // takes the drag over, and moves of other pointers are ignored.
    _fill.pointerDown.Add([this, fill = &_fill](PointerEvent& _e) {
        m_dragPointer = _e.pointerId;
        m_lastDrag = _e.position;
        // With the pointer captured, moves keep arriving here even when it slides over other
        // elements.
        fill->CapturePointer(_e.pointerId);
    });
    _fill.pointerMove.Add([this](PointerEvent& _e) {
        if (_e.pointerId != m_dragPointer) return;
        // The last position moves along with each event, so the stage gets just the new part of
        // the motion. A step of 40 across and 20 down turns it by 10 and 3.
        const Platform::Vec2 delta = _e.position - m_lastDrag;
        m_lastDrag = _e.position;
        if (stage) stage->Orbit(delta.x * 0.25f, delta.y * 0.15f);
    });
    _fill.pointerUp.Add([this, fill = &_fill](PointerEvent& _e) {
        if (_e.pointerId != m_dragPointer) return;
        fill->ReleasePointer(_e.pointerId);
        m_dragPointer = -1;
    });
    // A drag that loses its pointer otherwise (a cancel, a capture taken away) ends as well.
    _fill.pointerCaptureOut.Add([this](PointerEvent& _e) {
        if (_e.pointerId == m_dragPointer) m_dragPointer = -1;
    });
    _fill.pointerCancel.Add([this](PointerEvent& _e) {
        if (_e.pointerId == m_dragPointer) m_dragPointer = -1;
    });
    _fill.wheel.Add([this](PointerEvent& _e) {
        if (stage) stage->Zoom(_e.wheelDelta.y * 0.02f);
    });
}

void GarageScreen::BuildTopRow(Element& _safe) {
    auto top = UiKit::Into(UiKit::Box({"row", "garage__top"}), _safe);
    m_back = UiKit::Into(UiKit::Button("", Icons::Back, [this] { SetMode(Mode::Home); }, {"btn--back"}), *top);
    UiKit::Into(UiKit::Logo({"logo--small"}), *top);
    UiKit::Into(Ignoring(UiKit::Box({"spacer"})), *top);
    m_bonus = UiKit::Into(AdButton::Create(
                              BonusLabel(), "garage_bonus",
                              [this] {
                                  AdRewards::GiveGarageBonus();
                                  // The label contains the number of bonuses left, so it is
                                  // rewritten after each reward; at zero the button goes away.
                                  if (auto* label = m_bonus->Q<Label>("btn__label")) label->SetText(BonusLabel());
                                  if (AdRewards::garageBonusesLeft() <= 0) UiKit::SetVisible(*m_bonus, false);
                              },
                              true, [] { return AdRewards::garageBonusesLeft() > 0; },
                              {"btn--gold", "garage__free-coins"}),
                          *top);
    // The same test at build time, for a player who has already used up the bonuses.
    if (AdRewards::garageBonusesLeft() <= 0) UiKit::SetVisible(*m_bonus, false);
    auto coins = UiKit::Into(UiKit::Box({"row", "coins"}), *top);
    UiKit::Into(UiKit::Text(Icons::Coin, {"coins__icon"}), *coins);
    m_coins = UiKit::Into(UiKit::Text("0", {"coins__value"}), *coins);
    auto telegram = UiKit::Into(UiKit::Button("", Icons::Telegram, [this] { OpenTelegram(); }, {"btn--telegram"}), *top);
    telegram->style().marginLeft = Length::Px(16.0f);
    // The settings panel does not exist yet at this point of Build; the lambda reads m_settings at
    // the click, when it does.
    UiKit::Into(UiKit::Button("", Icons::Settings, [this] { m_settings->Open(); }), *top);
}

void GarageScreen::BuildInfo(Element& _safe) {
    // The labels start empty: View writes the texts and chips, and OnVehicleShown the stats.
    m_info = UiKit::Into(UiKit::Box({"garage__info"}), _safe);
    auto line = UiKit::Into(UiKit::Box({"row"}), *m_info);
    m_overline = UiKit::Into(UiKit::Text("", {"tag"}), *line);
    m_body = UiKit::Into(UiKit::Text("", {"garage__body"}), *line);
    m_name = UiKit::Into(UiKit::Text("", {"h1", "garage__name"}), *m_info);
    m_chips = UiKit::Into(UiKit::Box({"row", "garage__configs"}), *m_info);
    m_chips->style().flexWrap = Platform::Ui::Wrap::Wrap;
    m_stats = UiKit::Into(UiKit::Box({"garage__stats"}), *m_info);
}

void GarageScreen::BuildBottom(Element& _safe) {
    auto bottom = UiKit::Into(UiKit::Box({"row", "garage__bottom"}), _safe);
    m_nav = UiKit::Into(UiKit::Box({"row", "garage__nav"}), *bottom);
    m_tuningTile = Tile("garage.tuning", Icons::Build, [this] { SetMode(Mode::Tuning); }, "");
    // Tile leaves the subtitle blank. This one is set here, while feature tiles get theirs in
    // RefreshBadges.
    if (auto* sub = m_tuningTile->Q<Label>("nav-tile__sub")) sub->SetText(Loc::Get("garage.tuning.sub"));
    // Features must have registered before this point; one that comes later gets no tile on this
    // screen. The tiles follow the list's order.
    for (IGarageExtension* entry : UiExtensions::garage) {
        if (!entry->visible()) continue;
        Element* root = m_root;
        auto button = Tile(entry->labelKey(), entry->icon(), [this, entry, root] { entry->Open(*this, *root); },
                           "nav-tile--feature");
        m_extensionTiles.emplace_back(entry, button);
    }
    UiKit::Into(Ignoring(UiKit::Box({"spacer"})), *bottom);
    auto column = UiKit::Into(UiKit::Box({"col", "play-col"}), *bottom);
    BuildCarCard(*column);
    BuildActionCard(*column);
}

std::shared_ptr<Button> GarageScreen::Tile(const std::string& _key, const std::string& _glyph,
                                           std::function<void()> _onClick, const std::string& _extraClass) {
    std::string keyClass = _key;
    // A dot would end a class name in a style selector, so "garage.tuning" becomes the class
    // "nav-tile--garage-tuning".
    std::replace(keyClass.begin(), keyClass.end(), '.', '-');
    auto tile = UiKit::Into(UiKit::With(std::make_shared<Button>(std::move(_onClick)),
                                        {"btn", "nav-tile", "nav-tile--" + keyClass, _extraClass}),
                            *m_nav);
    auto iconBox = UiKit::Into(UiKit::Box({"nav-tile__icon-box"}), *tile);
    UiKit::Into(UiKit::Text(_glyph, {"nav-tile__icon"}), *iconBox);
    UiKit::Into(UiKit::Loc(_key, {"nav-tile__label"}), *tile);
    UiKit::Into(UiKit::Text("", {"nav-tile__sub"}), *tile);
    // Hidden from the start; RefreshBadges shows it when the feature has a text for it.
    UiKit::Into(UiKit::Text("", {"nav-tile__badge", UiKit::Hidden}), *tile);
    return tile;
}

void GarageScreen::BuildCarCard(Element& _column) {
    m_carCard = UiKit::Into(UiKit::Box({"car-card"}), _column);
    UiKit::Into(UiKit::Box({"car-card__glow"}), *m_carCard);
    m_carImage = UiKit::Into(UiKit::Box({"car-card__image"}), *m_carCard);
    auto text = UiKit::Into(UiKit::Box({"col", "car-card__text"}), *m_carCard);
    auto caption = UiKit::Into(UiKit::Box({"row"}), *text);
    UiKit::Into(UiKit::Loc("garage.car", {"play-card__caption"}), *caption);
    m_carCount = UiKit::Into(UiKit::Text("", {"car-card__count"}), *caption);
    m_carName = UiKit::Into(UiKit::Text("", {"car-card__name"}), *text);
    auto change = UiKit::Into(UiKit::Box({"row", "car-card__change"}), *m_carCard);
    UiKit::Into(UiKit::Text(Icons::Car, {"car-card__change-icon"}), *change);
    UiKit::Into(UiKit::Loc("garage.change_map", {"car-card__change-text"}), *change);
    // Has to follow the last child, as it marks just those that exist now. The whole card then
    // acts as one button.
    IgnoreAllBelow(*m_carCard);
    m_carCard->click.Add([this](PointerEvent&) { SetMode(Mode::Catalog); });
}

void GarageScreen::BuildActionCard(Element& _column) {
    // Holds the drive, buy and unlock buttons, of which RefreshActions leaves one visible for the
    // viewed car.
    m_actionCard = UiKit::Into(UiKit::Box({"play-card"}), _column);
    m_mapPreview = UiKit::Into(Ignoring(UiKit::Box({"play-card__map"})), *m_actionCard);
    UiKit::Into(Ignoring(UiKit::Box({"play-card__shade"})), *m_actionCard);
    auto head = UiKit::Into(UiKit::Box({"row", "play-card__head"}), *m_actionCard);
    auto names = UiKit::Into(UiKit::Box({"col", "grow"}), *head);
    UiKit::Into(UiKit::Loc("garage.map", {"play-card__caption"}), *names);
    m_mapName = UiKit::Into(UiKit::Text("", {"play-card__map-name"}), *names);
    m_changeMap = UiKit::Into(
        UiKit::Button("garage.change_map", GlyphChangeMap, [this] { m_maps->Open(); }, {"btn--small", "play-card__change"}),
        *head);

    m_drive = UiKit::Into(UiKit::Button("garage.drive", Icons::Play, [this] { Drive(); },
                                        {"btn--primary", "btn--big", "garage__drive"}),
                          *m_actionCard);
    auto shine = UiKit::Into(Ignoring(UiKit::Box({"shine"})), *m_drive);
    Element* shineRaw = shine.get();
    // Every 2600 ms the class is taken off and put back 40 ms later. Without the gap the styles
    // would not see it gone, and the shine would not start again.
    m_drive
        ->Schedule([shineRaw] {
            shineRaw->RemoveClass("shine--run");
            shineRaw->Schedule([shineRaw] { shineRaw->AddClass("shine--run"); })->StartingIn(ShineRestartMs);
        })
        ->Every(ShineEveryMs);

    m_buy = UiKit::Into(
        UiKit::Button("garage.buy", Icons::Cart, [this] { Buy(); }, {"btn--gold", "btn--big", "garage__drive"}),
        *m_actionCard);
    // The zero is a placeholder that RefreshActions replaces with the viewed car's price.
    m_buyPrice = UiKit::Into(UiKit::Price(0, {"garage__buy-price"}), *m_buy);

    m_unlock = UiKit::Into(UiKit::Button("", Icons::Flag,
                                         [this] {
                                             if (UiExtensions::openVehicleUnlock && viewed)
                                                 UiExtensions::openVehicleUnlock(*this, *viewed);
                                         },
                                         {"btn--primary", "btn--big", "garage__drive"}),
                           *m_actionCard);
    // The button is made without a text key because its text comes from a feature at run time. It
    // therefore drops the icon-only look and gets a plain label that RefreshActions can write to.
    m_unlock->RemoveClass("btn--icon");
    m_unlockLabel = UiKit::Into(UiKit::Text("", {"btn__label"}), *m_unlock);

    m_actionCard->click.Add([this](PointerEvent& _e) {
        // A click on the change button also reaches the card. That button opens the maps itself,
        // so the card must not act on it a second time.
        if (_e.target && (_e.target == m_changeMap.get() || m_changeMap->IsAncestorOf(*_e.target))) return;
        OnActionCardClick(_e.position.y);
    });
}

// Opens the maps for a click well above the visible button. Clicks on the button, or less than
// MapPickGap above it, are left alone, so a near miss on "drive" does not open the map list. With
// no button shown the whole card opens it.
void GarageScreen::OnActionCardClick(float _y) {
    float top = 0.0f;
    bool any = false;
    for (const std::shared_ptr<Button>& button : {m_drive, m_buy, m_unlock}) {
        // A hidden button has no useful position and could pull the top edge to a wrong place.
        if (!Displayed(*button)) continue;
        const float y = button->worldBound().y;
        // The first shown button sets the edge and later ones can only raise it; y grows
        // downwards, so the smaller value is higher.
        top = any ? std::min(top, y) : y;
        any = true;
    }
    if (!any || _y < top - MapPickGap) m_maps->Open();
}

// Puts the amount first, then the bonuses left out of the daily number, so two left reads "2/"
// followed by that number.
std::string GarageScreen::BonusLabel() const {
    return "+" + UiKit::FormatCoins(AdRewards::GarageBonus) + "  " + std::to_string(AdRewards::garageBonusesLeft()) +
           "/" + std::to_string(AdRewards::GarageBonusesPerDay);
}

void GarageScreen::RefreshBadges() {
    for (auto& [entry, button] : m_extensionTiles) {
        // The subtitle is an optional second interface; a feature without it keeps the blank line
        // from Tile.
        if (auto* titled = dynamic_cast<IGarageSubtitle*>(entry)) {
            if (auto* sub = button->Q<Label>("nav-tile__sub")) sub->SetText(titled->subtitle());
        }
        if (auto* badge = button->Q<Label>("nav-tile__badge")) {
            const std::string text = entry->badge();
            badge->SetText(text);
            UiKit::SetVisible(*badge, !text.empty());
        }
    }
}

void GarageScreen::SetMode(Mode _mode) {
    // Set before anything else because RefreshCarCard, also reached through View, reads it to
    // decide whether the car card shows.
    m_mode = _mode;
    UiKit::SetVisible(*m_back, _mode != Mode::Home);
    UiKit::SetVisible(*m_nav, _mode == Mode::Home);
    UiKit::SetVisible(*m_actionCard, _mode != Mode::Tuning);
    m_catalog->SetOpen(_mode == Mode::Catalog);
    m_workshop->SetOpen(_mode == Mode::Tuning);
    m_info->SetClass("garage__info--compact", _mode == Mode::Tuning);
    m_root->SetClass("garage--catalog", _mode == Mode::Catalog);
    if (stage) {
        switch (_mode) {
        case Mode::Home: stage->SetFraming({0.0f, -0.04f}, 0.92f); break;
        case Mode::Catalog: stage->SetFraming({0.05f, 0.34f}, 0.56f); break;
        case Mode::Tuning: stage->SetFraming({-0.3f, 0.04f}, 0.78f); break;
        }
    }
    // Coming home drops a car that was just being looked at. After viewing an unowned car in the
    // catalogue, the back button brings the profile's selected car onto the stage again.
    if (_mode == Mode::Home && (!viewed || !profile->Owns(viewed) || viewed != profile->selectedVehicle())) {
        ViewSelected();
    }
    // Run here as well because View is skipped when the right car is already shown, and the mode
    // alone changes what is visible.
    RefreshActions();
    RefreshCarCard();
}

void GarageScreen::ViewSelected() { View(profile->selectedVehicle(), profile->selectedConfiguration()); }

void GarageScreen::View(const Vehicles::VehicleDefinition* _vehicle,
                        const Vehicles::VehicleConfiguration* _configuration) {
    if (!_vehicle) return;
    const Vehicles::VehicleConfiguration* configuration = _configuration;
    // Viewing an owned car also selects it in the profile; an unowned car leaves the selection as
    // it is. The configuration is read back from the profile, so a null argument gives the
    // profile's choice.
    if (profile->Owns(_vehicle)) {
        // Comes before the configuration calls because selectedConfiguration takes no car and
        // answers for the selected one.
        profile->SelectVehicle(_vehicle);
        if (_configuration) profile->SelectConfiguration(_vehicle, _configuration->id);
        configuration = profile->selectedConfiguration();
    }
    viewed = _vehicle;
    // Falls back to the car's first configuration, and to null for a car that has none; users of
    // viewedConfiguration must allow for that.
    viewedConfiguration = configuration ? configuration
                                        : (_vehicle->configurations.empty() ? nullptr : &_vehicle->configurations[0]);

    const std::string category = Loc::Get(_vehicle->isMod ? "mods.tag" : CategoryKey(_vehicle->category));
    m_overline->SetText(Platform::Utf8::ToUpper(category));
    m_body->SetText(_vehicle->bodyType);
    m_name->SetText(_vehicle->displayName);

    m_chips->Clear();
    if (_vehicle->configurations.size() >= 2) {
        for (const Vehicles::VehicleConfiguration& option : _vehicle->configurations) {
            auto chip = UiKit::Into(UiKit::Text(option.displayName, {"chip"}), *m_chips);
            // Compared by address, so viewedConfiguration has to point into this car's own list
            // for a chip to be marked.
            chip->SetClass("chip--selected", &option == viewedConfiguration);
            const Vehicles::VehicleConfiguration* picked = &option;
            // Reading viewed at the click is right because the chips are rebuilt with each View,
            // so they belong to the viewed car.
            chip->click.Add([this, picked](PointerEvent&) { View(viewed, picked); });
        }
    }

    // The old car's figures go at once; the new ones arrive with OnVehicleShown, and without a
    // stage the box stays empty.
    m_stats->Clear();
    // An unowned car is shown without a save.
    if (stage) stage->Show(_vehicle, viewedConfiguration, profile->Owns(_vehicle) ? profile->GetSave(_vehicle) : nullptr);
    m_catalog->Highlight(_vehicle);
    RefreshActions();
    RefreshCarCard();
}

// Adds up the node masses of each active soft body under the car, times that body's scale. Nodes
// of 10, 20 and 30 with a scale of 1.5 count as 90. Disabled bodies and those without a truss add
// nothing.
float GarageScreen::MassOf(const Vehicles::VehicleController& _car) {
    float mass = 0.0f;
    for (KvSoftBody* body : _car.gameObject().GetComponentsInChildren<KvSoftBody>()) {
        if (!body->isActiveAndEnabled() || !body->truss()) continue;
        float bodyMass = 0.0f;
        for (float node : body->truss()->nodeMass) bodyMass += node * body->massScale();
        mass += bodyMass;
    }
    return mass;
}

void GarageScreen::OnVehicleShown(Vehicles::VehicleController* _car) {
    m_stats->Clear();
    if (!_car) return;
    const Vehicles::VehicleController::Drivetrain& drive = _car->drivetrain();
    // A car without gears gets 0 here instead of a read past the end, and its power bar falls to
    // the minimum.
    const float firstGear = drive.gears.empty() ? 0.0f : drive.gears[0];
    // The bar and the number differ: the bar uses engine power times first gear and final drive,
    // the text the bare engine power. Power 200, gear 3.5 and final drive 4 give 2800 / 3000,
    // about 0.93.
    Stat("garage.stat.power", drive.enginePower * firstGear * drive.diffGear / 3000.0f, Whole(drive.enginePower));
    const float mass = MassOf(*_car);
    // The bar is full at 3500, so a mass of 1400 fills 0.4 of it.
    Stat("garage.stat.mass", mass / 3500.0f, Whole(mass) + " kg");

    auto row = UiKit::Into(UiKit::Box({"row", "garage__drive-type"}), *m_stats);
    UiKit::Into(UiKit::Loc("garage.stat.drive", {"caption"}), *row);
    const char* kind = drive.wheelDrive == Vehicles::VehicleController::WheelDrive::FWD   ? "FWD"
                       : drive.wheelDrive == Vehicles::VehicleController::WheelDrive::RWD ? "RWD"
                                                                                          : "AWD";
    // The escaped bytes are a middle dot in UTF-8; the line reads like "RWD · 5" followed by the
    // word for gears.
    auto value = UiKit::Into(UiKit::Text(std::string(kind) + "  \xC2\xB7  " + std::to_string(drive.gears.size()) + " " +
                                             Loc::Get("garage.stat.gears"),
                                         {"h3"}),
                             *row);
    value->style().marginLeft = Length::Px(14.0f);
    // The workshop hears of a real car only, as the null case has returned above.
    m_workshop->OnVehicleShown();
}

// Lights at least one segment and at most all of them: 0 still gives 1, and 1.3 is cut to a full
// bar.
int GarageScreen::LitSegments(float _value) {
    const float clamped = std::clamp(_value, 0.0f, 1.0f);
    return std::clamp(static_cast<int>(std::nearbyint(clamped * StatSegments)), 1, StatSegments);
}

void GarageScreen::Stat(const std::string& _key, float _value, const std::string& _text) {
    auto stat = UiKit::Into(UiKit::Box({"stat"}), *m_stats);
    auto row = UiKit::Into(UiKit::Box({"row"}), *stat);
    UiKit::Into(UiKit::Loc(_key, {"stat__label", "grow"}), *row);
    UiKit::Into(UiKit::Text(_text, {"stat__label"}), *row);
    auto segments = UiKit::Into(UiKit::Box({"segments"}), *stat);
    const int lit = LitSegments(_value);
    for (int k = 0; k < StatSegments; ++k) {
        auto segment = UiKit::Into(UiKit::Box({"segment"}), *segments);
        // Unlit segments are still created, so each bar has the same length.
        if (k >= lit) continue;
        Element* raw = segment.get();
        // Each segment lights 35 ms after the one before: the first at 40 ms, the second at 75,
        // the tenth at 355. From the tenth on they take the hot colour.
        segment->Schedule([raw, k] { raw->AddClass(k > 8 ? "segment--hot" : "segment--on"); })->StartingIn(40 + 35 * k);
    }
}

// Sorts the viewed car into one of three cases: owned shows drive, reward-only shows unlock, and
// the rest show buy.
void GarageScreen::RefreshActions() {
    if (!viewed) return;
    const bool owned = profile->Owns(viewed);
    const bool locked = !owned && viewed->rewardOnly;
    UiKit::SetVisible(*m_drive, owned);
    UiKit::SetVisible(*m_buy, !owned && !locked);
    UiKit::SetVisible(*m_unlock, locked);
    if (locked) {
        // A missing hook and an empty text both lead to the general challenge label.
        std::string text = UiExtensions::vehicleUnlockText ? UiExtensions::vehicleUnlockText(*viewed) : std::string();
        m_unlockLabel->SetText(text.empty() ? Loc::Get("catalog.challenge") : text);
    }
    if (!owned && !locked) {
        if (auto* price = m_buyPrice->Q<Label>("price__value")) price->SetText(UiKit::FormatCoins(viewed->price));
        // Stays enabled whatever the balance; Buy tells the player when the coins do not suffice.
        m_buy->SetEnabled(true);
    }
    // Tuning is for owned cars, so the tile is greyed for the others even though it stays in
    // place.
    m_tuningTile->SetEnabled(owned);
}

void GarageScreen::RefreshCarCard() {
    if (!viewed) return;
    UiKit::SetVisible(*m_carCard, m_mode == Mode::Home);
    const Vehicles::VehicleConfiguration* shown =
        viewedConfiguration ? viewedConfiguration
                            : (viewed->configurations.empty() ? nullptr : &viewed->configurations[0]);
    // Prefers the shown configuration's preview to the car's icon, the reverse of the catalogue
    // cards, so the picture follows the chosen chip.
    std::string picture = shown && !shown->preview.empty() ? shown->preview : viewed->icon;
    UiKit::SetBackground(*m_carImage, picture);
    m_carName->SetText(viewed->displayName);
    // Counted afresh each time, so a purchase shows up at the next refresh.
    int owned = 0;
    const auto& all = profile->allVehicles();
    for (const Vehicles::VehicleDefinition& car : all) {
        if (profile->Owns(&car)) ++owned;
    }
    m_carCount->SetText(Loc::Format("garage.cars.sub", owned, static_cast<int>(all.size())));
}

void GarageScreen::RefreshMap() {
    const Gameplay::MapDefinition* map = profile->selectedMap();
    // Without a selected map the old name and picture stay as they are.
    if (!map) return;
    m_mapName->SetText(map->displayName);
    UiKit::SetBackground(*m_mapPreview, map->preview);
}

void GarageScreen::Buy() {
    if (!viewed) return;
    switch (profile->Buy(viewed)) {
    case Gameplay::PurchaseResult::NotEnoughCoins: toasts->Show(Loc::Get("garage.nocoins"), ToastKind::Bad); break;
    case Gameplay::PurchaseResult::Ok:
        toasts->Show(Loc::Format("garage.bought", viewed->displayName), ToastKind::Good);
        m_catalog->RefreshCards();
        // The car is owned now, so View selects it in the profile and swaps the buy button for
        // drive.
        View(viewed, viewedConfiguration);
        break;
    case Gameplay::PurchaseResult::AlreadyOwned:
    // Neither result changed anything, so there is no message and nothing to refresh.
    case Gameplay::PurchaseResult::Invalid: break;
    }
}

void GarageScreen::Drive() {
    // Needs an owned car and a chosen map; otherwise the click does nothing.
    if (!viewed || !profile->Owns(viewed) || !profile->selectedMap()) return;
    SaveService* save = nullptr;
    // Written before the scene change starts, so the garage's changes are stored first. Both
    // services are optional here: without a save service the drive still starts.
    if (GameServices::TryGet(save)) save->Write();
    SceneFlow* flow = nullptr;
    if (GameServices::TryGet(flow)) flow->LoadGameplay();
}

void GarageScreen::OpenTelegram() { Platform::UrlOpener::Open(TelegramUrl); }

void GarageScreen::OnCoins(int64_t _balance) { m_coins->SetText(UiKit::FormatCoins(_balance)); }

} // namespace Bentfold::UI
