#pragma once

#include <string>

#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IGarageSubtitle.h"

namespace Bentfold::Missions::UI {

// The garage tile of the missions: how many can be claimed, and the way into their screen.
class MissionsTab final : public Bentfold::UI::IGarageExtension, public Bentfold::UI::IGarageSubtitle {
public:
    std::string labelKey() override { return "ms.tab"; }
    // The "assignment" icon.
    std::string icon() override { return "\uE85D"; }
    int order() override { return 20; }
    bool visible() override { return true; }
    // The claimable count; empty (no badge) when nothing can be claimed.
    std::string badge() override;
    void Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) override;
    std::string subtitle() override;
};

} // namespace Bentfold::Missions::UI
