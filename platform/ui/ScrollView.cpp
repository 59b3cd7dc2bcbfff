/*
 * Turns drags, wheel turns, direct calls and a scheduled motion into one offset along the scroll
 * axis, which Show stores and hands to the viewport. A press only records the pointer; travel past
 * the threshold makes it a drag, and letting go or losing the pointer starts the motion. Tick then
 * advances the glide or the spring back on panel updates until it pauses itself. The stored offset
 * is the shown one, so elastic drags convert it to raw distance with Unrubber and back with
 * Rubber.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Panel.h"
#include "platform/ui/ScheduledItem.h"

namespace Platform::Ui {

namespace {

// How hard the rubber band pulls: an overshoot of x shows as d (1 - 1 / (x c / d + 1)), d the
// viewport's length, so it never shows more than the viewport.
constexpr float RubberStiffness = 0.55f;
// A drag whose pointer rested this long before lifting does not glide.
constexpr std::int64_t GlideWindowMs = 100;
// The spring back stops within this distance of the end.
constexpr float SnapDistance = 0.5f;

std::int64_t NowOf(const Element& _element) {
    Panel* panel = _element.panel();
    return panel ? panel->scheduler().now().value_or(0) : 0;
}

} // namespace

ScrollView::ScrollView(ScrollViewMode _mode)
    : m_mode(_mode), m_viewport(std::make_shared<Element>()), m_content(std::make_shared<Element>()) {
    AddClass("scroll-view");
    m_viewport->AddClass("scroll-view__viewport");
    m_content->AddClass("scroll-view__content");
    StyleValues& viewport = m_viewport->style();
    viewport.flexGrow = 1.0f;
    viewport.overflow = Overflow::Hidden;
    StyleValues& content = m_content->style();
    // Both edges across the scroll axis get pinned, so the content fills the viewport that way
    // while its length stays free to exceed it.
    content.position = Position::Absolute;
    content.left = Length::Px(0.0f);
    content.top = Length::Px(0.0f);
    if (m_mode == ScrollViewMode::Vertical) {
        content.right = Length::Px(0.0f);
    } else {
        content.bottom = Length::Px(0.0f);
        content.flexDirection = FlexDirection::Row;
    }
    HierarchyInsert(0, m_viewport);
    m_viewport->Add(m_content);
    SetContentContainer(*m_content);

    // Starts out paused; interval 0 makes it run on each update from StartMotion until something
    // pauses it.
    m_motion = Schedule([this] { Tick(); });
    m_motion->Every(0);
    m_motion->Pause();

    pointerDown.Add([this](PointerEvent& _event) {
        // One pointer at a time: other presses are ignored until the first is released or lost.
        if (m_pointer != -1) return;
        m_pointer = _event.pointerId;
        m_pressPosition = Along(_event.position);
        m_dragging = false;
        m_velocity = 0.0f;
        m_motion->Pause(); // a finger on the content stops it where it is
    });
    pointerMove.Add([this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        const float position = Along(_event.position);
        const std::int64_t now = NowOf(*this);
        if (!m_dragging) {
            if (std::fabs(position - m_pressPosition) < DragThreshold) return;
            m_dragging = true;
            // Measured from here and not from the press, so the content does not jump by the
            // threshold: pressed at 100, dragging from 112, a move to 115 scrolls by 3.
            m_dragStart = position;
            // A drag can catch the content in the middle of its spring back. Taking the shown
            // overshoot as raw would make Rubber compress it a second time.
            m_rawStart = Unrubber(m_offset);
            m_sampleOffset = m_offset;
            m_sampleTime = now;
            CapturePointer(_event.pointerId);
        }
        const float raw = m_rawStart - (position - m_dragStart);
        const float shown = touchScrollBehavior == TouchScrollBehavior::Elastic   ? Rubber(raw)
                            : touchScrollBehavior == TouchScrollBehavior::Clamped ? Clamp(raw)
                                                                                  : raw;
        // Moves that share one scheduler time would divide by zero; they count in the next sample
        // instead.
        if (now > m_sampleTime) {
            m_velocity = (shown - m_sampleOffset) * 1000.0f / static_cast<float>(now - m_sampleTime);
            m_sampleOffset = shown;
            m_sampleTime = now;
        }
        Show(shown);
        _event.StopPropagation();
    });
    pointerUp.Add([this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        // Cleared before ReleasePointer, so that a capture-out event raised by the release no
        // longer matches and cannot start the motion as well.
        m_pointer = -1;
        if (!m_dragging) return;
        m_dragging = false;
        ReleasePointer(_event.pointerId);
        if (NowOf(*this) - m_sampleTime > GlideWindowMs) m_velocity = 0.0f;
        StartMotion();
        _event.StopPropagation();
    });
    auto lost = [this](PointerEvent& _event) {
        if (_event.pointerId != m_pointer) return;
        m_pointer = -1;
        if (!m_dragging) return;
        m_dragging = false;
        StartMotion();
    };
    pointerCancel.Add(lost);
    pointerCaptureOut.Add(lost);
    wheel.Add([this](PointerEvent& _event) {
        float turns = Along(_event.wheelDelta);
        // A horizontal view also takes a plain vertical wheel.
        if (m_mode == ScrollViewMode::Horizontal && _event.wheelDelta.x == 0.0f) turns = _event.wheelDelta.y;
        // The inner Clamp drops any overshoot first: at -30 one unit leads to 18, not to 0.
        const float target = Clamp(Clamp(m_offset) + turns * WheelStep);
        // When the wheel cannot move the content, the event goes on, so an enclosing scroll view
        // can use it.
        if (turns == 0.0f || target == m_offset) return;
        m_motion->Pause();
        m_velocity = 0.0f;
        Show(target);
        _event.StopPropagation();
    });
    // A content or viewport that changed size keeps the offset in range.
    auto keepInRange = [this](const GeometryChangedEvent&) {
        // A drag or a running motion owns the offset; clamping then would cut off an elastic
        // overshoot.
        if (!m_dragging && !m_motion->isActive()) Show(Clamp(m_offset));
    };
    m_content->geometryChanged.Add(keepInRange);
    m_viewport->geometryChanged.Add(keepInRange);
}

Vec2 ScrollView::scrollOffset() const {
    return m_mode == ScrollViewMode::Vertical ? Vec2{0.0f, m_offset} : Vec2{m_offset, 0.0f};
}

void ScrollView::SetScrollOffset(Vec2 _offset) {
    m_motion->Pause();
    m_velocity = 0.0f;
    Show(Clamp(Along(_offset)));
}

float ScrollView::viewportLength() const {
    const Rect& box = m_viewport->layout();
    // At least 1, since Rubber and Unrubber divide by it.
    return std::max(1.0f, m_mode == ScrollViewMode::Vertical ? box.height : box.width);
}

float ScrollView::maxScroll() const {
    const Rect& content = m_content->layout();
    const Rect& box = m_viewport->layout();
    const float length = m_mode == ScrollViewMode::Vertical ? content.height - box.height : content.width - box.width;
    return std::max(0.0f, length);
}

float ScrollView::Clamp(float _offset) const { return std::clamp(_offset, 0.0f, maxScroll()); }

float ScrollView::Rubber(float _offset) const {
    const float high = maxScroll();
    const float length = viewportLength();
    // With a viewport of 100, a raw overshoot of 100 shows as 100 (1 - 1 / 1.55), about 35.5.
    auto pull = [&](float _over) { return (1.0f - 1.0f / (_over * RubberStiffness / length + 1.0f)) * length; };
    if (_offset < 0.0f) return -pull(-_offset);
    if (_offset > high) return high + pull(_offset - high);
    return _offset;
}

float ScrollView::Unrubber(float _shown) const {
    const float high = maxScroll();
    const float length = viewportLength();
    auto release = [&](float _over) {
        // The cap keeps 1 - share above zero when the shown overshoot reaches a whole viewport, as
        // it can after the viewport shrinks.
        const float share = std::min(_over / length, 0.999f);
        return (length / RubberStiffness) * (1.0f / (1.0f - share) - 1.0f);
    };
    if (_shown < 0.0f) return -release(-_shown);
    if (_shown > high) return high + release(_shown - high);
    return _shown;
}

void ScrollView::Show(float _offset) {
    m_offset = _offset;
    m_viewport->SetChildOffset(scrollOffset());
}

void ScrollView::StartMotion() {
    // Without this the first Tick would count all the time since the previous motion as elapsed.
    m_lastTick = NowOf(*this);
    m_motion->Resume();
}

void ScrollView::Tick() {
    const std::int64_t now = NowOf(*this);
    const float seconds = static_cast<float>(now - m_lastTick) / 1000.0f;
    m_lastTick = now;
    if (seconds <= 0.0f) return;
    const float high = maxScroll();
    if (touchScrollBehavior == TouchScrollBehavior::Elastic && (m_offset < 0.0f || m_offset > high)) {
        const float bound = m_offset < 0.0f ? 0.0f : high;
        m_velocity = 0.0f;
        // Exponential decay gives the same path at any update rate: with elasticity 0.1, an
        // overshoot of 40 is down to about 14.7 after 0.1 seconds. The lower limit on elasticity
        // avoids a division by zero.
        float next = bound + (m_offset - bound) * std::exp(-seconds / std::max(elasticity, 0.001f));
        if (std::fabs(next - bound) < SnapDistance) next = bound;
        Show(next);
        if (next == bound) m_motion->Pause();
        return;
    }
    if (std::fabs(m_velocity) <= StopSpeed) {
        m_velocity = 0.0f;
        m_motion->Pause();
        return;
    }
    float next = m_offset + m_velocity * seconds;
    // The power of the elapsed time keeps the slowdown independent of the update rate: at 0.135, a
    // speed of 1000 is about 367 after half a second.
    m_velocity *= std::pow(scrollDecelerationRate, seconds);
    // Both branches end the glide by zeroing the speed. The next Tick then pauses at a clamped
    // end, or finds an elastic overshoot and springs it back.
    if (touchScrollBehavior == TouchScrollBehavior::Clamped && Clamp(next) != next) {
        next = Clamp(next);
        m_velocity = 0.0f;
    } else if (touchScrollBehavior == TouchScrollBehavior::Elastic && Clamp(next) != next) {
        // Gliding into an end: overshoot as a drag would, then spring back.
        next = Rubber(next);
        m_velocity = 0.0f;
    }
    Show(next);
}

} // namespace Platform::Ui
