/*
 * Maps a held pointer to a two-axis value and moves the knob to match. Press and drag both go to
 * Move, so the stick responds from the first touch, and the end of the hold goes to Rest. Each of
 * the two writes the value and the knob's offset together.
 */
#include "game/ui/hud/VirtualStick.h"

#include <algorithm>

#include "game/ui/kit/UiKit.h"

namespace Bentfold::UI {

using Platform::Vec2;
using Platform::Ui::Length;
using Platform::Ui::PointerEvent;

VirtualStick::VirtualStick()
    : m_hold(
          *this, [this](PointerEvent& _event) { Move(_event.localPosition); },
          [this](PointerEvent& _event) { Move(_event.localPosition); }, [this] { Rest(); }) {
    AddClass("stick");
    UiKit::Into(UiKit::Box({"stick__ring"}), *this)->pickingMode = Platform::Ui::PickingMode::Ignore;
    m_knob = UiKit::Into(UiKit::Box({"stick__knob"}), *this);
    m_knob->pickingMode = Platform::Ui::PickingMode::Ignore;
}

void VirtualStick::Move(Vec2 _local) {
    const Platform::Ui::Rect content = contentRect();
    // At least 1, so a stick without a layout yet does not divide by zero below.
    const float r = std::max(1.0f, content.width / 2.0f - RingMargin);
    Vec2 o = _local - content.center();
    const float length = Platform::Length(o);
    // Beyond the ring the offset is shortened but keeps its direction. At width 200 r is 70, so a
    // finger 140 to the right gives (1, 0). The y sign flips because local y points down.
    if (length > r) o = o * (r / length);
    m_value = {o.x / r, -o.y / r};
    m_knob->style().translate = Platform::Ui::Translate{Length::Px(o.x), Length::Px(o.y)};
}

void VirtualStick::Rest() {
    m_value = {0.0f, 0.0f};
    m_knob->style().translate = Platform::Ui::Translate{};
}

} // namespace Bentfold::UI
