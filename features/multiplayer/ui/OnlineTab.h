#pragma once

#include <optional>
#include <string>

#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IGarageSubtitle.h"

#ifndef BENTFOLD_ONLINE_TAB
#define BENTFOLD_ONLINE_TAB 0
#endif

namespace Bentfold::Net::UI {

// The garage's way into online play, hidden by its build switch.
class OnlineTab final : public Bentfold::UI::IGarageExtension, public Bentfold::UI::IGarageSubtitle {
public:
    // Online play is not offered in the shipped build; the CMake option BENTFOLD_ONLINE_TAB
    // (on in the test build) shows the tile.
    static constexpr bool Enabled = BENTFOLD_ONLINE_TAB != 0;

    std::string labelKey() override { return "net.tab"; }
    // The "group" icon.
    std::string icon() override { return "\uE7FB"; }
    // First of the feature tiles.
    int order() override { return 5; }
    bool visible() override { return visible(enabled()); }
    std::string badge() override { return {}; }
    // A new online screen over the garage.
    void Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) override;
    std::string subtitle() override;

    // What visible answers under the build switch _enabled.
    static bool visible(bool _enabled) { return _enabled; }
    // Enabled, unless a test plays the other build.
    static bool enabled() { return s_enabledForTests.value_or(Enabled); }
    static void SetEnabledForTests(std::optional<bool> _enabled) { s_enabledForTests = _enabled; }

private:
    static inline std::optional<bool> s_enabledForTests;
};

} // namespace Bentfold::Net::UI
