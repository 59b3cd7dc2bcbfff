/*
 * Fills the HUD's pause, results, props and cars windows and wires their buttons to the session.
 * The constructor lays the windows out once; after that ShowResults and RefreshCars empty and
 * refill the containers kept in members. Button handlers capture the window and session pointers
 * and act on the press. The session's carsChanged event leads back into RefreshCars while the cars
 * window is open, and the destructor ends that subscription. The only coins paid into the wallet
 * here are the extra share for a watched ad.
 */
#include "game/ui/hud/HudPanels.h"

#include <algorithm>
#include <vector>

#include "game/core/localization/Loc.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/CoinSource.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/content/PropCatalog.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/hud/HudScreen.h"
#include "game/ui/hud/IHudPlacement.h"
#include "game/ui/kit/AdButton.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/settings/SettingsPanel.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::UI {

using Gameplay::GameSession;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Vehicles::VehicleDefinition;

namespace {

// Catalog pictures are named below the content's resources, as the garage's are.
void SetPicture(Element& _box, const std::string& _path) {
    if (!_path.empty()) UiKit::SetBackground(_box, _path);
}

// One opening's count-up of the results' total.
struct CountUp {
    int shown = 0;
    int total = 0;
    std::weak_ptr<Label> label;
    std::weak_ptr<Platform::Ui::ScheduledItem> item;
};

} // namespace

HudPanels::HudPanels(HudScreen& _hud, Element& _root, GameSession& _session)
    : m_hud(_hud), m_root(_root), m_session(&_session) {
    BuildPause();
    BuildResults();
    BuildProps();
    BuildCars();
}

HudPanels::~HudPanels() {
    if (m_session) m_session->carsChanged.Remove(m_carsToken);
}

// Lays out the pause buttons by the kind of session, which is read once here: online gets a live
// info line and a leave button, another mode gets restart and quit, and a session without a mode
// gets finish. The session itself is checked at each press.
void HudPanels::BuildPause() {
    m_pause = std::make_unique<Modal>(m_root, "pause.title", false, Classes{"pause-window"});
    Element& body = m_pause->body();
    auto buttons = UiKit::Into(UiKit::Box({"col", "pause__buttons"}), body);
    Modal* menu = m_pause.get();
    Platform::Ptr<GameSession> session = m_session;
    UiKit::Into(UiKit::Button(
                    "pause.resume", Icons::Play,
                    [menu, session] {
                        menu->Close();
                        if (session) session->Resume();
                    },
                    {"btn--primary"}),
                *buttons);
    UiKit::Into(UiKit::Button("pause.respawn", Icons::Replay,
                              [menu, session] {
                                  menu->Close();
                                  if (!session) return;
                                  // Resume comes before Respawn, so the car is put back in a
                                  // running session and not in a paused one.
                                  session->Resume();
                                  session->Respawn();
                              }),
                *buttons);
    HudScreen* hud = &m_hud;
    // The settings window is asked for on the press, because HudScreen creates it after these
    // panels. The handler does not close the pause menu.
    UiKit::Into(UiKit::Button("pause.settings", Icons::Settings, [hud] { hud->settings().Open(); }), *buttons);

    Gameplay::ISessionMode* mode = m_session->mode();
    // The online test comes before the plain mode test, since an online session is also a mode and
    // would otherwise be offered a restart. The cast gives null for a null mode, which then falls
    // to the last branch.
    if (auto* online = dynamic_cast<Gameplay::IOnlineSession*>(mode)) {
        auto info = UiKit::Text(online->pauseInfo(), {"caption", "pause__info"});
        body.Insert(0, info);
        Label* label = info.get();
        // The mode is fetched and cast again on each run, so the text follows the session's
        // present mode and is left as it was when that mode is no longer online. PauseInfoMs makes
        // this twice a second.
        info->Schedule([label, session] {
                if (!session) return;
                if (auto* room = dynamic_cast<Gameplay::IOnlineSession*>(session->mode()))
                    label->SetText(room->pauseInfo());
            })
            ->Every(PauseInfoMs);
        UiKit::Into(UiKit::Button(
                        "net.leave", Icons::Garage,
                        [menu, session] {
                            menu->Close();
                            if (session) session->Finish();
                        },
                        {"btn--danger"}),
                    *buttons);
    } else if (mode) {
        UiKit::Into(UiKit::Button("pause.restart", Icons::Replay,
                                  [menu, session] {
                                      menu->Close();
                                      if (session && session->mode()) session->Restart(session->mode()->Retry());
                                  }),
                    *buttons);
        UiKit::Into(UiKit::Button(
                        "pause.quit", Icons::Garage,
                        [menu, session] {
                            menu->Close();
                            if (session) session->ExitToGarage();
                        },
                        {"btn--danger"}),
                    *buttons);
    } else {
        UiKit::Into(UiKit::Button(
                        "pause.finish", Icons::Flag,
                        [menu, session] {
                            menu->Close();
                            if (session) session->Finish();
                        },
                        {"btn--danger"}),
                    *buttons);
    }
}

void HudPanels::BuildResults() {
    m_results = std::make_unique<Modal>(m_root, "results.title", false, Classes{"results-window"});
    Element& body = m_results->body();
    m_resultRows = UiKit::Into(UiKit::Box({"col", "results__rows"}), body);
    auto total = UiKit::Into(UiKit::Box({"row", "results__total"}), body);
    UiKit::Into(UiKit::Loc("results.total", {"h2", "grow"}), *total);
    UiKit::Into(UiKit::Icon(Icons::Coin, {"coins__icon"}), *total);
    m_resultTotal = UiKit::Into(UiKit::Text("0", {"results__total-value"}), *total);
    auto actions = UiKit::Into(UiKit::Box({"row", "results__actions"}), body);
    Platform::Ptr<GameSession> session = m_session;
    UiKit::Into(UiKit::Button(
                    "results.continue", Icons::Garage,
                    [session] {
                        if (session) session->ExitToGarage();
                    },
                    {"btn--primary", "btn--big", "results__continue"}),
                *actions);
    m_resultAd = UiKit::Into(UiKit::Box({"results__ad"}), *actions);
}

void HudPanels::Row(const std::string& _key, const std::string& _value, std::int32_t _coins) {
    auto row = UiKit::Into(UiKit::Box({"row", "results__row"}), *m_resultRows);
    UiKit::Into(UiKit::Loc(_key, {"grow"}), *row);
    UiKit::Into(UiKit::Text(_value, {"h3", "results__value"}), *row);
    UiKit::Into(UiKit::Price(_coins, {"results__coins"}), *row);
}

void HudPanels::ShowResults(const Gameplay::RunResult& _result) {
    using Platform::TextFormat;
    m_resultRows->Clear();
    Row("results.distance", TextFormat::Format("{0:0.00} km", {_result.distanceKm}), _result.distanceCoins);
    Row("results.speed", TextFormat::Format("{0:0} km/h", {_result.topSpeedKmh}), _result.speedCoins);
    Row("results.air", TextFormat::Format("{0:0.0} s", {_result.airSeconds}), _result.airCoins);
    Row("results.crash", TextFormat::Format("{0:0}", {_result.damage}), _result.crashCoins);
    m_results->Open();

    const int total = _result.total;
    m_resultTotal->SetText("+0");
    if (auto old = m_countUp.lock()) old->Pause();
    // The scheduled lambda owns this state. The state points back to its item weakly, since a
    // strong pointer would make a cycle of item, lambda and state that is never freed.
    auto count = std::make_shared<CountUp>();
    count->total = total;
    count->label = m_resultTotal;
    if (total > 0) {
        std::shared_ptr<Platform::Ui::ScheduledItem> item = m_resultTotal->Schedule([count] {
            auto label = count->label.lock();
            if (!label) return;
            // The step is a fortieth of the total but at least 1, and min stops it at the total. A
            // total of 1000 goes up by 25 and takes 40 ticks, one second at CountStepMs. A total
            // of 30 would give a step of 0, so it goes up by 1 for 30 ticks.
            count->shown = std::min(count->total, count->shown + std::max(1, count->total / CountSteps));
            label->SetText("+" + UiKit::FormatCoins(count->shown));
            if (count->shown >= count->total) {
                if (auto self = count->item.lock()) self->Pause();
            }
        });
        item->Every(CountStepMs);
        // The item exists only once Schedule has returned, so its handle is put into the state
        // afterwards; without it the lambda could not pause itself at the end.
        count->item = item;
        m_countUp = item;
    }

    m_resultAd->Clear();
    // The slot is made visible again here because the reward handler of an earlier opening may
    // have hidden it.
    UiKit::SetVisible(*m_resultAd, total > 0);
    if (total <= 0) return;
    const int times = AdRewards::multiplier();
    // The run's own total is not added to the wallet here, just the part on top of it. The product
    // is taken in 64 bits so that a large total cannot overflow int. A total of 1200 with a
    // multiplier of 3 gives an extra 2400.
    const std::int64_t extra = static_cast<std::int64_t>(total) * (times - 1);
    const std::string text = Loc::Format("ads.multiply", times, UiKit::FormatCoins(extra));
    // The handler lives in a button inside the slot, so a strong pointer to the slot would keep
    // both alive for ever. The numbers are copied, so the payout matches the text offered even if
    // the multiplier changes afterwards.
    std::weak_ptr<Label> totalLabel = m_resultTotal;
    std::weak_ptr<Element> slot = m_resultAd;
    std::weak_ptr<Platform::Ui::ScheduledItem> counting = m_countUp;
    auto button = AdButton::CreateLoud(text, AdPlacement, [times, total, extra, totalLabel, slot, counting] {
        AdRewards::MultiplierUsed();
        if (Wallet* wallet = nullptr; GameServices::TryGet(wallet)) wallet->Add(extra, CoinSource::RunAd);
        GameEvents::Track(AdEvent, GameEvents::Params({"x", times, "coins", extra}));
        // The count-up stops first, as a later tick would write the smaller total over the
        // multiplied one. With 1200 and a multiplier of 3 the label then shows 3600 coins.
        if (auto item = counting.lock()) item->Pause();
        if (auto label = totalLabel.lock())
            label->SetText("+" + UiKit::FormatCoins(static_cast<std::int64_t>(total) * times));
        if (auto box = slot.lock()) UiKit::SetVisible(*box, false);
    });
    m_resultAd->Add(button);
    // The ad button may come back already hidden; its slot is then hidden as well, so that it
    // takes no room beside the continue button.
    if (button->HasClass(UiKit::Hidden))
        UiKit::SetVisible(*m_resultAd, false);
}

// Makes one tile for each catalog prop, once. Props added to the catalog later get no tile, and
// without content the grid stays empty while the clear button is still there.
void HudPanels::BuildProps() {
    m_props = std::make_unique<Modal>(m_root, "props.title", true, Classes{"props-window"});
    m_propsGrid = UiKit::Into(UiKit::Box({"row", "wrap", "props__grid"}), m_props->body());
    Modal* panel = m_props.get();
    Platform::Ptr<GameSession> session = m_session;
    HudScreen* hud = &m_hud;
    Gameplay::GameContent* content = nullptr;
    GameServices::TryGet(content);
    if (content && content->props) {
        for (const Gameplay::PropDefinition& prop : content->props->props) {
            auto tile = UiKit::Into(UiKit::Box({"prop"}), *m_propsGrid);
            if (!prop.icon.empty()) {
                SetPicture(*UiKit::Into(UiKit::Box({"prop__icon"}), *tile), prop.icon);
            } else {
                UiKit::Into(UiKit::Icon(Icons::Category, {"prop__glyph"}), *tile);
            }
            UiKit::Into(UiKit::Text(prop.displayName, {"prop__name"}), *tile);
            // The tile keeps the address of the catalog's entry, so the catalog must stay alive
            // and its list must not move its elements while the window exists.
            const Gameplay::PropDefinition* definition = &prop;
            tile->click.Add([panel, session, hud, definition](Platform::Ui::PointerEvent&) {
                panel->Close();
                // The tool is asked for on the press, since HudScreen::UseTools can exchange it
                // after the tiles are made.
                if (IHudPlacement* placement = hud->placement()) {
                    placement->Begin(definition);
                } else if (session) {
                    // Until a placement tool is given, the prop goes in front of the car.
                    session->SpawnProp(definition);
                }
            });
        }
    }
    auto clear = UiKit::Into(UiKit::Button(
                                 "props.clear", Icons::Delete,
                                 [panel, session] {
                                     if (session) session->ClearProps();
                                     panel->Close();
                                 },
                                 {"btn--danger"}),
                             m_props->body());
    clear->style().marginTop = Platform::Ui::Length::Px(16.0f);
}

// The sandbox flag is read once and shapes the window: outside the sandbox the title is a
// different one and the on-map part is hidden. The hidden elements are still made, because
// RefreshCars fills them without asking.
void HudPanels::BuildCars() {
    const bool sandbox = m_session->sandbox();
    m_cars = std::make_unique<Modal>(m_root, sandbox ? "cars.title" : "net.change_car", true, Classes{"cars-window"});
    Element& body = m_cars->body();
    auto head = UiKit::Into(UiKit::Box({"row", "cars__head"}), body);
    UiKit::Into(UiKit::Loc("cars.on_map", {"h3", "grow"}), *head);
    m_carsCount = UiKit::Into(UiKit::Text("", {"cars__count"}), *head);
    m_carsOnMap = UiKit::Into(UiKit::Box({"row", "wrap", "cars__on-map"}), body);
    if (!sandbox) {
        UiKit::SetVisible(*head, false);
        UiKit::SetVisible(*m_carsOnMap, false);
    }
    UiKit::Into(UiKit::Loc("cars.mine", {"h3", "cars__section"}), body);
    auto scroll = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(), {"cars__scroll"}), body);
    scroll->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    scroll->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    m_carsOwned = UiKit::Into(UiKit::Box({"row", "wrap"}), *scroll);
    // Subscribed last, when the containers RefreshCars writes to exist. A closed window skips the
    // work, since OpenCars refreshes before it opens.
    m_carsToken = m_session->carsChanged.Add([this] {
        if (m_cars->isOpen()) RefreshCars();
    });
}

void HudPanels::OpenCars() {
    RefreshCars();
    m_cars->Open();
}

std::string HudPanels::Preview(const VehicleDefinition* _car) {
    if (!_car) return "";
    if (!_car->icon.empty()) return _car->icon;
    if (!_car->configurations.empty()) return _car->configurations.front().preview;
    return "";
}

// The element returned is held by m_carsOnMap until the next Clear, so callers add their buttons
// at once. A null car still gets a slot, named with a question mark and without a picture.
Element& HudPanels::Slot(const VehicleDefinition* _car, bool _current) {
    auto slot = UiKit::Into(UiKit::Box({"row", "car-slot", _current ? "car-slot--current" : ""}), *m_carsOnMap);
    auto image = UiKit::Into(UiKit::Box({"car-slot__image"}), *slot);
    SetPicture(*image, Preview(_car));
    auto text = UiKit::Into(UiKit::Box({"col", "grow", "car-slot__text"}), *slot);
    UiKit::Into(UiKit::Text(_car ? _car->displayName : "?", {"car-slot__name"}), *text);
    if (_current) UiKit::Into(UiKit::Loc("cars.driving", {"car-slot__tag"}), *text);
    return *slot;
}

// Rebuilds both lists from the session and the profile. The parked count is taken once and also
// decides which spawn buttons are enabled, so a change of parked cars needs a new refresh;
// carsChanged brings it while the window is open.
void HudPanels::RefreshCars() {
    if (!m_session) return;
    GameSession* session = m_session.get();
    const std::size_t parked = session->parked().size();
    m_carsCount->SetText(std::to_string(parked + 1) + "/" + std::to_string(MaxCarsShown));

    m_carsOnMap->Clear();
    if (session->vehicle()) {
        Element& slot = Slot(session->vehicleDefinition(), true);
        auto remove = UiKit::Into(UiKit::Button("", Icons::Delete, [session] { session->RemoveCurrent(); },
                                                {"btn--danger", "car-slot__btn"}),
                                  slot);
        // With no parked car left, the driven one cannot be removed, so this window does not empty
        // the map.
        remove->SetEnabled(parked > 0);
    }
    // The session takes its own list's entry; a button finds it again by its car, since the list
    // changes under the buttons.
    auto entryOf = [session](const Vehicles::VehicleController* _car) -> const Gameplay::ParkedCar* {
        for (const Gameplay::ParkedCar& parked : session->parked()) {
            if (parked.vehicle.get() == _car) return &parked;
        }
        return nullptr;
    };
    Modal* panel = m_cars.get();
    for (const Gameplay::ParkedCar& car : session->parked()) {
        Element& slot = Slot(car.definition, false);
        // Kept as an identity to compare with, not to call through, as the car may be gone by the
        // time of the press; entryOf then gives null and the session is not called.
        const Vehicles::VehicleController* vehicle = car.vehicle.get();
        UiKit::Into(UiKit::Button("", Icons::Play,
                                  [panel, session, entryOf, vehicle] {
                                      panel->Close();
                                      if (const Gameplay::ParkedCar* entry = entryOf(vehicle)) session->Drive(*entry);
                                  },
                                  {"btn--primary", "car-slot__btn"}),
                    slot);
        UiKit::Into(UiKit::Button("", Icons::Delete,
                                  [session, entryOf, vehicle] {
                                      if (const Gameplay::ParkedCar* entry = entryOf(vehicle))
                                          session->RemoveParked(*entry);
                                  },
                                  {"btn--danger", "car-slot__btn"}),
                    slot);
    }

    m_carsOwned->Clear();
    Gameplay::PlayerProfile* profile = nullptr;
    if (!GameServices::TryGet(profile)) return;
    for (const VehicleDefinition& car : profile->allVehicles()) {
        if (profile->Owns(&car)) OwnedCard(car, parked);
    }
    for (const std::shared_ptr<VehicleDefinition>& car : Vehicles::VehicleCatalog::runtime()) {
        // A mod car never goes online: it is not offered while the session is.
        if (!car || (car->isMod && session->online()) || !profile->Owns(car.get())) continue;
        OwnedCard(*car, parked);
    }
}

// Adds a card whose handlers keep the address of the definition, so the definition must outlive
// the card. _parked is the count at the time of the refresh.
void HudPanels::OwnedCard(const VehicleDefinition& _car, std::size_t _parked) {
    GameSession* session = m_session.get();
    auto card = UiKit::Into(UiKit::Box({"car-pick"}), *m_carsOwned);
    SetPicture(*UiKit::Into(UiKit::Box({"car-pick__image"}), *card), Preview(&_car));
    UiKit::Into(UiKit::Text(_car.displayName, {"car-pick__name"}), *card);
    auto buttons = UiKit::Into(UiKit::Box({"row", "car-pick__buttons"}), *card);
    Modal* panel = m_cars.get();
    const VehicleDefinition* car = &_car;
    if (session->sandbox()) {
        auto spawn = UiKit::Into(UiKit::Button("cars.spawn", Icons::Add,
                                               [panel, session, car] {
                                                   // The window closes only if the car was spawned; on
                                                   // a refusal it stays open for another choice.
                                                   if (session->SpawnParked(car)) panel->Close();
                                               },
                                               {"btn--small", "grow"}),
                                 *buttons);
        spawn->SetEnabled(_parked < GameSession::MaxParked);
    }
    auto replace = UiKit::Into(UiKit::Button(
                                   "cars.replace", Icons::Play,
                                   [panel, session, car] {
                                       panel->Close();
                                       session->Replace(car);
                                   },
                                   {"btn--primary", "grow"}),
                               *buttons);
    // Compared by address: swapping the driven car for the same definition is not offered. The
    // answer holds until the next refresh.
    replace->SetEnabled(car != session->vehicleDefinition());
}

} // namespace Bentfold::UI
