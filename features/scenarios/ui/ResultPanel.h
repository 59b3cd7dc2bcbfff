#pragma once

#include <cstdint>
#include <memory>

#include "features/scenarios/mode/ScenarioResult.h"
#include "platform/scene/Ptr.h"

namespace Platform::Ui {
class Element;
class Label;
class ScheduledItem;
} // namespace Platform::Ui

namespace Bentfold::Gameplay {
class GameSession;
class ISessionMode;
} // namespace Bentfold::Gameplay

namespace Bentfold::Scenarios {
class ScenarioMode;
struct ScenarioCategory;
struct ScenarioStage;
} // namespace Bentfold::Scenarios

namespace Bentfold::Scenarios::UI {

// The window that ends a career stage, over the driving HUD: the outcome the mode already
// recorded and paid, its stars revealed one by one, the value, a new record, the coins counting
// up, the rewarded ad that multiplies them, the reward car, and Garage, Retry and Next. Its root
// element owns it; it lives until the scene goes.
class ResultPanel {
public:
    static constexpr std::int64_t OpenDelayMs = 16;
    static constexpr std::int64_t TitleInMs = 180;
    static constexpr std::int64_t StarFirstMs = 500;
    static constexpr std::int64_t StarStepMs = 380;
    static constexpr std::int64_t SparkleInMs = 580;
    static constexpr std::int64_t SparkleOutMs = 1200;
    static constexpr std::int64_t CountStartMs = 900;
    static constexpr std::int64_t CountStepMs = 22;
    static constexpr int CountSteps = 45;
    static constexpr std::int64_t BurstStepMs = 16;
    static constexpr float BurstStepDegrees = 0.6f;
    static constexpr std::int64_t ShineFirstMs = 1600;
    static constexpr std::int64_t ShineEveryMs = 2400;
    static constexpr std::int64_t RevealInMs = 1900;
    static constexpr const char* AdPlacement = "multiply_stage";
    static constexpr const char* AdEvent = "ad_x_scenario";

    // Builds and opens the panel on _parent for the mode's finished run.
    static std::shared_ptr<ResultPanel> Open(Platform::Ui::Element& _parent, ScenarioMode& _mode);

    ResultPanel(const ResultPanel&) = delete;
    ResultPanel& operator=(const ResultPanel&) = delete;
    ~ResultPanel();

    // Leaves the stage: into _next when given, else back to the garage.
    void Exit(std::unique_ptr<Gameplay::ISessionMode> _next);
    // The coin count-up's next value from _current towards _target.
    static int CountStep(int _current, int _target);

    // For tests.
    Platform::Ui::Element& root() const { return *m_root; }
    Platform::Ui::Element& window() const { return *m_window; }
    const ScenarioResult& outcome() const { return m_result; }
    Platform::Ui::Label* coinsLabel() const { return m_coinsLabel; }
    int countCurrent() const { return m_count ? m_count->current : 0; }
    int countTarget() const { return m_count ? m_count->target : 0; }
    int times() const { return m_times; }
    float burstAngle() const { return m_angle; }

private:
    struct CountUp {
        int current = 0;
        int target = 0;
    };

    ResultPanel(Platform::Ui::Element& _parent, ScenarioMode& _mode);
    void Build();
    void BuildStars(Platform::Ui::Element& _window);
    void BuildStat(Platform::Ui::Element& _window);
    void BuildCoins(Platform::Ui::Element& _window);
    void BuildAd(Platform::Ui::Element& _window);
    void BuildButtons(Platform::Ui::Element& _window);
    void Reveal(Platform::Ui::Element& _window, const Vehicles::VehicleDefinition& _car);
    void OnAdWatched();
    void ShowCoins(int _amount);

    Platform::Ui::Element* m_root = nullptr;
    Platform::Ui::Element* m_window = nullptr;
    Platform::Ui::Element* m_burst = nullptr;
    float m_angle = 0.0f;
    // What the panel shows and where its buttons lead; the catalog keeps the category and stages.
    const ScenarioCategory& m_category;
    const ScenarioStage& m_stage;
    Platform::Ptr<Gameplay::GameSession> m_session;
    ScenarioMode* m_mode;
    ScenarioResult m_result;
    float m_elapsed = 0.0f;
    float m_score = 0.0f;
    std::unique_ptr<CountUp> m_count;
    Platform::Ui::Label* m_coinsLabel = nullptr;
    Platform::Ui::Element* m_coinsBlock = nullptr;
    std::shared_ptr<Platform::Ui::ScheduledItem> m_countItem;
    int m_times = 1;
};

} // namespace Bentfold::Scenarios::UI
