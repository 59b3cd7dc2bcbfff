/*
 * Builds the end-of-stage window from a snapshot of the finished run, then lets timers animate it.
 * Open() creates the panel and hands it to its root element; the constructor copies result, time
 * and score out of the mode and calls Build(), which adds the parts in order and schedules delayed
 * classes. The coin count-up and the ad reward share m_count, so the ad can settle a count still
 * running. The buttons leave through Exit(), which needs a living session.
 */
#include "features/scenarios/ui/ResultPanel.h"

#include <algorithm>
#include <any>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "features/scenarios/ui/StarShape.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/kit/AdButton.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::Scenarios::UI {

using Bentfold::UI::Icons;
using Bentfold::UI::UiKit;
using Platform::Ui::Element;
using Platform::Ui::Label;

namespace {

constexpr float TagLightening = 0.25f;
constexpr float MiddleStar = 150.0f;
constexpr float SideStar = 120.0f;

} // namespace

std::shared_ptr<ResultPanel> ResultPanel::Open(Element& _parent, ScenarioMode& _mode) {
    // The constructor is private, so make_shared cannot reach it. The shared_ptr put in userData
    // keeps the panel alive for the callbacks that capture this; the caller need not hold on to
    // the returned one.
    std::shared_ptr<ResultPanel> panel(new ResultPanel(_parent, _mode));
    panel->m_root->userData = panel;
    return panel;
}

// The outcome is copied, so later changes in the mode don't reach the window; category and stage
// stay references and must outlive it. m_root has to be set before Build(), which adds the parts
// to it.
ResultPanel::ResultPanel(Element& _parent, ScenarioMode& _mode)
    : m_category(_mode.category()), m_stage(_mode.stage()), m_session(_mode.session()), m_mode(&_mode),
      m_result(_mode.result()), m_elapsed(_mode.elapsed()), m_score(_mode.score()) {
    m_root = UiKit::Into(UiKit::Box({"sc-result"}), _parent).get();
    ScenarioUi::Attach(*m_root);
    Build();
}

ResultPanel::~ResultPanel() = default;

// Moves by a 45th of the target, at least 1, and stops exactly on it. A target of 1000 goes by 22
// and takes 46 steps, about a second at 22 ms; a target of 30 goes by 1.
int ResultPanel::CountStep(int _current, int _target) {
    return std::min(_target, _current + std::max(1, _target / CountSteps));
}

void ResultPanel::Build() {
    UiKit::Into(UiKit::Box({"scrim"}), *m_root);
    m_burst = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-result__burst", m_result.won ? "" : "sc-result__burst--lose"})),
                          *m_root)
                  .get();
    // 0.6 degrees per 16 ms is 37.5 degrees a second, a full turn in 9.6 seconds.
    m_burst
        ->Schedule([this] {
            m_angle += BurstStepDegrees;
            m_burst->style().rotate = m_angle;
        })
        ->Every(BurstStepMs);
    m_window = UiKit::Into(UiKit::Box({"panel", "sc-result__window"}), *m_root).get();
    Element& window = *m_window;
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"panel__grunge"})), window);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"hazard", "sc-result__tape"})), window);

    auto tag = UiKit::Into(UiKit::Text(m_category.title.value() + " \xC2\xB7 " + m_stage.title.value(),
                                       {"tag", "sc-result__tag"}),
                           window);
    tag->style().backgroundImageTint = ScenarioUi::Lighter(m_category.color, TagLightening);
    auto title = UiKit::Into(UiKit::Loc(m_result.won ? "sc.result.win" : "sc.result.lose",
                                        {"h1", "sc-result__title",
                                         m_result.won ? "sc-result__title--win" : "sc-result__title--lose"}),
                             window);

    if (m_result.won) {
        BuildStars(window);
    } else {
        UiKit::Into(UiKit::Loc(m_result.failKey, {"h3", "sc-result__reason"}), window);
    }
    BuildStat(window);
    if (m_result.won) {
        BuildCoins(window);
        // Without coins the multiplied extra would be zero, so no ad is offered.
        if (m_result.coins >= 1) BuildAd(window);
    }
    if (m_result.vehicleReward) Reveal(window, *m_result.vehicleReward);
    BuildButtons(window);

    ScenarioUi::AddLater(*m_root, "sc-result--open", OpenDelayMs);
    ScenarioUi::AddLater(*title, "sc-result__title--in", TitleInMs);
}

void ResultPanel::BuildStars(Element& _window) {
    auto row = UiKit::Into(UiKit::Box({"row", "sc-result__stars"}), _window);
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        const float size = middle ? MiddleStar : SideStar;
        auto slot = UiKit::Into(UiKit::Box({"sc-result__slot", middle ? "sc-result__slot--mid" : ""}), *row);
        UiKit::Into(std::make_shared<StarShape>(size, false), *slot);
        auto sparkle = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-result__sparkle"})), *slot);
        auto star = UiKit::Into(UiKit::With(std::make_shared<StarShape>(size, true), {"sc-result__star"}), *slot);
        // Stars are earned from the left: with 2, slots 0 and 1 get their --in class at 500 and
        // 880 ms, while slot 2 keeps its star without it. An earned star's sparkle follows 80 ms
        // after it.
        if (i >= m_result.stars) continue;
        const std::int64_t at = i * StarStepMs;
        ScenarioUi::AddLater(*star, "sc-result__star--in", at + StarFirstMs);
        ScenarioUi::AddLater(*sparkle, "sc-result__sparkle--in", at + SparkleInMs);
        ScenarioUi::AddLater(*sparkle, "sc-result__sparkle--out", at + SparkleOutMs);
    }
}

// A win shows the value recorded in the result; a loss falls back on the elapsed time or the score
// copied from the mode, depending on the stage type.
void ResultPanel::BuildStat(Element& _window) {
    auto row = UiKit::Into(UiKit::Box({"row", "sc-result__stat"}), _window);
    const ScenarioType type = m_stage.type;
    const bool timed = type == ScenarioType::CheckpointRun || type == ScenarioType::Delivery ||
                       type == ScenarioType::Bulldozer;
    const char* caption = "sc.result.score";
    std::string value;
    if (type == ScenarioType::Race) {
        // A lost race has no place: its time is shown, under the time's caption.
        caption = m_result.won ? "sc.result.place" : "sc.result.time";
        value = m_result.won ? ScenarioStrings::Value(m_stage, m_result.value) : ScenarioStrings::Time(m_elapsed);
    } else if (timed) {
        caption = "sc.result.time";
        value = ScenarioStrings::Value(m_stage, m_result.won ? m_result.value : m_elapsed);
    } else {
        value = ScenarioStrings::Value(m_stage, m_result.won ? m_result.value : m_score);
    }
    UiKit::Into(UiKit::Loc(caption, {"caption"}), *row);
    UiKit::Into(UiKit::Text(value, {"sc-result__value"}), *row);
    // A first completion is not called a record: the stage must have had at least one star before.
    if (m_result.won && m_result.newBest && m_result.previousStars >= 1)
        UiKit::Into(UiKit::Loc("sc.result.record", {"tag", "tag--green", "sc-result__record"}), *row);
}

void ResultPanel::BuildCoins(Element& _window) {
    m_coinsBlock = UiKit::Into(UiKit::Box({"row", "coins", "sc-result__coins"}), _window).get();
    UiKit::Into(UiKit::Text(Icons::Coin, {"coins__icon"}), *m_coinsBlock);
    m_coinsLabel = UiKit::Into(UiKit::Text("+0", {"coins__value", "sc-result__coins-value"}), *m_coinsBlock).get();
    m_count = std::make_unique<CountUp>();
    m_count->target = m_result.coins;
    // Runs from 900 ms on and pauses itself at the target, which is why the item is kept in
    // m_countItem. With 0 coins the first step already ends it.
    m_countItem = m_coinsLabel->Schedule([this] {
        m_count->current = CountStep(m_count->current, m_count->target);
        ShowCoins(m_count->current);
        if (m_count->current >= m_count->target) {
            m_coinsBlock->AddClass("sc-result__coins--done");
            m_countItem->Pause();
        }
    });
    m_countItem->StartingIn(CountStartMs).Every(CountStepMs);
}

void ResultPanel::ShowCoins(int _amount) {
    if (m_coinsLabel) m_coinsLabel->SetText("+" + UiKit::FormatCoins(_amount));
}

// Keeps the multiplier in m_times, so the later payout matches the offer on the button. The base
// coins are already paid, so the offer is only the rest: 200 coins at x3 offer 400 more.
void ResultPanel::BuildAd(Element& _window) {
    m_times = AdRewards::multiplier();
    const std::int64_t extra = static_cast<std::int64_t>(m_result.coins) * (m_times - 1);
    const std::string text = Loc::Format("ads.multiply", m_times, UiKit::FormatCoins(extra));
    auto button = Bentfold::UI::AdButton::CreateLoud(text, AdPlacement, [this] { OnAdWatched(); });
    button->AddClass("sc-result__ad");
    _window.Add(button);
}

void ResultPanel::OnAdWatched() {
    // The payout uses the stored m_times and does not ask AdRewards again after this call. If the
    // wallet pays 250 of an extra 400 on 200 coins, the panel shows 450; without a wallet, paid
    // stays 0 and the base amount is shown.
    AdRewards::MultiplierUsed();
    const std::int64_t extra = static_cast<std::int64_t>(m_result.coins) * (m_times - 1);
    // The wallet holds a stage's ad extra to its limit; the panel shows what it paid.
    std::int64_t paid = 0;
    if (Wallet* wallet = nullptr; GameServices::TryGet(wallet)) paid = wallet->Add(extra, CoinSource::StageAd);
    GameEvents::Track(AdEvent, GameEvents::Params({"x", m_times, "stage", m_stage.id, "coins", paid}));
    const int total = static_cast<int>(std::min<std::int64_t>(m_result.coins + paid, INT32_MAX));
    // Setting both ends settles a count-up still running: its next step finds the target reached
    // and pauses.
    if (m_count) {
        m_count->current = total;
        m_count->target = total;
    }
    ShowCoins(total);
}

void ResultPanel::BuildButtons(Element& _window) {
    auto row = UiKit::Into(UiKit::Box({"row", "sc-result__buttons"}), _window);
    UiKit::Into(UiKit::Button("sc.result.garage", Icons::Garage, [this] { Exit(nullptr); }, {"btn--steel"}), *row);
    UiKit::Into(UiKit::Button("sc.result.retry", Icons::Replay,
                              [this] {
                                  // m_mode is a raw pointer, so it is followed only while the
                                  // session still runs that very mode; comparing addresses does
                                  // not touch the object.
                                  if (m_session && m_session->mode() == m_mode) Exit(m_mode->Retry());
                              },
                              {"btn--blue"}),
                *row);
    // Next needs a win and a following stage. The lambda keeps a plain pointer to that stage, and
    // the new mode runs under the same category.
    if (!m_result.won || !m_result.next) return;
    const ScenarioStage* next = m_result.next;
    auto button = UiKit::Into(UiKit::Button("sc.result.next", Icons::Play,
                                            [this, next] { Exit(std::make_unique<ScenarioMode>(m_category, *next)); },
                                            {"btn--primary"}),
                              *row);
    auto shine = UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"shine"})), *button);
    ScenarioUi::RunShine(*button, *shine, ShineFirstMs, ShineEveryMs);
}

void ResultPanel::Reveal(Element& _window, const Vehicles::VehicleDefinition& _car) {
    auto box = UiKit::Into(UiKit::Box({"sc-reveal"}), _window);
    UiKit::Into(ScenarioUi::Ignoring(UiKit::Box({"sc-reveal__burst"})), *box);
    auto picture = UiKit::Into(UiKit::Box({"sc-reveal__car"}), *box);
    // The picture comes from the first configuration; with none, or with an empty preview, no
    // background is set.
    if (!_car.configurations.empty() && !_car.configurations.front().preview.empty())
        UiKit::SetBackground(*picture, _car.configurations.front().preview);
    auto text = UiKit::Into(UiKit::Box({"col", "sc-reveal__text"}), *box);
    UiKit::Into(UiKit::Loc("sc.result.newcar", {"tag", "tag--red"}), *text);
    UiKit::Into(UiKit::Text(_car.displayName, {"h2"}), *text);
    UiKit::Into(UiKit::Loc("sc.result.newcar_hint", {"caption"}), *text);
    ScenarioUi::AddLater(*box, "sc-reveal--in", RevealInMs);
}

// Does nothing once the session is gone. Otherwise the category id is noted before leaving, on
// both paths, and a given _next passes into the session's ownership.
void ResultPanel::Exit(std::unique_ptr<Gameplay::ISessionMode> _next) {
    Gameplay::GameSession* session = m_session.get();
    if (!session) return;
    ScenarioService::reopenCategory = m_category.id;
    if (_next) {
        session->Restart(std::move(_next));
    } else {
        session->ExitToGarage();
    }
}

} // namespace Bentfold::Scenarios::UI
