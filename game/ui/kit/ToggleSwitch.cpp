/*
 * Flips on pointer-up, storing the new value and its class before changed is raised, so that
 * listeners already read the new value().
 */
#include "game/ui/kit/ToggleSwitch.h"

#include "game/ui/kit/UiKit.h"

namespace Bentfold::UI {

ToggleSwitch::ToggleSwitch(bool _value) {
    AddClass("toggle");
    Add(UiKit::Box({"toggle__knob"}));
    setValue(_value);
    pointerUp.Add([this](Platform::Ui::PointerEvent&) {
        setValue(!m_value);
        changed.Raise(m_value);
    });
}

void ToggleSwitch::setValue(bool _value) {
    m_value = _value;
    SetClass("toggle--on", _value);
}

} // namespace Bentfold::UI
