#include "features/multiplayer/ui/OnlineTab.h"

#include "game/core/localization/Loc.h"

namespace Bentfold::Net::UI {

void OnlineTab::Open(Bentfold::UI::GarageScreen&, Platform::Ui::Element&) {}

std::string OnlineTab::subtitle() { return Loc::Get("net.tab.sub"); }

} // namespace Bentfold::Net::UI
