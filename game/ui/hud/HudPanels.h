#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/gameplay/session/RunResult.h"
#include "game/ui/kit/Modal.h"
#include "platform/scene/Ptr.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Bentfold::Gameplay {
class GameSession;
}

namespace Platform::Ui {
class ScheduledItem;
}

namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::UI {

class HudScreen;

// The driving HUD's four modal windows on its document root: the pause menu, the run results
// (the coin count-up and the rewarded multiplier), the props to place and the cars on the map and
// in the garage. Built once with the HUD, in that order.
class HudPanels {
public:
    static constexpr std::int64_t CountStepMs = 25;
    static constexpr int CountSteps = 40;
    static constexpr std::int64_t PauseInfoMs = 500;
    static constexpr int MaxCarsShown = 6;
    static constexpr const char* AdPlacement = "multiply_run";
    static constexpr const char* AdEvent = "ad_x_run";

    HudPanels(HudScreen& _hud, Platform::Ui::Element& _root, Gameplay::GameSession& _session);
    ~HudPanels();

    void ShowResults(const Gameplay::RunResult& _result);
    void OpenCars();
    void RefreshCars();
    // The car's picture: its icon, else its first configuration's preview, else none.
    static std::string Preview(const Vehicles::VehicleDefinition* _car);

    Modal& pause() const { return *m_pause; }
    Modal& results() const { return *m_results; }
    Modal& props() const { return *m_props; }
    Modal& cars() const { return *m_cars; }
    Platform::Ui::Element& resultRows() const { return *m_resultRows; }
    Platform::Ui::Element& resultAd() const { return *m_resultAd; }
    Platform::Ui::Label& resultTotal() const { return *m_resultTotal; }
    Platform::Ui::Element& carsOnMap() const { return *m_carsOnMap; }
    Platform::Ui::Element& carsOwned() const { return *m_carsOwned; }
    Platform::Ui::Label& carsCount() const { return *m_carsCount; }
    Platform::Ui::Element& propsGrid() const { return *m_propsGrid; }

private:
    void BuildPause();
    void BuildResults();
    void BuildProps();
    void BuildCars();
    void Row(const std::string& _key, const std::string& _value, std::int32_t _coins);
    Platform::Ui::Element& Slot(const Vehicles::VehicleDefinition* _car, bool _current);
    void OwnedCard(const Vehicles::VehicleDefinition& _car, std::size_t _parked);

    HudScreen& m_hud;
    Platform::Ui::Element& m_root;
    Platform::Ptr<Gameplay::GameSession> m_session;
    std::unique_ptr<Modal> m_pause, m_results, m_props, m_cars;
    std::shared_ptr<Platform::Ui::Element> m_resultRows, m_resultAd, m_propsGrid;
    std::shared_ptr<Platform::Ui::Label> m_resultTotal;
    std::shared_ptr<Platform::Ui::Element> m_carsOnMap, m_carsOwned;
    std::shared_ptr<Platform::Ui::Label> m_carsCount;
    // The count-up of the opening shown now; a new opening stops the old one.
    std::weak_ptr<Platform::Ui::ScheduledItem> m_countUp;
    std::uint64_t m_carsToken = 0;
};

} // namespace Bentfold::UI
