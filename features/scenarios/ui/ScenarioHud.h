#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/ui/extensions/IHudExtension.h"
#include "game/vehicles/ImpactLevel.h"
#include "platform/base/Event.h"
#include "platform/base/Vec2.h"
#include "platform/scene/Ptr.h"

namespace Platform::Ui {
class Element;
class Label;
class ScheduledItem;
} // namespace Platform::Ui

namespace Bentfold::Gameplay {
class GameSession;
}

namespace Bentfold::Scenarios {
class ScenarioMode;
}

namespace Bentfold::Scenarios::UI {

class ArrowShape;
class ResultPanel;

// The career's part of the driving HUD: during a stage a plate with the category medal, the stage
// title, the clock and the stage's progress, the big countdown, short pops for gates, lost combos
// and crash points, and an arrow with the distance to the next gate or the zone; at the end it
// opens the result panel. In any other session it adds nothing.
class ScenarioHud final : public Bentfold::UI::IHudExtension {
public:
    static constexpr std::int64_t RefreshMs = 33;
    static constexpr std::int64_t CountFadeMs = 700;
    static constexpr std::int64_t PopInMs = 16;
    static constexpr std::int64_t PopOutMs = 900;
    static constexpr std::int64_t PopRemoveMs = 1500;
    static constexpr float LowTime = 10.0f;
    // Stage types (by number) that show the progress bar: Drift, CrashTest, Stunt, Bulldozer.
    static constexpr unsigned BarTypes = 0x5C;

    ScenarioHud();
    ~ScenarioHud() override;

    void Attach(Bentfold::UI::HudScreen& _hud, Platform::Ui::Element& _root, Gameplay::GameSession& _session) override;
    void Detach() override;

    // Makes the element and every element below it ignore pointers.
    static void IgnoreAll(Platform::Ui::Element& _element);
    // The arrow's turn in degrees, clockwise, for a target _delta (x, z) from the car and a camera
    // looking along _forward (x, z): 0 straight ahead.
    static float ArrowAngle(Platform::Vec2 _delta, Platform::Vec2 _forward);
    // "950 M", "1.5 KM" ("М", "КМ" in Russian).
    static std::string DistanceText(float _metres);

    // For tests; none while detached.
    ScenarioMode* mode() const { return m_mode; }
    Platform::Ui::Element* layer() const { return m_layer.get(); }
    Platform::Ui::Element* plate() const { return m_plate.get(); }
    Platform::Ui::Element* arrowBox() const { return m_arrowBox.get(); }
    Platform::Ui::Element* bar() const { return m_bar.get(); }
    Platform::Ui::Element* barFill() const { return m_barFill.get(); }
    Platform::Ui::Element* popLayer() const { return m_popLayer.get(); }
    Platform::Ui::Label* stageTitle() const { return m_stageTitle.get(); }
    Platform::Ui::Label* timer() const { return m_timer.get(); }
    Platform::Ui::Label* progress() const { return m_progress.get(); }
    Platform::Ui::Label* progress2() const { return m_progress2.get(); }
    Platform::Ui::Label* distance() const { return m_distance.get(); }
    Platform::Ui::Label* count() const { return m_count.get(); }
    Platform::Ui::Label* target() const { return m_target.get(); }
    ArrowShape* arrow() const { return m_arrow.get(); }
    ResultPanel* result() const;
    // The refresh, run now (tests step it between the scheduler's runs).
    void Tick();

private:
    void Build();
    void OnPhase(ScenarioMode& _mode);
    void OnGate();
    void OnComboLost();
    void OnCrash(Vehicles::ImpactLevel _level, int _points);
    void Pop(Platform::Ui::Label* _reuse, const std::string& _text, const std::string& _class);
    void UpdateArrow();

    Bentfold::UI::HudScreen* m_hud = nullptr;
    ScenarioMode* m_mode = nullptr;
    // The mode's session: the mode lives as long as it does.
    Platform::Ptr<Gameplay::GameSession> m_session;
    std::shared_ptr<Platform::Ui::Element> m_layer, m_plate, m_arrowBox, m_bar, m_barFill, m_popLayer, m_countLayer;
    std::shared_ptr<Platform::Ui::Label> m_stageTitle, m_timer, m_progress, m_progress2, m_distance, m_count, m_target;
    std::shared_ptr<ArrowShape> m_arrow;
    std::shared_ptr<Platform::Ui::ScheduledItem> m_tick;
    int m_lastCount = -1;
    std::weak_ptr<ResultPanel> m_result;
    float m_lastCombo = 0.0f;
    Platform::Event<ScenarioMode&>::Token m_phaseToken = 0;
    Platform::Event<>::Token m_gateToken = 0, m_comboToken = 0;
    Platform::Event<Vehicles::ImpactLevel, int>::Token m_crashToken = 0;
};

} // namespace Bentfold::Scenarios::UI
