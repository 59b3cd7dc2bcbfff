#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Vec2.h"
#include "platform/ui/Key.h"
#include "platform/ui/PointerEvent.h"
#include "platform/base/Event.h"

namespace Platform::Ui {

class Element;
class Panel;

// Turns a panel's pointer and keyboard input into element events: picking, pointer capture,
// bubbling, clicks, wheel, hover and active states with enter and leave notices, and the focus
// that typed text goes to. Positions are in panel units.
class EventDispatcher {
public:
    explicit EventDispatcher(Panel& _panel);

    void PointerDown(int _pointerId, Vec2 _position);
    void PointerMove(int _pointerId, Vec2 _position);
    void PointerUp(int _pointerId, Vec2 _position);
    void PointerCancel(int _pointerId);
    void Wheel(Vec2 _position, Vec2 _delta);
    void TextInput(std::string_view _text);
    void KeyDown(Key _key);

    // Capturing while another element holds the pointer takes it away; that element gets
    // pointerCaptureOut, as does an element that releases its capture.
    void Capture(int _pointerId, Element& _element);
    void Release(int _pointerId, Element& _element);
    Element* capturing(int _pointerId) const;

    Element* focused() const { return m_focused.lock().get(); }
    void Focus(Element* _element);

    // A subtree leaves the panel: its captures are released (with notices), and it loses focus,
    // hover and active marks.
    void Forget(Element& _subtree);

private:
    struct PointerState {
        Vec2 position{0.0f, 0.0f};
        bool down = false;
        std::weak_ptr<Element> pressed; // the target of the pointer-down
    };

    PointerState& State(int _pointerId, Vec2 _position, Vec2& _delta);
    Element* TargetOf(int _pointerId, Vec2 _position);
    void Bubble(Element& _target, Platform::Event<PointerEvent&> Element::*_signal, PointerEvent& _event);
    void SendTo(Element& _element, Platform::Event<PointerEvent&> Element::*_signal, PointerEvent& _event);
    void RefreshStates();
    void SetStates(std::vector<std::weak_ptr<Element>>& _current, const std::vector<Element*>& _next, unsigned _bit,
                   bool _notify);

    Panel& m_panel;
    std::map<int, PointerState> m_pointers;
    std::map<int, std::weak_ptr<Element>> m_captures;
    std::vector<std::weak_ptr<Element>> m_hovered;
    std::vector<std::weak_ptr<Element>> m_active;
    std::weak_ptr<Element> m_focused;
};

} // namespace Platform::Ui
