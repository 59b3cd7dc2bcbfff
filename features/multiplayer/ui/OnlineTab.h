#pragma once

#include <string>

#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IGarageSubtitle.h"

namespace Bentfold::Net::UI {

// The garage's way into online play, hidden by its build switch.
class OnlineTab final : public Bentfold::UI::IGarageExtension, public Bentfold::UI::IGarageSubtitle {
public:
    // Online play is not offered in this build.
    static constexpr bool Enabled = false;

    std::string labelKey() override { return "net.tab"; }
    // The "group" icon.
    std::string icon() override { return "\uE7FB"; }
    // First of the feature tiles.
    int order() override { return 5; }
    bool visible() override { return visible(Enabled); }
    std::string badge() override { return {}; }
    // The online screen comes with the online mode; until then the tile opens nothing.
    void Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) override;
    std::string subtitle() override;

    // What visible answers under the build switch _enabled.
    static bool visible(bool _enabled) { return _enabled; }
};

} // namespace Bentfold::Net::UI
