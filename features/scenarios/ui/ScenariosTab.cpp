/*
 * Backs the career's garage tile with live data. Visibility follows ScenarioService, and the
 * subtitle sums stars over the current catalog each time it is asked for, so no count is cached
 * here that could go stale.
 */
#include "features/scenarios/ui/ScenariosTab.h"

#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/ui/ScenariosScreen.h"
#include "game/ui/kit/Icons.h"

namespace Bentfold::Scenarios::UI {

std::string ScenariosTab::icon() { return Bentfold::UI::Icons::Flag; }

bool ScenariosTab::visible() { return ScenarioService::enabled(); }

void ScenariosTab::Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) {
    ScenariosScreen::Open(_screen, _root, "");
}

std::string ScenariosTab::subtitle() {
    // The escaped bytes are the UTF-8 form of U+2605, a black star. With 7 stars won over 10
    // stages the text ends in "7/30".
    return "\xE2\x98\x85 " + std::to_string(StarsWon()) + "/" + std::to_string(StarsPossible());
}

int ScenariosTab::StarsWon() {
    const ScenarioCatalog* catalog = ScenarioService::catalog();
    // Without a catalog both sums are 0 and the subtitle shows "0/0".
    if (!catalog) return 0;
    int stars = 0;
    for (const ScenarioCategory& category : catalog->categories) stars += ScenarioProgress::instance().TotalStars(category);
    return stars;
}

int ScenariosTab::StarsPossible() {
    const ScenarioCatalog* catalog = ScenarioService::catalog();
    if (!catalog) return 0;
    int stages = 0;
    for (const ScenarioCategory& category : catalog->categories) stages += static_cast<int>(category.stages.size());
    return ScenarioProgress::MaxStars * stages;
}

} // namespace Bentfold::Scenarios::UI
