#pragma once

#include "platform/base/Vec2.h"

namespace Platform::Ui {

class Element;

// A pointer event (down, move, up, cancel, enter, leave, capture lost, click, wheel). It bubbles
// from its target up the element tree until a listener stops it; enter, leave and capture lost go
// to their element only.
struct PointerEvent {
    static constexpr int MousePointerId = 0; // touches count up from 1

    int pointerId = MousePointerId;
    Vec2 position{0.0f, 0.0f};        // panel units
    Vec2 localPosition{0.0f, 0.0f};   // relative to the current target's border box, panel units
    Vec2 deltaPosition{0.0f, 0.0f};   // movement since this pointer's previous event
    Vec2 wheelDelta{0.0f, 0.0f};      // wheel turns (wheel events only); positive y scrolls down
    Element* target = nullptr;        // the element the event is about
    Element* currentTarget = nullptr; // the element whose listeners run now

    void StopPropagation() { m_propagationStopped = true; }
    bool isPropagationStopped() const { return m_propagationStopped; }

private:
    bool m_propagationStopped = false;
};

} // namespace Platform::Ui
