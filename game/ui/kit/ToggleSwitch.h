#pragma once

#include "platform/base/Event.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// An on/off switch ("toggle" with its knob; "toggle--on" while on). A pointer-up on it flips it.
class ToggleSwitch : public Platform::Ui::Element {
public:
    explicit ToggleSwitch(bool _value = false);

    bool value() const { return m_value; }
    // Raises nothing.
    void setValue(bool _value);

    Platform::Event<bool> changed;

private:
    bool m_value = false;
};

} // namespace Bentfold::UI
