/*
 * Shows the daily missions and the current achievements over the garage, with progress and claim
 * buttons. Open() gives the screen to its own layer, so the callbacks scheduled on the layer and
 * its children can use raw pointers. A claim is paid by MissionService first; then come the toast
 * and the flying coins, and after a delay Rebuild() reads both lists anew. A video's callback may
 * outlive the screen and therefore holds it only weakly. Close() writes pending progress and stops
 * listening to the wallet before the layer is removed.
 */
#include "features/missions/ui/MissionsScreen.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "features/missions/MissionDef.h"
#include "features/missions/MissionService.h"
#include "features/missions/ui/MissionsUi.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/AdButton.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::Missions::UI {

using Bentfold::UI::AdButton;
using Bentfold::UI::Icons;
using Bentfold::UI::UiKit;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::Length;
using Platform::Ui::PickingMode;

namespace {

// Lets touches pass through decoration to what lies beneath, and returns the same element so the
// call can be nested in UiKit::Into().
template <class T> std::shared_ptr<T> Ignoring(std::shared_ptr<T> _e) {
    _e->pickingMode = PickingMode::Ignore;
    return _e;
}

// Where the flying coins start, spread round the claimed row.
float Spread(float _range) {
    // Seeded once and then reused, so coins made in quick succession still get different offsets.
    static std::mt19937 s_random{std::random_device{}()};
    return std::uniform_real_distribution<float>(-_range, _range)(s_random);
}

// Pays the claim and reports the coins a video added; false when the service refuses.
bool PayClaim(const MissionDef& _mission, int32_t _times) {
    if (!MissionService::Claim(_mission, _times)) return false;
    if (_times > 1) {
        // Only the extra share is reported: a reward of 5000 claimed with _times 2 pays 10000 and
        // reports 5000.
        GameEvents::Track("ad_x2_achievement", GameEvents::Params({"achievement", _mission.id, "coins",
                                                                   int64_t(_mission.reward) * (_times - 1)}));
    }
    return true;
}

} // namespace

MissionsScreen* MissionsScreen::Open(Bentfold::UI::GarageScreen& _garage, Element& _root) {
    auto screen = std::make_shared<MissionsScreen>(_garage, _root);
    // Taken before the move below, which leaves the shared pointer empty. The caller may use it
    // only while the layer exists.
    MissionsScreen* raw = screen.get();
    // The layer is the screen's only owner: it goes when the layer does.
    raw->m_layer->userData = std::move(screen);
    return raw;
}

// m_alive is a shared cell that goes with the screen; callbacks that keep a weak pointer to it can
// tell whether the screen is still there.
MissionsScreen::MissionsScreen(Bentfold::UI::GarageScreen& _garage, Element& _root)
    : m_garage(_garage), m_wallet(_garage.wallet), m_alive(std::make_shared<MissionsScreen*>(this)) {
    auto layer = UiKit::Into(UiKit::Box({"ms-screen"}), _root);
    // Kept raw on purpose: the layer owns the screen, and owning it back would form a cycle that
    // is never released.
    m_layer = layer.get();
    if (auto sheet = MissionsUi::style()) layer->AddStyleSheet(sheet);
    UiKit::Into(UiKit::Box({"ms-backdrop"}), *layer);
    UiKit::Into(Ignoring(UiKit::Box({"ms-backdrop__stripes"})), *layer);
    UiKit::Into(Ignoring(UiKit::Box({"hazard", "ms-tape"})), *layer);
    auto safe = UiKit::Into(UiKit::Box({"safe", "ms-safe"}), *layer);
    Bentfold::UI::SafeArea::Apply(*safe, 36.0f);

    auto header = UiKit::Into(UiKit::Box({"row", "ms-header"}), *safe);
    UiKit::Into(UiKit::Button("", Icons::Back, [this] { Close(); }, {"btn--back"}), *header);
    UiKit::Into(UiKit::Loc("ms.title", {"h1", "ms-title"}), *header);
    UiKit::Into(Ignoring(UiKit::Box({"spacer"})), *header);
    auto coinBox = UiKit::Into(UiKit::Box({"row", "coins"}), *header);
    m_coinBox = coinBox.get();
    UiKit::Into(UiKit::Text(UiKit::CoinGlyph, {"coins__icon"}), *coinBox);
    m_coins = UiKit::Into(UiKit::Text("0", {"coins__value"}), *coinBox).get();
    if (m_wallet) {
        m_coinsToken = m_wallet->changed.Add([this](int64_t _balance) { OnCoins(_balance); });
        // The event reports later changes only, so the present balance is shown by hand. Without a
        // wallet the text stays "0".
        OnCoins(m_wallet->coins());
    }

    auto body = UiKit::Into(UiKit::Box({"row", "ms-body"}), *safe);
    auto daily = UiKit::Into(UiKit::Box({"col", "panel", "ms-column", "ms-column--daily"}), *body);
    UiKit::Into(Ignoring(UiKit::Box({"panel__grunge"})), *daily);
    auto dailyHead = UiKit::Into(UiKit::Box({"row", "ms-column__head"}), *daily);
    UiKit::Into(UiKit::Loc("ms.daily", {"tag"}), *dailyHead);
    UiKit::Into(Ignoring(UiKit::Box({"spacer"})), *dailyHead);
    m_reset = UiKit::Into(UiKit::Text("", {"ms-reset"}), *dailyHead).get();
    m_daily = UiKit::Into(UiKit::Box({"col"}), *daily).get();

    auto achievements = UiKit::Into(UiKit::Box({"col", "panel", "ms-column", "grow"}), *body);
    UiKit::Into(Ignoring(UiKit::Box({"panel__grunge"})), *achievements);
    auto achievementsHead = UiKit::Into(UiKit::Box({"row", "ms-column__head"}), *achievements);
    UiKit::Into(UiKit::Loc("ms.achievements", {"tag", "tag--blue"}), *achievementsHead);
    UiKit::Into(Ignoring(UiKit::Box({"spacer"})), *achievementsHead);
    m_readyTag = UiKit::Into(UiKit::Text("", {"tag", "tag--green", "ms-ready"}), *achievementsHead).get();
    auto scroll = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(), {"grow"}), *achievements);
    scroll->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    scroll->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    m_achievements = UiKit::Into(UiKit::Box({"col"}), *scroll).get();

    Rebuild();
    layer->Schedule([this] { UpdateReset(); })->Every(ResetEveryMs);
    // Fills in the countdown at once, whenever the timer's first tick may come.
    UpdateReset();
    Element* raw = m_layer;
    // Added a moment later so that the layer first exists without the class, which gives a style
    // transition a state to start from. If Close() ran in between, the class must not come back on
    // a layer that is on its way out.
    layer
        ->Schedule([this, raw] {
            if (!m_closing) raw->AddClass("ms-screen--open");
        })
        ->StartingIn(OpenDelayMs);
}

// Covers a layer that is destroyed without Close(); otherwise the wallet would keep a handler that
// points to a dead screen.
MissionsScreen::~MissionsScreen() { StopListening(); }

void MissionsScreen::StopListening() {
    // No token means there was no wallet or the handler is already removed, so Close() and the
    // destructor can both call this.
    if (!m_coinsToken) return;
    // After the boot object has gone, its wallet may be too: the registry no longer lists it then.
    Wallet* registered = nullptr;
    if (GameServices::TryGet(registered) && registered == m_wallet) m_wallet->changed.Remove(m_coinsToken);
    m_coinsToken = 0;
}

void MissionsScreen::OnCoins(int64_t _balance) { m_coins->SetText(UiKit::FormatCoins(_balance)); }

std::string MissionsScreen::FormatCountdown(std::chrono::seconds _left) {
    // Kept between 0 and 23:59:59: a negative time shows "0:00:00", and a full 24 hours, or a
    // 25-hour day at a clock change, shows "23:59:59". For example, 3725 seconds give "1:02:05".
    const int64_t total = std::clamp<int64_t>(_left.count(), 0, 24 * 3600 - 1);
    return Platform::TextFormat::Format("{0}:{1:00}:{2:00}", total / 3600, total / 60 % 60, total % 60);
}

std::string MissionsScreen::CountText(const MissionDef& _mission, float _progress) {
    if (_mission.goal >= 10.0f) {
        const int64_t goal = int64_t(_mission.goal);
        // Rounded down and capped at the goal: 14.9 of 15 km shows "14/15", so the count looks
        // full only when the mission is done, and 18 km still shows "15/15".
        const int64_t done = std::min(int64_t(std::floor(std::max(_progress, 0.0f))), goal);
        return Platform::TextFormat::Format("{0}/{1:0}", done, _mission.goal);
    }
    // Small goals need the decimal to show movement: 3.26 of 5 km reads "3.3/5".
    return Platform::TextFormat::Format("{0:0.#}/{1:0.#}", std::min(_progress, _mission.goal), _mission.goal);
}

void MissionsScreen::UpdateReset() {
    m_reset->SetText(Loc::Format("ms.reset", FormatCountdown(MissionService::untilReset())));
}

// Destroys the old rows, so raw row pointers must not be kept across a call. Claimable
// achievements go first, and both groups keep the service's order.
void MissionsScreen::Rebuild() {
    m_daily->Clear();
    m_achievements->Clear();
    int index = 0;
    // The index runs on through all three lists, so the rows appear one after another over both
    // columns.
    for (const MissionDef* mission : MissionService::dailies()) Row(*mission, *m_daily, index++, true);
    std::vector<const MissionDef*> ready, others;
    for (const MissionDef* mission : MissionService::currentAchievements()) {
        (MissionService::CanClaim(*mission) ? ready : others).push_back(mission);
    }
    for (const std::vector<const MissionDef*>* list : {&ready, &others}) {
        for (const MissionDef* mission : *list) Row(*mission, *m_achievements, index++, false);
    }
    // Counts achievements only; claimable dailies are not in this number.
    m_readyTag->SetText(Loc::Format("ms.ready", int(ready.size())));
    UiKit::SetVisible(*m_readyTag, !ready.empty());
}

void MissionsScreen::Row(const MissionDef& _mission, Element& _parent, int _index, bool _big) {
    const float progress = MissionService::Progress(_mission);
    const bool claimed = MissionService::IsClaimed(_mission);
    const bool claimable = MissionService::CanClaim(_mission);
    // The missions live in the service's fixed lists, so callbacks may keep this pointer even
    // after the row and the screen are gone.
    const MissionDef* mission = &_mission;

    auto row = UiKit::Into(UiKit::Box({"row", "ms-row"}), _parent);
    row->SetClass("ms-row--big", _big);
    row->SetClass("ms-row--ready", claimable);
    row->SetClass("ms-row--claimed", claimed);
    Element* rowRaw = row.get();

    auto medal = UiKit::Into(Ignoring(UiKit::Box({"ms-medal"})), *row);
    UiKit::Into(Ignoring(UiKit::Icon(_mission.icon, {"ms-medal__icon"})), *medal);
    if (!_mission.daily) {
        // Tier 2 becomes "II" by repeating the letter, which is a correct numeral only up to the
        // three tiers there are.
        UiKit::Into(Ignoring(UiKit::Text(std::string(size_t(MissionService::Tier(_mission)), 'I'), {"ms-medal__tier"})),
                    *medal);
    }

    auto text = UiKit::Into(UiKit::Box({"col", "grow", "ms-row__text"}), *row);
    UiKit::Into(UiKit::Text(_mission.Title(), {"ms-row__title"}), *text);
    auto progressRow = UiKit::Into(UiKit::Box({"row"}), *text);
    std::shared_ptr<Element> fill;
    // The lower bound avoids a division by zero for a goal of 0. Bar() hands its inner fill
    // element back through the second argument, and the next step needs it.
    UiKit::Into(UiKit::With(UiKit::Bar(progress / std::max(_mission.goal, 0.001f), fill), {"ms-bar", "grow"}),
                *progressRow);
    fill->SetClass("ms-bar__fill--done", MissionService::IsDone(_mission));
    UiKit::Into(UiKit::Text(CountText(_mission, progress), {"ms-row__count"}), *progressRow);

    auto right = UiKit::Into(UiKit::Box({"col", "ms-row__right"}), *row);
    UiKit::Into(UiKit::Price(_mission.reward, {"ms-row__reward"}), *right);
    auto buttons = UiKit::Into(UiKit::Box({"row", "ms-row__buttons"}), *right);
    if (claimed) {
        auto done = UiKit::Into(UiKit::Box({"row", "ms-done"}), *right);
        UiKit::Into(UiKit::Icon(Icons::Check, {"ms-done__icon"}), *done);
        UiKit::Into(UiKit::Loc("ms.done", {"ms-done__text"}), *done);
    } else {
        // Doubling for a video is offered for achievements only; a daily has just the plain
        // button.
        if (claimable && !_mission.daily) {
            std::weak_ptr<MissionsScreen*> alive = m_alive;
            // Rebuild() may replace the row while the video plays, so it is held weakly as well.
            std::weak_ptr<Element> weakRow = row;
            UiKit::Into(AdButton::Create(
                            Loc::Get("ms.claim_x2"), AdPlacement,
                            [alive, weakRow, mission] {
                                std::shared_ptr<MissionsScreen*> screen = alive.lock();
                                // The video ended after the screen had gone: the player watched
                                // it, so the claim goes through all the same.
                                if (!screen) {
                                    PayClaim(*mission, 2);
                                    return;
                                }
                                std::shared_ptr<Element> shownRow = weakRow.lock();
                                (*screen)->Claim(*mission, shownRow.get(), 2);
                            },
                            false, [mission] { return MissionService::CanClaim(*mission); },
                            {"btn--gold", "btn--small", "ms-claim", "ms-claim--ad"}),
                        *buttons);
        }
        // The raw pointers are fine here, unlike in the video callback: the button sits inside the
        // row, and the row inside the screen's layer.
        auto claim = UiKit::Into(UiKit::Button("ms.claim", "", [this, mission, rowRaw] { Claim(*mission, rowRaw, 1); },
                                               {claimable ? "btn--good" : "btn--steel", "btn--small", "ms-claim"}),
                                 *buttons);
        // An unfinished mission keeps its button visible but grey and without effect.
        claim->SetEnabled(claimable);
    }

    row->AddClass("ms-anim");
    // Each row starts 45 ms after the one before: the first at 30 ms, the fourth at 165 ms.
    row->Schedule([rowRaw] { rowRaw->AddClass("ms-in"); })->StartingIn(_index * 45 + 30);
}

void MissionsScreen::Claim(const MissionDef& _mission, Element* _row, int32_t _times) {
    // A second tap before the delayed rebuild ends here, because the service refuses a mission
    // that is already claimed.
    if (!PayClaim(_mission, _times)) return;
    // Has to follow the service's own sum, so the toast names what was really paid: 2500 with
    // _times 2 shows 5000.
    const int64_t paid = int64_t(_mission.reward) * std::max<int64_t>(_times, 1);
    if (m_garage.toasts) {
        m_garage.toasts->Show(Loc::Format("ms.claimed", UiKit::FormatCoins(paid)), Bentfold::UI::ToastKind::Good);
    }
    // A row rebuilt away while an ad showed: the coins rise from the lists instead.
    FlyCoins(_row ? *_row : *m_achievements);
    m_coinBox->AddClass("ms-coins--pulse");
    Element* coinBox = m_coinBox;
    m_coinBox->Schedule([coinBox] { coinBox->RemoveClass("ms-coins--pulse"); })->StartingIn(PulseMs);
    // Delayed so the row stays in place while the coins fly. Rebuilding at once would also destroy
    // the button whose click is still running this method.
    m_layer->Schedule([this] { Rebuild(); })->StartingIn(RebuildDelayMs);
    m_garage.RefreshBadges();
}

void MissionsScreen::FlyCoins(const Element& _from) {
    const Platform::Ui::Rect from = _from.worldBound();
    const Platform::Ui::Rect to = m_coinBox->worldBound();
    // The coins are children of the layer, so both points are converted from world to layer
    // coordinates before they are used as left and top.
    const Platform::Vec2 start = m_layer->WorldToLocal({from.xMax() - 120.0f, from.center().y});
    const Platform::Vec2 target = m_layer->WorldToLocal({to.x + 40.0f, to.center().y});
    for (int i = 0; i < FlyingCoins; ++i) {
        auto coin = UiKit::Into(Ignoring(UiKit::Text(UiKit::CoinGlyph, {"coins__icon", "ms-fly"})), *m_layer);
        coin->style().left = Length::Px(start.x + Spread(40.0f));
        coin->style().top = Length::Px(start.y + Spread(30.0f));
        Element* raw = coin.get();
        // The target is set only after the start position has been in effect, so a style
        // transition can move the coin between them. Coin 2 leaves at 130 ms and is removed at 800
        // ms; each coin has 670 ms for its flight.
        coin->Schedule([raw, target] {
                raw->AddClass("ms-fly--go");
                raw->style().left = Length::Px(target.x);
                raw->style().top = Length::Px(target.y - 28.0f);
            })
            ->StartingIn(i * 50 + 30);
        coin->Schedule([raw] { raw->RemoveFromHierarchy(); })->StartingIn(i * 50 + 700);
    }
}

void MissionsScreen::Close() {
    // The layer stays until CloseMs has passed, so a second tap on the back button can still
    // arrive and must not schedule another removal.
    if (m_closing) return;
    m_closing = true;
    // Progress reports only mark the state dirty, so this is where they reach the file when no
    // claim wrote it.
    MissionService::FlushIfDirty();
    // Done now rather than in the destructor, so the balance no longer changes on a screen that is
    // closing.
    StopListening();
    m_garage.RefreshBadges();
    m_layer->RemoveClass("ms-screen--open");
    // Captured instead of this, because removing the layer can release the screen that it owns.
    Element* layer = m_layer;
    m_layer->Schedule([layer] { layer->RemoveFromHierarchy(); })->StartingIn(CloseMs);
}

} // namespace Bentfold::Missions::UI
