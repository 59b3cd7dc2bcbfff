/*
 * Backs the garage's missions tile with MissionService's claimable count, asked afresh on each
 * call so that badge and subtitle follow it, and hands opening over to MissionsScreen.
 */
#include "features/missions/ui/MissionsTab.h"

#include "features/missions/MissionService.h"
#include "features/missions/ui/MissionsScreen.h"
#include "game/core/localization/Loc.h"

namespace Bentfold::Missions::UI {

std::string MissionsTab::badge() {
    const int count = MissionService::claimable();
    return count > 0 ? std::to_string(count) : std::string();
}

void MissionsTab::Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) {
    // The returned pointer can be dropped because the screen's layer keeps it.
    MissionsScreen::Open(_screen, _root);
}

std::string MissionsTab::subtitle() {
    const int count = MissionService::claimable();
    return count > 0 ? Loc::Format("ms.sub.ready", count) : Loc::Get("ms.sub");
}

} // namespace Bentfold::Missions::UI
