#pragma once

#include <memory>

#include "game/ui/hud/PointerHold.h"
#include "platform/base/Vec2.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// A touch joystick ("stick" with its ring and knob) that flies the free camera: the knob follows
// the finger within the ring, and the value is its offset from the centre, x to the right and y
// upward, of length at most 1. Lifting the finger returns it to (0, 0) at once.
class VirtualStick : public Platform::Ui::Element {
public:
    // The knob's travel is half the stick's width less this margin.
    static constexpr float RingMargin = 30.0f;

    VirtualStick();

    Platform::Vec2 value() const { return m_value; }
    int pointer() const { return m_hold.pointer(); }
    Platform::Ui::Element& knob() const { return *m_knob; }

private:
    void Move(Platform::Vec2 _local);
    void Rest();

    std::shared_ptr<Platform::Ui::Element> m_knob;
    Platform::Vec2 m_value{0.0f, 0.0f};
    PointerHold m_hold;
};

} // namespace Bentfold::UI
