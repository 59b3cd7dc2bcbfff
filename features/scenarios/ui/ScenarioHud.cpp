/*
 * Shows a scenario stage over the driving HUD: a plate with timer and progress, an arrow to the
 * next target, and short pops. Attach() builds the layer, subscribes to the mode's events and
 * starts a repeating Tick(), which reads the mode afresh and refreshes texts, bar and arrow.
 * Events cause most of the messages, and OnPhase() swaps the plate for a ResultPanel at the end.
 * The mode is a raw pointer, so Tick() and Detach() first check that the session still runs it.
 */
#include "features/scenarios/ui/ScenarioHud.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/scenarios/mode/ScenarioMode.h"
#include "features/scenarios/service/ScenarioStrings.h"
#include "features/scenarios/ui/ArrowShape.h"
#include "features/scenarios/ui/Medal.h"
#include "features/scenarios/ui/ResultPanel.h"
#include "features/scenarios/ui/ScenarioUi.h"
#include "game/core/localization/Loc.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/hud/HudScreen.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/TextFormat.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::Scenarios::UI {

using Bentfold::UI::UiKit;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::PickingMode;

ScenarioHud::ScenarioHud() = default;
ScenarioHud::~ScenarioHud() = default;

// Changes nothing when the session's mode is not a scenario. A second call detaches first, so
// listeners and the timer are not doubled.
void ScenarioHud::Attach(Bentfold::UI::HudScreen& _hud, Element& _root, Gameplay::GameSession& _session) {
    auto* mode = dynamic_cast<ScenarioMode*>(_session.mode());
    if (!mode) return;
    if (m_mode) Detach();
    m_hud = &_hud;
    m_mode = mode;
    m_session = &_session;
    m_layer = UiKit::Into(UiKit::Box({"sc-hud"}), _root);
    m_layer->pickingMode = PickingMode::Ignore;
    ScenarioUi::Attach(*m_layer);
    Build();
    m_phaseToken = mode->phaseChanged.Add([this](ScenarioMode& _mode) { OnPhase(_mode); });
    m_gateToken = mode->gatePassed.Add([this] { OnGate(); });
    m_comboToken = mode->comboLost.Add([this] { OnComboLost(); });
    m_crashToken = mode->crashScored.Add([this](Vehicles::ImpactLevel _level, int _points) { OnCrash(_level, _points); });
    m_tick = m_layer->Schedule([this] { Tick(); });
    m_tick->Every(RefreshMs);
    // The event only tells of later changes, so the current phase is applied by hand once
    // everything is built.
    OnPhase(*mode);
}

void ScenarioHud::Detach() {
    // A mode whose session went has gone with it, its events and our listeners too.
    if (m_mode && m_session && m_session->mode() == m_mode) {
        m_mode->phaseChanged.Remove(m_phaseToken);
        m_mode->gatePassed.Remove(m_gateToken);
        m_mode->comboLost.Remove(m_comboToken);
        m_mode->crashScored.Remove(m_crashToken);
    }
    m_phaseToken = m_gateToken = m_comboToken = m_crashToken = 0;
    if (m_tick) m_tick->Pause();
    m_tick.reset();
    m_mode = nullptr;
    m_hud = nullptr;
    m_session = nullptr;
    m_layer.reset();
    m_plate.reset();
    m_arrowBox.reset();
    m_bar.reset();
    m_barFill.reset();
    m_popLayer.reset();
    m_countLayer.reset();
    m_stageTitle.reset();
    m_timer.reset();
    m_progress.reset();
    m_progress2.reset();
    m_distance.reset();
    m_count.reset();
    m_target.reset();
    m_arrow.reset();
}

// Null when no panel was opened or it is gone. The pointer does not keep the panel alive; its root
// element does.
ResultPanel* ScenarioHud::result() const { return m_result.lock().get(); }

// Covers the elements present at the time of the call. One added later, such as a pop, has to be
// set on its own, or it could take pointers meant for what lies under the HUD.
void ScenarioHud::IgnoreAll(Element& _element) {
    _element.pickingMode = PickingMode::Ignore;
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) IgnoreAll(*child);
}

void ScenarioHud::Build() {
    const ScenarioStage& stage = m_mode->stage();
    const ScenarioCategory& category = m_mode->category();
    m_plate = UiKit::Into(UiKit::Box({"sc-hud__plate"}), *m_layer);
    Bentfold::UI::SafeArea::Apply(*m_plate, 0.0f);
    auto head = UiKit::Into(UiKit::Box({"row", "sc-hud__head"}), *m_plate);
    auto medal = UiKit::Into(std::make_shared<Medal>(58.0f, category.color), *head);
    UiKit::Into(UiKit::Icon(category.icon, {"sc-hud__medal-icon"}), *medal);
    m_stageTitle = UiKit::Into(UiKit::Text(stage.title.value(), {"sc-hud__stage"}), *head);
    auto time = UiKit::Into(UiKit::Box({"row", "sc-hud__time-row"}), *m_plate);
    UiKit::Into(UiKit::Icon(ScenarioUi::Timer, {"sc-hud__timer-icon"}), *time);
    m_timer = UiKit::Into(UiKit::Text("0:00", {"sc-hud__timer"}), *time);
    m_progress = UiKit::Into(UiKit::Text("", {"sc-hud__progress", "sc-hud__line"}), *m_plate);
    m_progress2 = UiKit::Into(UiKit::Text("", {"sc-hud__progress2", "sc-hud__line"}), *m_plate);
    m_bar = UiKit::Into(UiKit::With(UiKit::Bar(0.0f, m_barFill), {"sc-hud__bar"}), *m_plate);
    // BarTypes holds one bit per stage type, at the enum's numeric value: a type of value 3 is
    // tested with mask 8. Mask and enum values must agree.
    UiKit::SetVisible(*m_bar, ((BarTypes >> static_cast<unsigned>(stage.type)) & 1u) != 0);

    m_arrowBox = UiKit::Into(UiKit::Box({"sc-hud__arrow"}), *m_layer);
    m_arrow = UiKit::Into(std::make_shared<ArrowShape>(56.0f), *m_arrowBox);
    auto banner = UiKit::Into(UiKit::Box({"sc-hud__banner"}), *m_arrowBox);
    m_distance = UiKit::Into(UiKit::Text("", {"sc-hud__distance"}), *banner);
    UiKit::Into(UiKit::Box({"sc-hud__banner-line"}), *banner);
    m_target = UiKit::Into(UiKit::Text("", {"sc-hud__target"}), *banner);
    UiKit::SetVisible(*m_arrowBox, false);

    m_popLayer = UiKit::Into(UiKit::Box({"sc-hud__pops"}), *m_layer);
    m_countLayer = UiKit::Into(UiKit::Box({"sc-hud__count-layer"}), *m_layer);
    m_count = UiKit::Into(UiKit::Text("", {"sc-hud__count"}), *m_countLayer);
    IgnoreAll(*m_layer);
}

void ScenarioHud::OnPhase(ScenarioMode& _mode) {
    if (!m_mode || !m_layer) return;
    switch (_mode.phase()) {
    case ScenarioPhase::Won:
    case ScenarioPhase::Lost:
        UiKit::SetVisible(*m_plate, false);
        UiKit::SetVisible(*m_arrowBox, false);
        // Opened on the HUD's root rather than on m_layer, whose elements ignore pointers, because
        // the panel has buttons.
        if (m_hud && m_hud->root()) m_result = ResultPanel::Open(*m_hud->root(), _mode);
        break;
    case ScenarioPhase::Countdown:
    case ScenarioPhase::Running:
        UiKit::SetVisible(*m_plate, true);
        // The countdown numbers come from Tick(); only the final word is popped here.
        if (_mode.phase() == ScenarioPhase::Running) Pop(m_count.get(), Loc::Get("sc.hud.go"), "sc-hud__count--go");
        break;
    }
}

void ScenarioHud::OnGate() {
    if (!m_mode) return;
    // nextGate() back at 0 with at least one lap counted means this gate closed a lap. The test
    // relies on the mode advancing both before it raises the event.
    const bool lapDone = m_mode->nextGate() == 0 && m_mode->lap() > 0;
    Pop(nullptr, Loc::Get(lapDone ? "sc.hud.lapdone" : "sc.hud.gate"), "sc-pop--gate");
}

void ScenarioHud::OnComboLost() {
    if (m_mode) Pop(nullptr, Loc::Get("sc.hud.combo_lost"), "sc-pop--bad");
}

void ScenarioHud::OnCrash(Vehicles::ImpactLevel _level, int _points) {
    if (m_mode)
        Pop(nullptr, "+" + std::to_string(_points),
            _level == Vehicles::ImpactLevel::Strong ? "sc-pop--big" : "sc-pop--crash");
}

// With _reuse the given label is changed in place, as for the countdown. Otherwise a new label is
// added that shows, leaves and removes itself by timers, so several can be on screen together.
void ScenarioHud::Pop(Label* _reuse, const std::string& _text, const std::string& _class) {
    if (!m_popLayer) return;
    if (_reuse) {
        _reuse->SetText(_text);
        // A copy, since RemoveClass() changes the list being walked. Dropping all classes clears
        // an earlier --pop and --fade, so the next number starts afresh.
        const std::vector<std::string> old = _reuse->classes();
        for (const std::string& name : old) _reuse->RemoveClass(name);
        _reuse->AddClass("sc-hud__count");
        _reuse->AddClass(_class);
        _reuse->AddClass("sc-hud__count--pop");
        // Only the pop still shown fades: a later one has its own timer.
        _reuse->Schedule([_reuse, _text] {
            if (_reuse->text() == _text) _reuse->AddClass("sc-hud__count--fade");
        })->StartingIn(CountFadeMs);
        return;
    }
    auto pop = UiKit::Into(UiKit::Text(_text, {"sc-pop", _class}), *m_popLayer);
    pop->pickingMode = PickingMode::Ignore;
    // The timers hold a raw pointer, so they don't keep the label alive. PopRemoveMs has to be the
    // latest of the three delays, or the leaving state would be cut off.
    Label* raw = pop.get();
    pop->Schedule([raw] { raw->AddClass("sc-pop--in"); })->StartingIn(PopInMs);
    pop->Schedule([raw] { raw->AddClass("sc-pop--out"); })->StartingIn(PopOutMs);
    pop->Schedule([raw] { raw->RemoveFromHierarchy(); })->StartingIn(PopRemoveMs);
}

void ScenarioHud::Tick() {
    // Leaving for the garage drops the mode before the session and its HUD go.
    if (!m_mode || !m_layer || !m_session || m_session->mode() != m_mode) return;
    ScenarioMode& mode = *m_mode;
    const ScenarioPhase phase = mode.phase();
    if (phase == ScenarioPhase::Countdown) {
        // Rounded up, so 2.4 seconds left shows 3 and 0.2 shows 1, while 0 shows nothing.
        // m_lastCount keeps a number from popping again on the ticks that fall within its second.
        const int n = static_cast<int>(std::ceil(mode.countdown()));
        if (n > 0 && n != m_lastCount) {
            m_lastCount = n;
            Pop(m_count.get(), std::to_string(n), "sc-hud__count--num");
        }
    }
    if (phase != ScenarioPhase::Countdown && phase != ScenarioPhase::Running) return;

    const float left = mode.timeLeft();
    // A negative timeLeft() means there is no time to count down, so the elapsed time is shown
    // instead.
    if (left >= 0.0f) {
        m_timer->SetText(ScenarioStrings::Time(left));
        m_timer->SetClass("sc-hud__timer--low", left < LowTime && phase == ScenarioPhase::Running);
    } else {
        m_timer->SetText(ScenarioStrings::Time(mode.elapsed()));
        m_timer->RemoveClass("sc-hud__timer--low");
    }

    const ScenarioStage& stage = mode.stage();
    const int gates = static_cast<int>(stage.checkpoints.size());
    std::string line;
    std::string line2;
    float f = 0.0f;
    switch (stage.type) {
    case ScenarioType::CheckpointRun:
        line = Loc::Format("sc.hud.checkpoint", mode.nextGate(), gates);
        break;
    case ScenarioType::Race:
        line = Loc::Format("sc.hud.place", mode.place(), mode.racers());
        // lap() counts from 0, so 1 is added and the sum capped: with 3 laps, 0 reads as 1 and 3
        // still reads as 3.
        if (stage.loop) line2 = Loc::Format("sc.hud.lap", std::min(mode.lap() + 1, stage.laps), stage.laps);
        break;
    case ScenarioType::Drift:
    case ScenarioType::CrashTest:
        line = Loc::Format("sc.hud.score", ScenarioStrings::Points(mode.score()), ScenarioStrings::Points(stage.target));
        if (stage.type == ScenarioType::Drift && mode.comboPoints() > 0.0f) {
            line2 = Platform::TextFormat::Format("+{0}  x{1:0.0}", ScenarioStrings::Points(mode.comboPoints()),
                                                 mode.comboMultiplier());
        }
        // The floor of 1 keeps a zero target from dividing by zero; 450 of 600 gives 0.75.
        f = mode.score() / std::max(1.0f, stage.target);
        break;
    case ScenarioType::Stunt:
        line = Loc::Format("sc.hud.air", mode.score(), stage.target);
        // The floor is lower than for scores, so a target of 0.5 still counts as 0.5.
        f = mode.score() / std::max(0.1f, stage.target);
        break;
    case ScenarioType::Delivery:
        line = Loc::Format("sc.hud.checkpoint", mode.nextGate(), gates);
        line2 = Loc::Format("sc.hud.hits", mode.hardHits(), static_cast<int>(stage.damageLimit));
        break;
    case ScenarioType::Bulldozer:
        line = Loc::Format("sc.hud.crates", mode.cratesInZone(), static_cast<int>(stage.target));
        f = static_cast<float>(mode.cratesInZone()) / std::max(1.0f, stage.target);
        break;
    }
    m_progress->SetText(line);
    m_progress2->SetText(line2);
    UiKit::SetVisible(*m_progress2, !line2.empty());
    const float fill = std::clamp(f, 0.0f, 1.0f);
    // NaN passes through clamp and is the one value not equal to itself, so it becomes 0 here. A
    // fill of 0.75 gives a width of 75 percent.
    m_barFill->style().width = Platform::Ui::Length::Percent((fill == fill ? fill : 0.0f) * 100.0f);
    m_barFill->SetClass("sc-hud__bar--done", f >= 1.0f);
    // Hot means the combo grew by more than 1 point since the last tick: 120 to 121.5 is hot,
    // 121.5 to 122 is not. m_lastCombo is therefore stored after the test.
    if (stage.type == ScenarioType::Drift)
        m_progress2->SetClass("sc-hud__progress2--hot", mode.comboPoints() > m_lastCombo + 1.0f);
    m_lastCombo = mode.comboPoints();
    UpdateArrow();
}

void ScenarioHud::UpdateArrow() {
    ScenarioMode& mode = *m_mode;
    Vehicles::VehicleController* car = m_session->vehicle();
    Platform::Camera* camera = Platform::Camera::main();
    const bool shown = mode.phase() == ScenarioPhase::Running && mode.nextTarget() && car && camera;
    UiKit::SetVisible(*m_arrowBox, shown);
    if (!shown) return;
    const Platform::Vec3 target = *mode.nextTarget();
    const Platform::Vec3 position = car->transform().position();
    // Height is left out, and Vec2.y carries world z. The angle is taken against the camera's
    // view, the distance from the car.
    const Platform::Vec2 delta{target.x - position.x, target.z - position.z};
    const Platform::Vec3 forward = camera->transform().forward();
    m_arrow->style().rotate = ArrowAngle(delta, {forward.x, forward.z});
    m_distance->SetText(DistanceText(std::sqrt(delta.x * delta.x + delta.y * delta.y)));

    const ScenarioStage& stage = mode.stage();
    // Finish is kept for the last gate of the last lap. On a loop with 5 checkpoints and 3 laps,
    // nextGate() 4 on lap() 2 says finish, on lap() 1 next gate.
    const char* key = "sc.hud.finish";
    if (stage.type == ScenarioType::Bulldozer) {
        key = "sc.hud.zone";
    } else if (static_cast<int>(stage.checkpoints.size()) != mode.nextGate() + 1 ||
               (stage.loop && mode.lap() < stage.laps - 1)) {
        key = "sc.hud.next_gate";
    }
    m_target->SetText(Loc::Get(key));
}

// Signed angle in degrees between view and target, 0 when it is straight ahead. acos gives the
// size and the cross product the sign: with forward (0, 1), a delta of (1, 0) gives 90, (-1, 0)
// gives -90, and straight behind gives 180.
float ScenarioHud::ArrowAngle(Platform::Vec2 _delta, Platform::Vec2 _forward) {
    const float lengths = std::sqrt((_delta.x * _delta.x + _delta.y * _delta.y) *
                                    (_forward.x * _forward.x + _forward.y * _forward.y));
    // Negated so that NaN also returns 0, as vectors without length do, before the division below.
    if (!(lengths > 1e-15f)) return 0.0f;
    // Rounding can push the ratio just past 1, where acos gives NaN.
    const float dot = std::clamp((_delta.x * _forward.x + _delta.y * _forward.y) / lengths, -1.0f, 1.0f);
    const float angle = std::acos(dot) * 180.0f / std::numbers::pi_v<float>;
    const float cross = _delta.x * _forward.y - _delta.y * _forward.x;
    return cross < 0.0f ? -angle : angle;
}

std::string ScenarioHud::DistanceText(float _metres) {
    const bool russian = Loc::language() == Language::Russian;
    if (_metres < 1000.0f)
        return Platform::TextFormat::Format("{0:0} {1}", _metres, russian ? "\xD0\x9C" : "M");
    return Platform::TextFormat::Format("{0:0.0} {1}", _metres / 1000.0f, russian ? "\xD0\x9A\xD0\x9C" : "KM");
}

} // namespace Bentfold::Scenarios::UI
