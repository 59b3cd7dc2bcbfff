/*
 * Keeps the element tree and each element's link to the panel that shows it. Adding and removing
 * end in HierarchyInsert and HierarchyRemove, which keep the parent pointer and the parent's list
 * in step; SetPanel then carries the panel through the subtree. Listeners hear of an attach after
 * the links are made and of a detach before they are cut. Changes to classes, styles or children
 * compute no styles or layout here, they only mark them stale on the panel. World transforms
 * aren't stored but multiplied along the parent chain on each call.
 */
#include "platform/ui/Element.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PseudoState.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/StyleSheet.h"
#include "platform/ui/TextMeasurer.h"

namespace Platform::Ui {

namespace {

float ResolveAgainst(const Length& _length, float _base) {
    return _length.unit == LengthUnit::Percent ? _length.value * _base / 100.0f : _length.value;
}

} // namespace

Element::Element() = default;

Element::~Element() {
    // Children and scheduled items can be held elsewhere and outlive this element, so their plain
    // pointers back to it are cleared.
    for (const std::shared_ptr<Element>& child : m_children) child->m_parent = nullptr;
    for (const std::shared_ptr<ScheduledItem>& item : m_scheduled) {
        item->m_owner = nullptr;
        item->m_active = false;
    }
}

// --- classes ---

void Element::AddClass(std::string_view _name) {
    if (_name.empty() || HasClass(_name)) return;
    m_classes.emplace_back(_name);
    MarkStyleDirty();
}

void Element::RemoveClass(std::string_view _name) {
    auto it = std::find(m_classes.begin(), m_classes.end(), _name);
    if (it == m_classes.end()) return;
    m_classes.erase(it);
    MarkStyleDirty();
}

void Element::ToggleClass(std::string_view _name) { SetClass(_name, !HasClass(_name)); }

void Element::SetClass(std::string_view _name, bool _present) {
    if (_present) {
        AddClass(_name);
    } else {
        RemoveClass(_name);
    }
}

bool Element::HasClass(std::string_view _name) const {
    return std::find(m_classes.begin(), m_classes.end(), _name) != m_classes.end();
}

// --- children ---

void Element::Add(std::shared_ptr<Element> _child) {
    m_contentContainer->HierarchyInsert(m_contentContainer->childCount(), std::move(_child));
}

void Element::Insert(int _index, std::shared_ptr<Element> _child) {
    m_contentContainer->HierarchyInsert(_index, std::move(_child));
}

void Element::Remove(Element& _child) { m_contentContainer->HierarchyRemove(_child); }

void Element::RemoveAt(int _index) {
    const std::vector<std::shared_ptr<Element>>& list = children();
    if (_index < 0 || _index >= static_cast<int>(list.size())) return;
    m_contentContainer->HierarchyRemove(*list[static_cast<std::size_t>(_index)]);
}

void Element::Clear() {
    while (!children().empty()) m_contentContainer->HierarchyRemove(*children().back());
}

int Element::IndexOf(const Element& _child) const {
    const std::vector<std::shared_ptr<Element>>& list = children();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &_child) return static_cast<int>(i);
    }
    return -1;
}

void Element::HierarchyInsert(int _index, std::shared_ptr<Element> _child) {
    if (!_child) return;
    // Refuses cycles, which would send the parent walks and Visit round forever.
    if (_child.get() == this || _child->IsAncestorOf(*this)) {
        Log::Error("[UI] An element cannot become a child of itself or of its own descendant");
        return;
    }
    if (_child->m_parent == this) {
        // Reordering among the same siblings: no detach or attach notice.
        auto it = std::find(m_children.begin(), m_children.end(), _child);
        const int from = static_cast<int>(it - m_children.begin());
        m_children.erase(it);
        // Erasing moved the later siblings down by one, so an index past the old place is lowered:
        // moving A in A, B, C to index 2 inserts at 1 and gives B, A, C.
        if (_index > from) --_index;
    } else if (_child->m_parent) {
        // The old parent may hold the only other reference; the pointer passed by value keeps the
        // child alive through the move.
        _child->m_parent->HierarchyRemove(*_child);
    }
    // Out-of-range indices are accepted: -1 inserts at the front, and one past the size at the
    // end.
    _index = std::clamp(_index, 0, static_cast<int>(m_children.size()));
    m_children.insert(m_children.begin() + _index, _child);
    _child->m_parent = this;
    _child->MarkStyleDirty();
    MarkLayoutDirty();
    // Raised last, so attach listeners find the child in the tree and its whole subtree on the
    // panel. A reorder within the same panel skips this.
    if (m_panel && _child->m_panel != m_panel) {
        _child->SetPanel(m_panel);
        _child->RaiseAttach(*m_panel);
    }
}

void Element::HierarchyRemove(Element& _child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const std::shared_ptr<Element>& _entry) { return _entry.get() == &_child; });
    if (it == m_children.end()) return;
    std::shared_ptr<Element> keep = *it; // the child may have no other owner
    if (Panel* panel = keep->m_panel) {
        panel->events().Forget(*keep);
        // Comes before the panel and parent are cleared, so detach listeners can still reach both.
        keep->RaiseDetach(*panel);
        keep->SetPanel(nullptr);
    }
    // A detach listener may already have moved the child elsewhere.
    it = std::find(m_children.begin(), m_children.end(), keep);
    if (it == m_children.end()) return;
    m_children.erase(it);
    keep->m_parent = nullptr;
    MarkLayoutDirty();
}

void Element::RemoveFromHierarchy() {
    if (m_parent) m_parent->HierarchyRemove(*this);
}

void Element::BringToFront() {
    if (!m_parent) return;
    std::vector<std::shared_ptr<Element>>& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const std::shared_ptr<Element>& _entry) { return _entry.get() == this; });
    // Moves this element to the end and keeps the others in order: for B, the siblings A, B, C
    // become A, C, B. No detach or attach is raised.
    std::rotate(it, it + 1, siblings.end());
    m_parent->MarkLayoutDirty();
}

bool Element::IsAncestorOf(const Element& _element) const {
    for (const Element* walk = _element.m_parent; walk; walk = walk->m_parent) {
        if (walk == this) return true;
    }
    return false;
}

void Element::Visit(const std::function<void(Element&)>& _visitor) {
    _visitor(*this);
    // Uses an index and reads the size again each round, because a visitor that adds children
    // would invalidate iterators.
    for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->Visit(_visitor);
}

Element* Element::Q(std::string_view _className) { return Q<Element>(_className); }

// The result can include this element itself, and an empty class name matches the whole subtree.
// The pointers own nothing, so they are valid only while the elements live.
std::vector<Element*> Element::Query(std::string_view _className) {
    std::vector<Element*> found;
    Visit([&](Element& _element) {
        if (_className.empty() || _element.HasClass(_className)) found.push_back(&_element);
    });
    return found;
}

// --- enabled state ---

void Element::SetEnabled(bool _enabled) {
    if (m_enabled == _enabled) return;
    m_enabled = _enabled;
    MarkStyleDirty();
}

bool Element::enabledInHierarchy() const {
    for (const Element* walk = this; walk; walk = walk->m_parent) {
        if (!walk->m_enabled) return false;
    }
    return true;
}

// The disabled bit is worked out from the ancestors on each call instead of being stored, so
// disabling a parent needs no update of its descendants' bits.
unsigned Element::pseudoStates() const { return m_pointerStates | (enabledInHierarchy() ? 0u : PseudoDisabled); }

// --- style ---

StyleValues& Element::style() {
    if (!m_inline) m_inline = std::make_unique<StyleValues>();
    // Writes through the returned reference can't be noticed, so each call counts as a change.
    // Read through inlineStyle() instead, and call style() again for later writes, since a kept
    // reference marks nothing.
    MarkStyleDirty();
    return *m_inline;
}

const StyleValues& Element::inlineStyle() const {
    // Shared by elements without an inline style, so the returned reference stays valid.
    static const StyleValues s_none;
    return m_inline ? *m_inline : s_none;
}

void Element::AddStyleSheet(std::shared_ptr<const StyleSheet> _sheet) {
    // Sheets are compared by address, so two with equal content both count.
    if (!_sheet || HasStyleSheet(*_sheet)) return;
    m_styleSheets.push_back(std::move(_sheet));
    MarkStyleDirty();
}

void Element::RemoveStyleSheet(const StyleSheet& _sheet) {
    auto it = std::find_if(m_styleSheets.begin(), m_styleSheets.end(),
                           [&](const std::shared_ptr<const StyleSheet>& _entry) { return _entry.get() == &_sheet; });
    if (it == m_styleSheets.end()) return;
    m_styleSheets.erase(it);
    MarkStyleDirty();
}

bool Element::HasStyleSheet(const StyleSheet& _sheet) const {
    return std::any_of(m_styleSheets.begin(), m_styleSheets.end(),
                       [&](const std::shared_ptr<const StyleSheet>& _entry) { return _entry.get() == &_sheet; });
}

void Element::MarkStyleDirty() {
    m_styleDirty = true;
    if (m_panel) m_panel->InvalidateStyle();
    MarkDirtyRepaint();
}

void Element::MarkLayoutDirty() {
    if (m_panel) m_panel->InvalidateLayout();
    MarkDirtyRepaint();
}

// --- geometry ---

Rect Element::contentRect() const {
    const float x = m_border.left + m_padding.left;
    const float y = m_border.top + m_padding.top;
    return {x, y, std::max(0.0f, m_layout.width - x - m_border.right - m_padding.right),
            std::max(0.0f, m_layout.height - y - m_border.bottom - m_padding.bottom)};
}

Affine2 Element::LocalTransform() const {
    const ComputedStyle& style = m_computed;
    const float originX = m_layout.width * 0.5f;
    const float originY = m_layout.height * 0.5f;
    // Percentages refer to the element's own size, not the parent's: 50% on a width of 80 moves it
    // by 40.
    Affine2 local = Affine2::Translation(m_layout.x + ResolveAgainst(style.translate.x, m_layout.width),
                                         m_layout.y + ResolveAgainst(style.translate.y, m_layout.height));
    if (style.rotate != 0.0f || style.scale.x != 1.0f || style.scale.y != 1.0f) {
        // Applied from right to left: the centre goes to the origin, then come scale, rotation,
        // the way back and the layout position, so the centre stays in place.
        local = local * Affine2::Translation(originX, originY) * Affine2::Rotation(style.rotate) *
                Affine2::Scale(style.scale.x, style.scale.y) * Affine2::Translation(-originX, -originY);
    }
    return local;
}

Affine2 Element::worldTransform() const {
    if (!m_parent) return LocalTransform();
    // The parent's child offset is subtracted between the two transforms, so an offset of (0, 30)
    // shows the children 30 units higher while the parent's own box stays put.
    return m_parent->worldTransform() * Affine2::Translation(-m_parent->m_childOffset.x, -m_parent->m_childOffset.y) *
           LocalTransform();
}

Rect Element::worldBound() const {
    const Affine2 world = worldTransform();
    const Vec2 corners[4] = {world.Apply({0.0f, 0.0f}), world.Apply({m_layout.width, 0.0f}),
                             world.Apply({0.0f, m_layout.height}), world.Apply({m_layout.width, m_layout.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    // Rotation or mirroring can make any corner the outermost one, so all four are compared. A 10
    // by 10 box turned by 45 degrees gives about 14.1 by 14.1.
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 Element::LocalToWorld(Vec2 _local) const { return worldTransform().Apply(_local); }

Vec2 Element::WorldToLocal(Vec2 _world) const { return worldTransform().Inverse().Apply(_world); }

Vec2 Element::ChangeCoordinatesTo(const Element& _other, Vec2 _local) const {
    return _other.WorldToLocal(LocalToWorld(_local));
}

void Element::SetChildOffset(Vec2 _offset) {
    m_childOffset = _offset;
    MarkDirtyRepaint();
}

std::optional<Vec2> Element::MeasureContent(float) const { return std::nullopt; }

Vec2 Element::MeasureText(std::string_view _text, float _availableWidth) const {
    const TextMeasurer* measurer = m_panel ? m_panel->textMeasurer() : nullptr;
    // Off a panel there is no measurer, so text measures as 0 by 0 until the element is attached.
    if (!measurer) return {0.0f, 0.0f};
    const float width = m_computed.whiteSpace == WhiteSpace::Normal ? _availableWidth : std::nanf("");
    return measurer->Measure(_text, m_computed.fontFamily, m_computed.fontSize, width);
}

// --- panel membership ---

void Element::SetPanel(Panel* _panel) {
    // Must run before m_panel is overwritten, since the items are registered with the old panel's
    // scheduler.
    if (m_panel && m_panel != _panel) {
        for (const std::shared_ptr<ScheduledItem>& item : m_scheduled) m_panel->scheduler().Unregister(*item);
    }
    if (m_panel != _panel) {
        m_transitions.clear();
        m_styled = false;
    }
    m_panel = _panel;
    m_pointerStates = 0;
    if (m_panel) {
        m_styleDirty = true;
        m_panel->InvalidateStyle();
        m_panel->InvalidateLayout();
        for (const std::shared_ptr<ScheduledItem>& item : m_scheduled) {
            // Items stay in m_scheduled while the element has no panel, so the active ones resume
            // with the next attach.
            if (item->isActive()) m_panel->scheduler().Register(item);
        }
    }
    for (const std::shared_ptr<Element>& child : m_children) child->SetPanel(_panel);
}

void Element::RaiseAttach(Panel& _panel) {
    if (m_panel != &_panel) return; // a listener took the subtree away again
    attachToPanel.Raise(_panel);
    // Iterates over a copy because a listener may add or remove children; the copy also keeps them
    // alive during the loop.
    const std::vector<std::shared_ptr<Element>> children = m_children;
    for (const std::shared_ptr<Element>& child : children) child->RaiseAttach(_panel);
}

void Element::RaiseDetach(Panel& _panel) {
    detachFromPanel.Raise(_panel);
    const std::vector<std::shared_ptr<Element>> children = m_children;
    for (const std::shared_ptr<Element>& child : children) child->RaiseDetach(_panel);
}

// --- pointer capture ---

void Element::CapturePointer(int _pointerId) {
    if (m_panel) m_panel->events().Capture(_pointerId, *this);
}

void Element::ReleasePointer(int _pointerId) {
    if (m_panel) m_panel->events().Release(_pointerId, *this);
}

bool Element::HasPointerCapture(int _pointerId) const {
    return m_panel && m_panel->events().capturing(_pointerId) == this;
}

// --- scheduler ---

std::shared_ptr<ScheduledItem> Element::Schedule(std::function<void()> _action) {
    auto item = std::make_shared<ScheduledItem>(*this, std::move(_action));
    Keep(item);
    return item;
}

void Element::Keep(std::shared_ptr<ScheduledItem> _item) {
    if (std::find(m_scheduled.begin(), m_scheduled.end(), _item) == m_scheduled.end()) {
        // Finished items nobody else holds can never run again.
        std::erase_if(m_scheduled, [](const std::shared_ptr<ScheduledItem>& _entry) {
            // A count of 1 means that only m_scheduled holds the item. One that a caller still
            // holds stays in the list even when inactive.
            return !_entry->isActive() && _entry.use_count() == 1;
        });
        m_scheduled.push_back(_item);
    }
    // Also reached for an item already in the list, which is registered again but not stored
    // twice.
    if (m_panel) m_panel->scheduler().Register(_item);
}

} // namespace Platform::Ui
