#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Element.h"

namespace Platform::Ui {

class ScheduledItem;

enum class ScrollViewMode { Vertical, Horizontal };
// What a touch drag does at the ends: rubber-band past them and spring back, stop, or go on.
enum class TouchScrollBehavior { Elastic, Clamped, Unrestricted };
// Scroll bars are drawn by the renderer; the headless core only keeps the choice.
enum class ScrollerVisibility { Auto, AlwaysVisible, Hidden };

// A scroll view: a clipping viewport over a content container that holds the children. A pointer
// pressed anywhere inside only becomes a drag once it has travelled DragThreshold along the
// scroll axis; then the view captures it (so buttons and clicks under it are cancelled) and the
// content follows the pointer. Released, the content glides on and slows down, and when elastic
// springs back inside its range. The wheel scrolls by WheelStep per unit.
class ScrollView : public Element {
public:
    static constexpr float DragThreshold = 10.0f; // panel units
    static constexpr float WheelStep = 18.0f;     // panel units per wheel unit
    static constexpr float StopSpeed = 1.0f;      // panel units per second under which gliding ends

    explicit ScrollView(ScrollViewMode _mode = ScrollViewMode::Vertical);

    ScrollViewMode mode() const { return m_mode; }
    TouchScrollBehavior touchScrollBehavior = TouchScrollBehavior::Elastic;
    ScrollerVisibility horizontalScrollerVisibility = ScrollerVisibility::Auto;
    ScrollerVisibility verticalScrollerVisibility = ScrollerVisibility::Auto;
    float elasticity = 0.1f;               // seconds: time constant of the spring back
    float scrollDecelerationRate = 0.135f; // share of the gliding speed kept after one second

    Element& viewport() const { return *m_viewport; }

    // How far the content is scrolled (it moves by minus this); past the range while elastic.
    Vec2 scrollOffset() const;
    // Sets the offset within the range and stops any motion.
    void SetScrollOffset(Vec2 _offset);
    // The largest offset in range: content size less viewport size, never below 0.
    float maxScroll() const;
    bool isDragging() const { return m_dragging; }

private:
    float Clamp(float _offset) const;
    float Rubber(float _offset) const;  // a raw drag offset as shown with elastic ends
    float Unrubber(float _shown) const; // the inverse
    void Show(float _offset);
    void StartMotion();
    void Tick();
    float Along(Vec2 _vector) const { return m_mode == ScrollViewMode::Vertical ? _vector.y : _vector.x; }
    float viewportLength() const;

    ScrollViewMode m_mode;
    std::shared_ptr<Element> m_viewport;
    std::shared_ptr<Element> m_content;
    std::shared_ptr<ScheduledItem> m_motion;
    float m_offset = 0.0f;   // shown offset along the scroll axis
    float m_velocity = 0.0f; // panel units per second
    int m_pointer = -1;      // the pointer pressed inside, -1 when none
    bool m_dragging = false;
    float m_pressPosition = 0.0f; // along the axis, panel units
    float m_dragStart = 0.0f;     // pointer position when the drag began
    float m_rawStart = 0.0f;      // raw offset when the drag began
    float m_sampleOffset = 0.0f;  // for the speed: offset and time of the last sample
    std::int64_t m_sampleTime = 0;
    std::int64_t m_lastTick = 0;
};

} // namespace Platform::Ui
