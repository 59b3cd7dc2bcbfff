#pragma once

#include "platform/ui/Element.h"

namespace Bentfold::UI {

// Pads an element by the parts of the screen outside its safe area (notches, rounded corners,
// system bars), plus a margin, so its content stays where it can be seen and touched.
class SafeArea {
public:
    // Runs Update now and on every geometry change of the element.
    static void Apply(Platform::Ui::Element& _element, float _extra);
    // Sets the four paddings unless each is within half a unit already; nothing off a panel.
    static void Update(Platform::Ui::Element& _e, float _extra);
};

} // namespace Bentfold::UI
