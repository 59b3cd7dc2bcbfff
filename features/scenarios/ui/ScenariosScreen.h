#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Ptr.h"

namespace Platform::Ui {
class Element;
class Label;
class ScheduledItem;
} // namespace Platform::Ui

namespace Bentfold {
class Wallet;
}
namespace Bentfold::UI {
class GarageScreen;
}

namespace Bentfold::Scenarios {
class ScenarioCatalog;
struct ScenarioCategory;
struct ScenarioStage;
} // namespace Bentfold::Scenarios

namespace Bentfold::Scenarios::UI {

// The career screen over the garage: the category cards, or one category's stage cards with the
// selected stage's details and its start button, over a backdrop that cross-fades map pictures.
// The screen's layer owns it: the screen goes when its layer leaves the tree and is dropped.
class ScenariosScreen {
public:
    static constexpr std::int64_t OpenDelayMs = 16;
    static constexpr std::int64_t CloseDelayMs = 260;
    static constexpr std::int64_t BackgroundEveryMs = 6000;
    static constexpr std::int64_t CategoryCardFirstMs = 40;
    static constexpr std::int64_t CategoryCardStepMs = 70;
    static constexpr std::int64_t StageCardFirstMs = 30;
    static constexpr std::int64_t StageCardStepMs = 60;
    static constexpr std::int64_t ShineEveryMs = 2600;
    static constexpr std::int64_t RefillMs = 16;
    static constexpr float SafeMargin = 36.0f;

    // Builds the screen on _root and opens it at the category of that id (the category list for an
    // empty or unknown id).
    static ScenariosScreen& Open(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root,
                                 const std::string& _categoryId);
    // The screen whose layer this is, or none.
    static ScenariosScreen* Of(const Platform::Ui::Element& _layer);
    // The screen open on the root (its last one), or none.
    static ScenariosScreen* On(const Platform::Ui::Element& _root);

    ~ScenariosScreen();
    ScenariosScreen(const ScenariosScreen&) = delete;
    ScenariosScreen& operator=(const ScenariosScreen&) = delete;

    void Back();
    void Close();
    void ShowCategories();
    void ShowCategory(const ScenarioCategory& _category);
    void Select(const ScenarioStage& _stage);

    // The category's first stage without a star, the last when all have one, none without stages.
    static const ScenarioStage* NextStage(const ScenarioCategory& _category);
    // The preview of the stage's map; empty when either is missing.
    static std::string Picture(const ScenarioStage* _stage);
    // The coins a run of the stage pays as its base now: the reward before the first star, the
    // replay share after.
    static int BaseReward(const ScenarioStage& _stage);

    // For tests.
    Platform::Ui::Element& layer() const { return *m_layer; }
    Platform::Ui::Element& content() const { return *m_content; }
    Platform::Ui::Label& title() const { return *m_title; }
    Platform::Ui::Label& stars() const { return *m_stars; }
    Platform::Ui::Label& coins() const { return *m_coins; }
    Platform::Ui::Element& titleTag() const { return *m_titleTag; }
    Platform::Ui::Element* details() const { return m_details; }
    const ScenarioCategory* category() const { return m_category; }
    const ScenarioStage* selected() const { return m_selected; }
    const std::vector<Platform::Ui::Element*>& stageCards() const { return m_stageCards; }
    const std::string& shownPicture() const { return m_bgShown; }
    int frontLayer() const { return m_bgFront; }
    Platform::Ui::Element& backgroundLayer(int _index) const { return *m_bg[static_cast<std::size_t>(_index)]; }
    bool cycling() const;

private:
    ScenariosScreen(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root);
    void Build(Platform::Ui::Element& _root);
    void OnCoins(std::int64_t _balance);
    void RefreshStars();
    std::shared_ptr<Platform::Ui::Element> CategoryCard(const ScenarioCategory& _category, int _index);
    std::shared_ptr<Platform::Ui::Element> StageCard(const ScenarioCategory& _category, const ScenarioStage& _stage,
                                                     int _index, bool _unlocked);
    void CycleBackgrounds(bool _on);
    void SetBackground(const std::string& _picture);
    void BuildDetails();
    void StopListening();

    Platform::Ptr<Bentfold::UI::GarageScreen> m_garage;
    Wallet* m_wallet = nullptr;
    // Keeps the categories and stages the screen points at alive.
    std::shared_ptr<const ScenarioCatalog> m_catalog;
    Platform::Ui::Element* m_layer = nullptr;
    Platform::Ui::Element* m_content = nullptr;
    Platform::Ui::Label* m_title = nullptr;
    Platform::Ui::Label* m_coins = nullptr;
    Platform::Ui::Label* m_stars = nullptr;
    Platform::Ui::Element* m_titleTag = nullptr;
    const ScenarioCategory* m_category = nullptr;
    const ScenarioStage* m_selected = nullptr;
    std::vector<Platform::Ui::Element*> m_stageCards;
    Platform::Ui::Element* m_details = nullptr;
    std::array<Platform::Ui::Element*, 2> m_bg{};
    int m_bgFront = -1;
    std::string m_bgShown;
    std::shared_ptr<Platform::Ui::ScheduledItem> m_bgCycle;
    Platform::Event<std::int64_t>::Token m_coinsToken = 0;
};

} // namespace Bentfold::Scenarios::UI
