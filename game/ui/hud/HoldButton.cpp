/*
 * Turns pointer press and release into a single held state and passes each change on to the style
 * class, the painted frame and the listeners.
 */
#include "game/ui/hud/HoldButton.h"

#include <algorithm>
#include <utility>

namespace Bentfold::UI {

namespace {

bool Lists(const Classes& _classes, std::string_view _name) {
    return std::find(_classes.begin(), _classes.end(), _name) != _classes.end();
}

} // namespace

HoldButton::HoldButton(std::string _icon, const Classes& _classes)
    : m_hold(
          *this, [this](Platform::Ui::PointerEvent&) { Set(true); }, {}, [this] { Set(false); }) {
    AddClass("hold");
    for (std::string_view name : _classes) AddClass(name);
    m_frame = UiKit::Into(
        std::make_shared<HudFrame>(Cut, Lists(_classes, "hold--hand") || Lists(_classes, "hold--small")), *this);
    if (!_icon.empty()) UiKit::Into(UiKit::Icon(std::move(_icon), {"hold__icon"}), *this);
}

void HoldButton::Set(bool _held) {
    if (_held == m_held) return;
    m_held = _held;
    SetClass(PressedClass, _held);
    m_frame->setPressed(_held);
    // Raised last, so listeners already see the new held state; repeated calls with the same value
    // never get this far.
    changed.Raise(_held);
}

} // namespace Bentfold::UI
