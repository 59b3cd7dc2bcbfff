#pragma once

#include <string>

#include "game/ui/extensions/IGarageExtension.h"
#include "game/ui/extensions/IGarageSubtitle.h"

namespace Bentfold::Scenarios::UI {

// The career's garage tile: shown while the career is on, subtitled with the stars won of all there are.
class ScenariosTab final : public Bentfold::UI::IGarageExtension, public Bentfold::UI::IGarageSubtitle {
public:
    static constexpr int Order = 10;

    std::string labelKey() override { return "sc.tab"; }
    std::string icon() override;
    int order() override { return Order; }
    bool visible() override;
    std::string badge() override { return {}; }
    void Open(Bentfold::UI::GarageScreen& _screen, Platform::Ui::Element& _root) override;
    std::string subtitle() override;

    // Stars won over every category, and three for each of their stages.
    static int StarsWon();
    static int StarsPossible();
};

} // namespace Bentfold::Scenarios::UI
