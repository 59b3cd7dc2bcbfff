/*
 * Routes a panel's input to elements in three steps: find the target (the capturing element, else
 * whatever the panel picks), raise the event along the target's ancestors, and rebuild the hover
 * and active marks from the state of all known pointers. Pointer state outlives single calls,
 * since clicks, move deltas and the marks depend on earlier input. Elements are stored weakly and
 * locked when used, because any listener may remove or destroy them. Forget has to run when a
 * subtree leaves, so that captures, focus and marks do not outlast its place on the panel.
 */
#include "platform/ui/EventDispatcher.h"

#include <algorithm>

#include "platform/ui/Element.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PseudoState.h"

namespace Platform::Ui {

namespace {

// A null element, such as an expired weak pointer gives, counts as outside; the subtree's root
// counts as inside.
bool InSubtree(const Element& _subtree, const Element* _element) {
    return _element && (_element == &_subtree || _subtree.IsAncestorOf(*_element));
}

} // namespace

EventDispatcher::EventDispatcher(Panel& _panel) : m_panel(_panel) {}

EventDispatcher::PointerState& EventDispatcher::State(int _pointerId, Vec2 _position, Vec2& _delta) {
    auto [it, added] = m_pointers.try_emplace(_pointerId);
    PointerState& state = it->second;
    // A pointer seen for the first time has no earlier position, so its delta is zero. Otherwise
    // (10, 20) followed by (14, 18) gives (4, -2). The old position must be read before the next
    // line overwrites it.
    _delta = added ? Vec2{0.0f, 0.0f} : Vec2{_position.x - state.position.x, _position.y - state.position.y};
    state.position = _position;
    return state;
}

Element* EventDispatcher::TargetOf(int _pointerId, Vec2 _position) {
    if (Element* captured = capturing(_pointerId)) return captured;
    return m_panel.Pick(_position);
}

void EventDispatcher::PointerDown(int _pointerId, Vec2 _position) {
    Vec2 delta;
    PointerState& state = State(_pointerId, _position, delta);
    state.down = true;
    Element* target = TargetOf(_pointerId, _position);
    // Remembered even when a capture chose the target; PointerUp compares against it to decide on
    // a click.
    state.pressed = target ? target->weak_from_this() : std::weak_ptr<Element>();
    // Pressing anything that cannot take focus, or empty space, clears the focus.
    Focus(target && target->focusable() && target->enabledInHierarchy() ? target : nullptr);
    // Runs before the event, so pointerDown listeners already see the hover and active marks. It
    // also runs without a target, because the pointer may have left other elements.
    RefreshStates();
    if (!target) return;
    PointerEvent event;
    event.pointerId = _pointerId;
    event.position = _position;
    Bubble(*target, &Element::pointerDown, event);
}

void EventDispatcher::PointerMove(int _pointerId, Vec2 _position) {
    Vec2 delta;
    State(_pointerId, _position, delta);
    if (Element* target = TargetOf(_pointerId, _position)) {
        PointerEvent event;
        event.pointerId = _pointerId;
        event.position = _position;
        event.deltaPosition = delta;
        Bubble(*target, &Element::pointerMove, event);
    }
    // Enter and leave notices follow the move event, and take in any change its listeners made to
    // the tree.
    RefreshStates();
}

void EventDispatcher::PointerUp(int _pointerId, Vec2 _position) {
    Vec2 delta;
    PointerState& state = State(_pointerId, _position, delta);
    // Locked before any listener runs, so the pressed element stays alive for the click comparison
    // below.
    std::shared_ptr<Element> pressed = state.pressed.lock();
    std::shared_ptr<Element> target;
    if (Element* found = TargetOf(_pointerId, _position)) target = found->shared_from_this();
    if (target) {
        PointerEvent event;
        event.pointerId = _pointerId;
        event.position = _position;
        event.deltaPosition = delta;
        Bubble(*target, &Element::pointerUp, event);
        // A click needs the down and the up on one target: a pointer taken away by a scroll
        // drag, or lifted over another element, clicks nothing.
        if (pressed == target && target->panel() == &m_panel) {
            PointerEvent clickEvent;
            clickEvent.pointerId = _pointerId;
            clickEvent.position = _position;
            Bubble(*target, &Element::click, clickEvent);
        }
    }
    // The capture ends only after up and click, so the capturing element receives both before its
    // pointerCaptureOut.
    if (Element* captured = capturing(_pointerId)) Release(_pointerId, *captured);
    // The mouse goes on hovering after its button is up, so its entry and position stay. Another
    // pointer ceases to exist when lifted; erasing it lets RefreshStates drop its hover. The entry
    // is looked up afresh because a listener may have erased it.
    if (_pointerId == PointerEvent::MousePointerId) {
        auto it = m_pointers.find(_pointerId);
        if (it != m_pointers.end()) {
            it->second.down = false;
            it->second.pressed.reset();
        }
    } else {
        m_pointers.erase(_pointerId);
    }
    RefreshStates();
}

void EventDispatcher::PointerCancel(int _pointerId) {
    auto it = m_pointers.find(_pointerId);
    if (it == m_pointers.end()) return;
    const Vec2 position = it->second.position;
    std::shared_ptr<Element> target = it->second.pressed.lock();
    // The capturing element takes precedence over the pressed one, as it was the one receiving the
    // pointer's events.
    if (Element* captured = capturing(_pointerId)) target = captured->shared_from_this();
    if (target && target->panel() == &m_panel) {
        PointerEvent event;
        event.pointerId = _pointerId;
        event.position = position;
        Bubble(*target, &Element::pointerCancel, event);
    }
    if (Element* captured = capturing(_pointerId)) Release(_pointerId, *captured);
    m_pointers.erase(_pointerId);
    RefreshStates();
}

void EventDispatcher::Wheel(Vec2 _position, Vec2 _delta) {
    Vec2 delta;
    // A wheel turn also updates the mouse position, so hover follows it; the movement delta is not
    // used.
    State(PointerEvent::MousePointerId, _position, delta);
    if (Element* target = TargetOf(PointerEvent::MousePointerId, _position)) {
        PointerEvent event;
        event.pointerId = PointerEvent::MousePointerId;
        event.position = _position;
        event.wheelDelta = _delta;
        Bubble(*target, &Element::wheel, event);
    }
    RefreshStates();
}

void EventDispatcher::TextInput(std::string_view _text) {
    std::shared_ptr<Element> focused = m_focused.lock();
    // Focus is checked again on delivery, since the element may have been disabled or moved off
    // the panel after gaining it.
    if (focused && focused->panel() == &m_panel && focused->enabledInHierarchy()) focused->OnTextInput(_text);
}

void EventDispatcher::KeyDown(Key _key) {
    std::shared_ptr<Element> focused = m_focused.lock();
    if (focused && focused->panel() == &m_panel && focused->enabledInHierarchy()) focused->OnKey(_key);
}

void EventDispatcher::Focus(Element* _element) {
    m_focused = _element && _element->panel() == &m_panel ? _element->weak_from_this() : std::weak_ptr<Element>();
}

void EventDispatcher::Capture(int _pointerId, Element& _element) {
    if (_element.panel() != &m_panel) return;
    std::shared_ptr<Element> previous = m_captures[_pointerId].lock();
    // Stored before the notice goes out, so a pointerCaptureOut listener that asks who is
    // capturing sees the new holder.
    m_captures[_pointerId] = _element.weak_from_this();
    if (previous && previous.get() != &_element) {
        PointerEvent event;
        event.pointerId = _pointerId;
        SendTo(*previous, &Element::pointerCaptureOut, event);
    }
}

void EventDispatcher::Release(int _pointerId, Element& _element) {
    auto it = m_captures.find(_pointerId);
    if (it == m_captures.end() || it->second.lock().get() != &_element) return;
    // Erased before the notice, so a listener that releases again finds nothing to release and
    // does not recurse.
    m_captures.erase(it);
    PointerEvent event;
    event.pointerId = _pointerId;
    SendTo(_element, &Element::pointerCaptureOut, event);
}

Element* EventDispatcher::capturing(int _pointerId) const {
    auto it = m_captures.find(_pointerId);
    return it == m_captures.end() ? nullptr : it->second.lock().get();
}

void EventDispatcher::Forget(Element& _subtree) {
    // Collected first because Release erases from m_captures, which would invalidate the loop's
    // iterator.
    std::vector<std::pair<int, std::shared_ptr<Element>>> lost;
    for (const auto& [pointerId, weak] : m_captures) {
        std::shared_ptr<Element> element = weak.lock();
        if (InSubtree(_subtree, element.get())) lost.emplace_back(pointerId, element);
    }
    for (const auto& [pointerId, element] : lost) Release(pointerId, *element);
    if (InSubtree(_subtree, m_focused.lock().get())) m_focused.reset();
    for (std::vector<std::weak_ptr<Element>>* marks : {&m_hovered, &m_active}) {
        std::erase_if(*marks, [&](const std::weak_ptr<Element>& _weak) {
            std::shared_ptr<Element> element = _weak.lock();
            if (!element) return true;
            if (!InSubtree(_subtree, element.get())) return false;
            // Marks are cleared silently here: no pointerLeave is sent.
            element->m_pointerStates = 0;
            return true;
        });
    }
}

void EventDispatcher::SendTo(Element& _element, Platform::Event<PointerEvent&> Element::*_signal, PointerEvent& _event) {
    // Keeps the element alive if a listener drops its last other owner.
    std::shared_ptr<Element> keep = _element.shared_from_this();
    _event.target = &_element;
    _event.currentTarget = &_element;
    _event.localPosition = _element.WorldToLocal(_event.position);
    (_element.*_signal).Raise(_event);
}

void EventDispatcher::Bubble(Element& _target, Platform::Event<PointerEvent&> Element::*_signal, PointerEvent& _event) {
    // The path is fixed before the first listener runs; disabled elements are passed over.
    std::vector<std::shared_ptr<Element>> path;
    for (Element* walk = &_target; walk; walk = walk->parent()) {
        if (walk->enabledInHierarchy()) path.push_back(walk->shared_from_this());
    }
    _event.target = &_target;
    for (const std::shared_ptr<Element>& element : path) {
        _event.currentTarget = element.get();
        // Recomputed for each element, as every one has its own coordinate space. A stop request
        // takes effect between elements, after the current one's listeners have run.
        _event.localPosition = element->WorldToLocal(_event.position);
        ((*element).*_signal).Raise(_event);
        if (_event.isPropagationStopped()) break;
    }
    _event.currentTarget = nullptr;
}

void EventDispatcher::RefreshStates() {
    std::vector<Element*> hovered;
    std::vector<Element*> active;
    auto addPath = [](std::vector<Element*>& _into, Element* _element) {
        for (Element* walk = _element; walk; walk = walk->parent()) {
            // Paths run from the innermost element outwards. Ancestors shared by two pointers are
            // listed once.
            if (std::find(_into.begin(), _into.end(), walk) == _into.end()) _into.push_back(walk);
        }
    };
    for (const auto& [pointerId, state] : m_pointers) {
        // Hover follows what lies under the pointer, even while another element captures it.
        addPath(hovered, m_panel.Pick(state.position));
        std::shared_ptr<Element> pressed = state.pressed.lock();
        if (state.down && pressed && pressed->panel() == &m_panel) addPath(active, pressed.get());
    }
    SetStates(m_hovered, hovered, PseudoHover, true);
    SetStates(m_active, active, PseudoActive, false);
}

void EventDispatcher::SetStates(std::vector<std::weak_ptr<Element>>& _current, const std::vector<Element*>& _next,
                                unsigned _bit, bool _notify) {
    std::vector<std::shared_ptr<Element>> left;
    std::vector<std::shared_ptr<Element>> entered;
    for (const std::weak_ptr<Element>& weak : _current) {
        std::shared_ptr<Element> element = weak.lock();
        if (element && std::find(_next.begin(), _next.end(), element.get()) == _next.end()) left.push_back(element);
    }
    for (Element* element : _next) {
        // Entering is judged by the element's own bit, leaving by the previous list.
        if (!(element->m_pointerStates & _bit)) entered.push_back(element->shared_from_this());
    }
    // List and bits are fully updated before the first notice, so a listener that causes another
    // refresh compares against the new state.
    _current.clear();
    for (Element* element : _next) _current.push_back(element->weak_from_this());
    for (const std::shared_ptr<Element>& element : left) {
        element->m_pointerStates &= ~_bit;
        element->MarkStyleDirty();
    }
    for (const std::shared_ptr<Element>& element : entered) {
        element->m_pointerStates |= _bit;
        element->MarkStyleDirty();
    }
    if (!_notify) return;
    // Leaves from the innermost element out, then enters from the outermost in.
    for (const std::shared_ptr<Element>& element : left) {
        PointerEvent event;
        SendTo(*element, &Element::pointerLeave, event);
    }
    // The list is innermost first, hence the reverse walk.
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        PointerEvent event;
        SendTo(**it, &Element::pointerEnter, event);
    }
}

} // namespace Platform::Ui
