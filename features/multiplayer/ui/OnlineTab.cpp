/*
 * Lets the garage open the online screen and gets the tab's subtitle in the current language on
 * each call.
 */
#include "features/multiplayer/ui/OnlineTab.h"

#include "features/multiplayer/ui/OnlineScreen.h"
#include "game/core/localization/Loc.h"

namespace Bentfold::Net::UI {

void OnlineTab::Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) {
    OnlineScreen::Open(_screen, _root);
}

std::string OnlineTab::subtitle() { return Loc::Get("net.tab.sub"); }

} // namespace Bentfold::Net::UI
