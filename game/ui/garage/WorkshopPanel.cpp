/*
 * Edits a pending set of choices for one car beside a copy of its applied state; price, buttons
 * and labels follow from the difference between the two. Opening reads both from the car and the
 * profile. A paint pick recolours the car in place, while a wheel or engine pick makes the stage
 * show a new car, and the shown event then resumes the edit. Applying buys the differences one by
 * one and moves each bought one into the applied state; closing puts the applied state back on the
 * stage.
 */
#include "game/ui/garage/WorkshopPanel.h"

#include <algorithm>
#include <cmath>

#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::UI {

using Platform::Color;
using Platform::Ui::Element;
using Platform::Ui::Length;
using Platform::Ui::PointerEvent;
using Vehicles::PaintFinish;

namespace {

constexpr const char* GlyphReset = Icons::Replay;

} // namespace

// Sums the three channel differences and ignores alpha. Differences of 0.01, 0.005 and 0.004 add
// up to 0.019 and match; 0.01 in each channel adds up to 0.03 and does not.
bool WorkshopPanel::Same(Color _a, Color _b) {
    return std::fabs(_a.r - _b.r) + std::fabs(_a.g - _b.g) + std::fabs(_a.b - _b.b) < SameColour;
}

// Builds the parts that stay for the panel's life; the page inside m_content is filled by Rebuild.
// The click handlers keep the raw this pointer, so the panel must stay at one address while its
// elements can be clicked.
WorkshopPanel::WorkshopPanel(GarageScreen& _screen, Element& _parent) : m_screen(_screen) {
    m_root = UiKit::Into(UiKit::Box({"drawer", "drawer--closed", "panel", "workshop"}), _parent);
    UiKit::Into(UiKit::Loc("tuning.title", {"h2"}), *m_root);
    m_tabs = UiKit::Into(UiKit::Box({"row", "workshop__tabs"}), *m_root);
    const std::pair<Tab, const char*> tabs[] = {
        {Tab::Paint, "tuning.tab.paint"}, {Tab::Wheels, "tuning.tab.wheels"}, {Tab::Engine, "tuning.tab.engine"}};
    for (const auto& [tab, key] : tabs) {
        auto label = UiKit::Into(UiKit::Loc(key, {"tab"}), *m_tabs);
        // A plain copy for the handler, since a structured binding cannot be captured by a lambda
        // before C++20.
        const Tab page = tab;
        label->click.Add([this, page](PointerEvent&) { ShowTab(page); });
        m_tabLabels[tab] = label;
    }
    auto scroll = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(), {"drawer__content"}), *m_root);
    scroll->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    scroll->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    m_content = UiKit::Into(UiKit::Box({"workshop__pages"}), *scroll);
    auto footer = UiKit::Into(UiKit::Box({"row", "workshop__footer"}), *m_root);
    m_reset = UiKit::Into(UiKit::Button("", GlyphReset, [this] { Reset(); }, {"workshop__reset"}), *footer);
    m_apply = UiKit::Into(UiKit::Button("", Icons::Check, [this] { Apply(); }, {"btn--primary", "grow", "workshop__apply"}),
                          *footer);
    m_applyLabel = UiKit::Into(UiKit::Text("", {"btn__label"}), *m_apply);
    m_applyPrice = UiKit::Into(UiKit::Price(0, {"drawer__apply-price"}), *m_apply);
}

// m_open changes before Revert runs, so the car that Revert brings back is ignored by
// OnVehicleShown instead of starting a new edit. Closing a drawer that is already closed reverts
// nothing.
void WorkshopPanel::SetOpen(bool _open) {
    const bool wasOpen = m_open;
    m_open = _open;
    m_root->SetClass("drawer--closed", !_open);
    if (_open) {
        Begin();
    } else if (wasOpen) {
        Revert();
    }
}

void WorkshopPanel::ShowTab(Tab _tab) {
    m_tab = _tab;
    Rebuild();
}

// Compares materials by identity. A car without a default finish has no factory finish, so two
// null materials never count as a match.
bool WorkshopPanel::IsFactory(const PaintFinish* _finish) const {
    return _finish && _finish->material && m_defaultPaint.finish && _finish->material == m_defaultPaint.finish;
}

bool WorkshopPanel::OwnsFinish(const PaintFinish* _finish) const {
    return IsFactory(_finish) || m_screen.profile->OwnsFinish(m_vehicle, _finish);
}

// The result points into the content's own list. BuildPaint finds the selected card by that
// address, so the list must not be reallocated while the panel holds a finish.
const PaintFinish* WorkshopPanel::FinishWith(const std::shared_ptr<Platform::Material>& _material) const {
    if (!_material) return nullptr;
    for (const PaintFinish& finish : m_screen.content->paints->finishes) {
        if (finish.material == _material) return &finish;
    }
    return nullptr;
}

// Takes the wheels and engine of the car on the stage as the applied ones, so it must not run on a
// preview car: unapplied parts would be recorded as already applied. OnVehicleShown therefore
// skips it after a preview respawn.
void WorkshopPanel::Begin() {
    IGarageStage* stage = m_screen.stage;
    if (!stage || !stage->vehicle() || !m_screen.viewed) return;
    m_vehicle = m_screen.viewed;
    m_previewSpawned = false;
    const VehicleSave* save = m_screen.profile->GetSave(m_vehicle);
    Platform::GameObject& car = stage->vehicle()->gameObject();
    m_engines.clear();
    if (auto* tuning = car.GetComponent<Vehicles::VehicleTuning>()) {
        m_wheelCount = tuning->wheelSetCount();
        m_engineCount = tuning->engineCount();
        m_savedWheels = tuning->wheelSet();
        m_savedEngine = tuning->engine();
        // A save with a negative index makes the set now on the car the default; otherwise the
        // default is 0. A save of -1 on a car wearing set 2 gives 2, a save of 1 gives 0. The
        // engine follows the same rule.
        m_defaultWheels = save && save->wheelSet < 0 ? tuning->wheelSet() : 0;
        m_defaultEngine = save && save->engine < 0 ? tuning->engine() : 0;
        // An engine the component does not return becomes a blank option, so m_engines keeps one
        // entry per index and row i still picks engine i.
        for (int i = 0; i < m_engineCount; ++i) m_engines.push_back(tuning->GetEngine(i).value_or(Vehicles::EngineOption{}));
    } else {
        m_wheelCount = m_engineCount = 0;
        m_savedWheels = m_savedEngine = m_defaultWheels = m_defaultEngine = 0;
    }
    m_wheels = m_savedWheels;
    m_engine = m_savedEngine;
    if (auto* paint = car.GetComponent<Vehicles::VehiclePaint>()) {
        m_defaultPaint = paint->defaultPaint();
        m_savedPaint = m_screen.profile->GetPaint(m_vehicle, m_defaultPaint);
    } else {
        // The null finish leaves m_finish null below, which hides the paint tab and keeps
        // paintChanged false.
        const Color none{0.0f, 0.0f, 0.0f, 0.0f};
        m_defaultPaint = m_savedPaint = Vehicles::PaintSpec{nullptr, none, none};
    }
    const auto& finishes = m_screen.content->paints->finishes;
    if (m_savedPaint.finish) {
        m_finish = FinishWith(m_savedPaint.finish);
        // The applied material may be absent from the list; the first finish then stands in, which
        // keeps the paint page available.
        if (!m_finish) m_finish = finishes.empty() ? nullptr : &finishes[0];
    } else {
        m_finish = nullptr;
    }
    m_c1 = m_savedPaint.primary;
    m_c2 = m_savedPaint.secondary;
    // The page left open for the previous car may not exist for this one, for example the engine
    // page when the new car has a single engine.
    if (!isTabAvailable(m_tab)) m_tab = Tab::Paint;
    Rebuild();
}

// A page needs something to choose from: one wheel set or engine is no choice, two are. Paint
// needs a current finish.
bool WorkshopPanel::isTabAvailable(Tab _tab) const {
    switch (_tab) {
    case Tab::Paint: return m_finish != nullptr;
    case Tab::Wheels: return m_wheelCount > 1;
    case Tab::Engine: return m_engineCount > 1;
    }
    return false;
}

// Colours go through Same, so picking a swatch within the tolerance of the applied colour counts
// as no change.
bool WorkshopPanel::paintChanged() const {
    return m_finish && (m_finish->material != m_savedPaint.finish || !Same(m_c1, m_savedPaint.primary) ||
                        !Same(m_c2, m_savedPaint.secondary));
}

bool WorkshopPanel::changed() const { return m_wheels != m_savedWheels || m_engine != m_savedEngine || paintChanged(); }

// Adds up only what differs from the applied state and is not owned. With wheels at 600 and an
// engine at 500, both new, the total is 1100; if the wheels are owned already it is 500. New
// colours on an owned finish cost nothing.
int64_t WorkshopPanel::cost() const {
    if (!m_vehicle) return 0;
    const Gameplay::EconomyConfig& economy = *m_screen.content->economy;
    Gameplay::PlayerProfile& profile = *m_screen.profile;
    int64_t total = 0;
    if (m_wheels != m_savedWheels && !profile.OwnsWheels(m_vehicle, m_wheels, m_defaultWheels))
        total += economy.tuningWheelsPrice;
    if (m_engine != m_savedEngine && !profile.OwnsEngine(m_vehicle, m_engine, m_defaultEngine))
        total += economy.tuningEnginePrice;
    if (paintChanged() && !OwnsFinish(m_finish)) total += m_finish->price;
    return total;
}

// Throws the page away and builds it again from the fields, so a pick only has to change a field
// and call this. The footer is refreshed last because price and labels depend on the same fields.
void WorkshopPanel::Rebuild() {
    for (const auto& [tab, label] : m_tabLabels) {
        UiKit::SetVisible(*label, isTabAvailable(tab));
        label->SetClass("tab--selected", tab == m_tab);
    }
    m_content->Clear();
    switch (m_tab) {
    case Tab::Paint: BuildPaint(); break;
    case Tab::Wheels: BuildWheels(); break;
    case Tab::Engine: BuildEngine(); break;
    }
    RefreshFooter();
}

void WorkshopPanel::ColourTab(Element& _row, const char* _key, Color _colour, bool _secondary) {
    auto tab = UiKit::Into(UiKit::Box({"row", "workshop__colour"}), _row);
    tab->SetClass("workshop__colour--on", m_secondary == _secondary);
    auto dot = UiKit::Into(UiKit::Box({"workshop__colour-dot"}), *tab);
    dot->style().backgroundColor = _colour;
    UiKit::Into(UiKit::Loc(_key, {"workshop__colour-text"}), *tab);
    tab->click.Add([this, _secondary](PointerEvent&) { PickSecondarySlot(_secondary); });
}

void WorkshopPanel::BuildPaint() {
    auto which = UiKit::Into(UiKit::Box({"row", "workshop__which"}), *m_content);
    ColourTab(*which, "paint.primary", m_c1, false);
    ColourTab(*which, "paint.secondary", m_c2, true);
    auto palette = UiKit::Into(UiKit::Box({"row", "wrap", "workshop__palette"}), *m_content);
    // The swatch to highlight depends on the slot being edited, which is why switching slots needs
    // a rebuild.
    const Color active = m_secondary ? m_c2 : m_c1;
    for (const Color& colour : m_screen.content->paints->Colors()) {
        auto swatch = UiKit::Into(UiKit::Box({"swatch", "workshop__swatch"}), *palette);
        swatch->style().backgroundColor = colour;
        swatch->SetClass("swatch--selected", Same(colour, active));
        const Color picked = colour;
        swatch->click.Add([this, picked](PointerEvent&) { PickColour(picked); });
    }
    UiKit::Into(UiKit::Loc("paint.finish", {"overline", "drawer__section"}), *m_content);
    auto grid = UiKit::Into(UiKit::Box({"row", "wrap", "workshop__grid"}), *m_content);
    for (const PaintFinish& finish : m_screen.content->paints->finishes) {
        auto card = OptionCard(*grid, finish.displayName, &finish == m_finish, OwnsFinish(&finish), finish.price,
                               "workshop__card--finish");
        // The address of the list element itself, not of a copy, because PickFinish stores it
        // beyond this call.
        const PaintFinish* picked = &finish;
        card->click.Add([this, picked](PointerEvent&) { PickFinish(picked); });
    }
}

void WorkshopPanel::BuildWheels() {
    UiKit::Into(UiKit::Loc("tuning.wheels", {"overline", "drawer__section"}), *m_content);
    auto grid = UiKit::Into(UiKit::Box({"row", "wrap", "workshop__grid"}), *m_content);
    const int64_t price = m_screen.content->economy->tuningWheelsPrice;
    for (int i = 0; i < m_wheelCount; ++i) {
        // Indices start at 0 but the names count from 1, so index 0 is shown as set 1.
        auto card = OptionCard(*grid, Loc::Format("tuning.wheelset", i + 1), i == m_wheels,
                               m_screen.profile->OwnsWheels(m_vehicle, i, m_defaultWheels), price, nullptr);
        if (i == m_defaultWheels) UiKit::Into(UiKit::Loc("tuning.stock", {"workshop__card-tag"}), *card);
        card->click.Add([this, i](PointerEvent&) { PickWheels(i); });
    }
}

void WorkshopPanel::BuildEngine() {
    UiKit::Into(UiKit::Loc("tuning.engine", {"overline", "drawer__section"}), *m_content);
    // The strongest engine fills the bar and the others are drawn relative to it: powers of 100,
    // 150 and 200 give 50, 75 and 100 percent. Starting at 1 keeps the division below from
    // dividing by zero when all powers are 0.
    float scale = 1.0f;
    for (const Vehicles::EngineOption& option : m_engines) scale = std::max(scale, option.power);
    const int64_t price = m_screen.content->economy->tuningEnginePrice;
    for (int i = 0; i < static_cast<int>(m_engines.size()); ++i) {
        const Vehicles::EngineOption& option = m_engines[static_cast<std::size_t>(i)];
        auto row = UiKit::Into(UiKit::Box({"option", "workshop__engine"}), *m_content);
        row->SetClass("option--selected", i == m_engine);
        auto text = UiKit::Into(UiKit::Box({"col", "grow"}), *row);
        UiKit::Into(UiKit::Text(option.displayName, {"h3"}), *text);
        auto bar = UiKit::Into(UiKit::Box({"workshop__power"}), *text);
        auto fill = UiKit::Into(UiKit::Box({"workshop__power-fill"}), *bar);
        fill->style().width = Length::Percent(option.power / scale * 100.0f);
        // With the default rounding mode halves go to the even number, so 150.5 reads 150 and
        // 151.5 reads 152.
        UiKit::Into(UiKit::Text(Loc::Get("garage.stat.power") + " " +
                                    std::to_string(static_cast<long long>(std::nearbyint(option.power))),
                                {"caption"}),
                    *text);
        Status(*row, m_screen.profile->OwnsEngine(m_vehicle, i, m_defaultEngine), i == m_engine, price);
        row->click.Add([this, i](PointerEvent&) { PickEngine(i); });
    }
}

std::shared_ptr<Element> WorkshopPanel::OptionCard(Element& _grid, const std::string& _name, bool _selected, bool _owned,
                                                   int64_t _price, const char* _extraClass) {
    auto card = UiKit::Into(UiKit::Box({"workshop__card", _extraClass ? _extraClass : ""}), _grid);
    card->SetClass("workshop__card--selected", _selected);
    UiKit::Into(UiKit::Text(_name, {"workshop__card-name"}), *card);
    Status(*card, _owned, _selected, _price);
    return card;
}

// An owned option gets a check mark, emphasised when selected, and no price; an option not owned
// shows its price with a lock, even while it is selected for preview.
void WorkshopPanel::Status(Element& _parent, bool _owned, bool _selected, int64_t _price) {
    if (_owned) {
        auto check = UiKit::Into(UiKit::Icon(Icons::Check, {"workshop__owned"}), _parent);
        check->SetClass("workshop__owned--on", _selected);
        return;
    }
    auto price = UiKit::Into(UiKit::Price(_price, {"workshop__price"}), _parent);
    UiKit::Into(UiKit::Icon(Icons::Lock, {"workshop__lock"}), *price);
}

void WorkshopPanel::RefreshFooter() {
    const bool any = changed();
    const int64_t price = cost();
    m_apply->SetEnabled(any);
    m_reset->SetEnabled(any);
    // Gold and primary exclude each other: gold means that pressing the button spends coins.
    // Without changes the cost is 0, so the disabled button is primary.
    m_apply->SetClass("btn--gold", price > 0);
    m_apply->SetClass("btn--primary", price <= 0);
    m_applyLabel->SetText(Loc::Get(!any ? "tuning.installed" : price > 0 ? "tuning.buy" : "tuning.apply"));
    UiKit::SetVisible(*m_applyPrice, price > 0);
    if (auto* value = m_applyPrice->Q<Platform::Ui::Label>("price__value")) value->SetText(UiKit::FormatCoins(price));
}

// Only the edited slot changes, not a colour, so the car needs no new preview.
void WorkshopPanel::PickSecondarySlot(bool _secondary) {
    m_secondary = _secondary;
    Rebuild();
}

// Paint can be replaced on the standing car, so unlike wheels and engine this needs no respawn.
void WorkshopPanel::PickColour(Color _colour) {
    (m_secondary ? m_c2 : m_c1) = _colour;
    Preview();
    Rebuild();
}

void WorkshopPanel::PickFinish(const PaintFinish* _finish) {
    m_finish = _finish;
    Preview();
    Rebuild();
}

// Picking the current set again returns early, which avoids spawning an identical car.
void WorkshopPanel::PickWheels(int _index) {
    if (_index == m_wheels || _index < 0 || _index >= m_wheelCount) return;
    m_wheels = _index;
    RespawnPreview();
}

void WorkshopPanel::PickEngine(int _index) {
    if (_index == m_engine || _index < 0 || _index >= m_engineCount) return;
    m_engine = _index;
    RespawnPreview();
}

void WorkshopPanel::Preview() {
    if (!m_finish || !m_screen.stage) return;
    m_screen.stage->PreviewPaint({m_finish->material, m_c1, m_c2});
}

// Shows the car anew from a temporary record with the pending wheels and engine; the profile is
// not touched. The record is given no paint here, so OnVehicleShown puts the pending paint back on
// afterwards.
void WorkshopPanel::RespawnPreview() {
    VehicleSave preview;
    preview.id = m_vehicle->id;
    if (const VehicleSave* applied = m_screen.profile->GetSave(m_vehicle)) preview.configuration = applied->configuration;
    preview.wheelSet = m_wheels;
    preview.engine = m_engine;
    // Stays false when the picks are back at the applied ones, as after Reset; closing then needs
    // only a repaint.
    m_previewSpawned = m_wheels != m_savedWheels || m_engine != m_savedEngine;
    // Set before Show, because the stage may raise its shown event during the call; without the
    // flag OnVehicleShown would call Begin and drop the pending choices.
    m_respawning = true;
    // The stage keeps no pointer to the record past the call.
    if (m_screen.stage) m_screen.stage->Show(m_vehicle, m_screen.viewedConfiguration, &preview);
    Rebuild();
}

// Tells the panel's own preview car from a car shown for another reason. The first keeps the
// pending choices and gets the pending paint; the second starts a fresh edit.
void WorkshopPanel::OnVehicleShown() {
    if (!m_open) return;
    if (m_respawning) {
        m_respawning = false;
        Preview();
        Rebuild();
    } else {
        Begin();
    }
}

void WorkshopPanel::Reset() {
    m_wheels = m_savedWheels;
    m_engine = m_savedEngine;
    // When the applied finish is not in the list the current one stays, so m_finish does not turn
    // null and close the paint page.
    if (const PaintFinish* applied = FinishWith(m_savedPaint.finish)) m_finish = applied;
    m_c1 = m_savedPaint.primary;
    m_c2 = m_savedPaint.secondary;
    // A respawn is needed only when the car wears unapplied wheels or engine; otherwise repainting
    // is enough.
    if (m_previewSpawned) {
        RespawnPreview();
    } else {
        Preview();
        Rebuild();
    }
}

void WorkshopPanel::Apply() {
    if (!m_vehicle || !changed()) return;
    Gameplay::PlayerProfile& profile = *m_screen.profile;
    // Checked against the whole total before the first purchase. With 1000 coins, wheels at 600
    // and an engine at 500, nothing is bought, although either alone would be affordable.
    if (m_screen.wallet->coins() < cost()) {
        m_screen.toasts->Show(Loc::Get("garage.nocoins"), ToastKind::Bad);
        return;
    }
    // Each purchase is checked: a refusal (the wallet can turn one down even after the balance
    // check) applies nothing of it, stops the rest and leaves the applied state as bought.
    bool refused = false;
    bool bought = false;
    if (m_wheels != m_savedWheels) {
        if (profile.SetWheels(m_vehicle, m_wheels, m_defaultWheels) == Gameplay::PurchaseResult::Ok) {
            // Recorded at once, so if a later purchase is refused these wheels no longer count as
            // changed or add to the cost.
            m_savedWheels = m_wheels;
            bought = true;
        } else {
            refused = true;
        }
    }
    if (!refused && m_engine != m_savedEngine) {
        if (profile.SetEngine(m_vehicle, m_engine, m_defaultEngine) == Gameplay::PurchaseResult::Ok) {
            m_savedEngine = m_engine;
            bought = true;
        } else {
            refused = true;
        }
    }
    if (!refused && paintChanged()) {
        // The factory flag comes from the same test that made the finish free in cost, which keeps
        // the shown price and the purchase in step.
        if (profile.SetPaint(m_vehicle, m_finish, m_c1, m_c2, IsFactory(m_finish)) == Gameplay::PurchaseResult::Ok) {
            m_savedPaint = {m_finish->material, m_c1, m_c2};
            bought = true;
        } else {
            refused = true;
        }
    }
    // One write covers all purchases, and it also happens when a later one was refused, since the
    // earlier ones stand.
    if (bought) {
        SaveService* save = nullptr;
        if (GameServices::TryGet(save)) save->Write();
    }
    if (refused) {
        m_screen.toasts->Show(Loc::Get("garage.nocoins"), ToastKind::Bad);
    } else {
        m_screen.toasts->Show(Loc::Get("tuning.applied"), ToastKind::Good);
    }
    // The car shows the pending choices until the drawer closes; it matches the applied state only
    // when everything went through.
    m_previewSpawned = m_wheels != m_savedWheels || m_engine != m_savedEngine;
    Rebuild();
}

// The screen views the car again when the preview has other wheels or another engine; otherwise
// the applied paint is laid back over the standing car.
void WorkshopPanel::Revert() {
    if (!m_vehicle) return;
    if (m_previewSpawned) {
        m_previewSpawned = false;
        m_respawning = false;
        m_screen.View(m_screen.viewed, m_screen.viewedConfiguration);
        return;
    }
    // Without a paint component m_savedPaint is only the empty placeholder from Begin, so it is
    // not sent to the stage.
    if (m_screen.stage && m_screen.stage->vehicle() &&
        m_screen.stage->vehicle()->gameObject().GetComponent<Vehicles::VehiclePaint>()) {
        m_screen.stage->PreviewPaint(m_savedPaint);
    }
}

} // namespace Bentfold::UI
