#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Vec2.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/ComputedStyle.h"
#include "platform/ui/Edges.h"
#include "platform/ui/GeometryChangedEvent.h"
#include "platform/ui/Key.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/Rect.h"
#include "platform/ui/StyleTransition.h"
#include "platform/ui/StyleValues.h"

namespace Platform::Ui {

class Painter;
class Panel;
class ScheduledItem;
class StyleSheet;

// Whether pointers can hit the element itself; its children are picked either way.
enum class PickingMode { Position, Ignore };

// An element of the retained UI tree (a plain box; the other kinds derive from it). Elements are
// held by std::shared_ptr: a parent holds its children, and an element that leaves the tree lives
// on while someone else holds it. Listeners and scheduled actions should capture elements by raw
// pointer or std::weak_ptr, never by std::shared_ptr to themselves, or the element never dies.
class Element : public std::enable_shared_from_this<Element> {
public:
    Element();
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    std::string name;
    std::any userData;
    PickingMode pickingMode = PickingMode::Position;

    // Class list. Empty names are ignored; a class is listed once.
    void AddClass(std::string_view _name);
    void RemoveClass(std::string_view _name);
    void ToggleClass(std::string_view _name);
    void SetClass(std::string_view _name, bool _present);
    bool HasClass(std::string_view _name) const;
    const std::vector<std::string>& classes() const { return m_classes; }

    // Children. These work on the content container, which is the element itself except for
    // kinds with an inner container (a scroll view puts its children into its content).
    void Add(std::shared_ptr<Element> _child);
    void Insert(int _index, std::shared_ptr<Element> _child);
    void Remove(Element& _child);
    void RemoveAt(int _index);
    void Clear();
    const std::vector<std::shared_ptr<Element>>& children() const { return m_contentContainer->m_children; }
    int childCount() const { return static_cast<int>(children().size()); }
    int IndexOf(const Element& _child) const;
    Element& contentContainer() const { return *m_contentContainer; }

    // The element's own place in the tree (inner containers included).
    Element* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<Element>>& hierarchyChildren() const { return m_children; }
    void RemoveFromHierarchy();
    // Moves the element after its siblings, so it draws and picks above them; no detach notice.
    void BringToFront();
    bool IsAncestorOf(const Element& _element) const;

    // The first element with the class, searching this element and then its descendants in tree
    // order; an empty name matches any element. With a type, only elements of that type count.
    Element* Q(std::string_view _className);
    template <class T> T* Q(std::string_view _className = {}) {
        T* found = nullptr;
        Visit([&](Element& _element) {
            if (found || !(_className.empty() || _element.HasClass(_className))) return;
            found = dynamic_cast<T*>(&_element);
        });
        return found;
    }
    // Every element with the class, in the same order.
    std::vector<Element*> Query(std::string_view _className);

    // Enabled state: a disabled element and its descendants get no pointer events and match
    // :disabled.
    void SetEnabled(bool _enabled);
    bool enabledSelf() const { return m_enabled; }
    bool enabledInHierarchy() const;
    unsigned pseudoStates() const; // PseudoState bits

    // Inline style, over every style sheet rule. The mutable access marks the element for
    // restyling; read through inlineStyle() to compare without doing so.
    StyleValues& style();
    const StyleValues& inlineStyle() const;
    // The style after the cascade, as of the last panel update, with running transitions applied.
    const ComputedStyle& resolvedStyle() const { return m_computed; }

    // Style sheets attached here apply to this element and its descendants.
    void AddStyleSheet(std::shared_ptr<const StyleSheet> _sheet);
    void RemoveStyleSheet(const StyleSheet& _sheet);
    bool HasStyleSheet(const StyleSheet& _sheet) const;
    const std::vector<std::shared_ptr<const StyleSheet>>& styleSheets() const { return m_styleSheets; }

    // Layout results, as of the last panel update. layout() is the border box relative to the
    // parent's border box, without transforms; margins, borders and paddings are in pixels.
    const Rect& layout() const { return m_layout; }
    const Edges& resolvedMargin() const { return m_margin; }
    const Edges& resolvedBorder() const { return m_border; }
    const Edges& resolvedPadding() const { return m_padding; }
    // The content box in local coordinates.
    Rect contentRect() const;
    // Local coordinates (border box origin) to panel coordinates, transforms and scrolling included.
    Affine2 worldTransform() const;
    // The panel-space bounds of the transformed border box.
    Rect worldBound() const;
    Vec2 LocalToWorld(Vec2 _local) const;
    Vec2 WorldToLocal(Vec2 _world) const;
    Vec2 ChangeCoordinatesTo(const Element& _other, Vec2 _local) const;

    Panel* panel() const { return m_panel; }

    // Pointer capture: while captured, that pointer's events target this element.
    void CapturePointer(int _pointerId);
    void ReleasePointer(int _pointerId);
    bool HasPointerCapture(int _pointerId) const;

    // Schedules an action on this element; it runs only while the element is on a panel, in the
    // panel's real-time milliseconds, and stops for good with the element. Chain StartingIn / Every.
    // Works in constructors too.
    std::shared_ptr<ScheduledItem> Schedule(std::function<void()> _action);

    // Custom painting: the renderer calls this hook when it draws the element; MarkDirtyRepaint
    // asks for a new call.
    std::function<void(Painter&)> generateVisualContent;
    void MarkDirtyRepaint() { ++m_repaintVersion; }
    std::uint64_t repaintVersion() const { return m_repaintVersion; }

    // Events (see PointerEvent for which ones bubble).
    Platform::Event<PointerEvent&> pointerDown;
    Platform::Event<PointerEvent&> pointerMove;
    Platform::Event<PointerEvent&> pointerUp;
    Platform::Event<PointerEvent&> pointerCancel;
    Platform::Event<PointerEvent&> pointerEnter;
    Platform::Event<PointerEvent&> pointerLeave;
    Platform::Event<PointerEvent&> pointerCaptureOut;
    Platform::Event<PointerEvent&> click; // down and up of one pointer on this same target
    Platform::Event<PointerEvent&> wheel;
    Platform::Event<const GeometryChangedEvent&> geometryChanged;
    Platform::Event<Panel&> attachToPanel;
    Platform::Event<Panel&> detachFromPanel;

    // The size of the element's own content (text, an image) for a content box at most
    // `_availableWidth` wide (NaN: unbounded); none when its children give its size.
    virtual std::optional<Vec2> MeasureContent(float _availableWidth) const;

    // Keyboard input, delivered to the focused element only.
    virtual bool focusable() const { return false; }
    virtual void OnTextInput(std::string_view) {}
    virtual void OnKey(Key) {}

protected:
    // Kinds with an inner container (scroll views) redirect the child operations into it.
    void SetContentContainer(Element& _container) { m_contentContainer = &_container; }
    void HierarchyInsert(int _index, std::shared_ptr<Element> _child);
    void HierarchyRemove(Element& _child);
    // Offsets every child's position by minus this amount (scrolling), without a new layout.
    void SetChildOffset(Vec2 _offset);
    Vec2 childOffset() const { return m_childOffset; }
    // Content measured by MeasureContent changed: layout runs again.
    void MarkLayoutDirty();
    // The size of a text in this element's font, wrapped at `_availableWidth` unless its
    // white-space is nowrap; zero without a panel or a text measurer.
    Vec2 MeasureText(std::string_view _text, float _availableWidth) const;
    void MarkStyleDirty();

private:
    friend class EventDispatcher;
    friend class FlexLayout;
    friend class Panel;
    friend class ScheduledItem;
    friend class Scheduler;
    friend class ScrollView; // scrolls its viewport's children
    friend class StyleResolver;
    friend class StyleTransitions;

    void Visit(const std::function<void(Element&)>& _visitor);
    void SetPanel(Panel* _panel);
    void RaiseAttach(Panel& _panel);
    void RaiseDetach(Panel& _panel);
    void Keep(std::shared_ptr<ScheduledItem> _item);
    Affine2 LocalTransform() const;

    std::vector<std::string> m_classes;
    std::vector<std::shared_ptr<Element>> m_children;
    Element* m_parent = nullptr;
    Element* m_contentContainer = this;
    Panel* m_panel = nullptr;
    bool m_enabled = true;
    unsigned m_pointerStates = 0; // hover and active, kept by the event dispatcher

    std::unique_ptr<StyleValues> m_inline;
    std::vector<std::shared_ptr<const StyleSheet>> m_styleSheets;
    ComputedStyle m_computed; // what is shown: the cascade's result, with running transitions on top
    ComputedStyle m_target;   // the cascade's result
    std::vector<StyleTransition> m_transitions;
    bool m_styled = false; // false until the first style on a panel, which shows without transitions
    bool m_styleDirty = true;

    Rect m_layout;
    Edges m_margin;
    Edges m_border;
    Edges m_padding;
    Vec2 m_childOffset{0.0f, 0.0f};

    // Every item that can still run: armed, paused, or finished but held by someone who may re-arm it.
    std::vector<std::shared_ptr<ScheduledItem>> m_scheduled;
    std::uint64_t m_repaintVersion = 0;
};

} // namespace Platform::Ui
