#pragma once

#include <memory>

#include "platform/ui/StyleSheet.h"

namespace Bentfold::Missions::UI {

class MissionsTab;

// The missions feature's place in the garage: its tile and the look of its screen.
class MissionsUi {
public:
    static constexpr const char* StyleResource = "MissionsStyle";

    // Once per app: the garage tile. Run by the missions' start-up hook.
    static void Register();
    // The registered tile; null before Register.
    static MissionsTab* tab();
    // The screen's style sheet, read from the built-in resource on first use; none when it is
    // missing, and the screen shows unstyled.
    static std::shared_ptr<const Platform::Ui::StyleSheet> style();

private:
    static bool s_registered;
};

} // namespace Bentfold::Missions::UI
