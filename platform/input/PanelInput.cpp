/*
 * Translates the frame's polled mouse and touch state into pointer calls on one UI panel.
 * Positions are flipped to the panel's top-left origin on the way, and the state itself is only
 * read, so the result depends on Input having finished its frame.
 */
#include "platform/input/PanelInput.h"

#include "platform/input/Input.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEvent.h"

namespace Platform {

void PanelInput::Feed(Ui::Panel& _panel) {
    // Input counts screen pixels from the bottom left, the panel from the top left.
    const float height = _panel.screenSize().y;
    // On a panel 1080 pixels high, y = 1000 from the bottom becomes 80 from the top.
    auto flip = [height](Vec2 _position) { return Vec2{_position.x, height - _position.y}; };

    // Null means there is no mouse to read; touches are still fed below.
    if (const Mouse* mouse = Input::mouse()) {
        constexpr int pointer = Ui::PointerEvent::MousePointerId;
        const Vec2 at = flip(mouse->position());
        if (mouse->delta() != Vec2{0.0f, 0.0f}) _panel.PointerMove(pointer, at);
        if (mouse->WasPressedThisFrame(MouseButton::Left)) _panel.PointerDown(pointer, at);
        if (mouse->WasReleasedThisFrame(MouseButton::Left)) _panel.PointerUp(pointer, at);
        // The panel's wheel scrolls down for positive y.
        if (mouse->scroll() != Vec2{0.0f, 0.0f}) _panel.Wheel(at, {mouse->scroll().x, -mouse->scroll().y});
    }

    for (const Touch& touch : Input::touches()) {
        switch (touch.phase) {
        case TouchPhase::Began:
            _panel.PointerDown(touch.pointerId, flip(touch.position));
            break;
        case TouchPhase::Moved:
            _panel.PointerMove(touch.pointerId, flip(touch.position));
            break;
        case TouchPhase::Ended:
            _panel.PointerUp(touch.pointerId, flip(touch.position));
            break;
        case TouchPhase::Canceled:
            _panel.PointerCancel(touch.pointerId);
            break;
        // A resting finger has nothing new to tell, so the panel gets no call.
        case TouchPhase::Stationary:
            break;
        }
    }
}

} // namespace Platform
