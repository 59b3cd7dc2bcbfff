#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Vec2.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/Edges.h"
#include "platform/ui/EventDispatcher.h"
#include "platform/ui/Key.h"
#include "platform/ui/PanelSettings.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Scheduler.h"

namespace Platform::Ui {

class Document;
class Element;
class TextMeasurer;

// A panel: the screen area that documents draw into. It scales screen pixels to panel units,
// keeps the safe area, orders its documents by sort order, restyles and lays out its tree, runs
// the scheduler and turns pointer and keyboard input into element events. Everything runs on the
// main thread; no renderer is needed.
class Panel {
public:
    explicit Panel(PanelSettings _settings = {}, const TextMeasurer* _measurer = nullptr);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The screen size in pixels and its safe area in pixels with the origin at the bottom left,
    // as the platform reports them. Without a safe area the whole screen is safe.
    void SetScreen(Vec2 _sizePixels);
    void SetScreen(Vec2 _sizePixels, Rect _safeAreaPixels);
    Vec2 screenSize() const { return m_screenSize; }
    const Rect& safeArea() const { return m_safeArea; }
    const PanelSettings& settings() const { return m_settings; }
    void SetSettings(const PanelSettings& _settings);

    // Screen pixels per panel unit.
    float scale() const { return m_scale; }
    // The panel's size in panel units.
    Vec2 size() const;
    // Screen pixels with the origin at the top left to panel units, and back.
    Vec2 ScreenToPanel(Vec2 _pixels) const;
    Vec2 PanelToScreen(Vec2 _panel) const;
    // The parts of the panel outside the safe area, in panel units (never below 0).
    Edges SafeAreaInsets() const;

    // The tree's root; document roots are its children, in sort order.
    Element& root() { return *m_root; }
    const TextMeasurer* textMeasurer() const { return m_measurer; }
    Scheduler& scheduler() { return m_scheduler; }

    // One frame: moves the style transitions and runs the scheduled items due at `_realTimeMs`,
    // then restyles and lays out.
    void Update(std::int64_t _realTimeMs);
    // Restyles and lays out what changed, raising geometry notices; input does this first too.
    void Validate();

    // Input, in screen pixels with the origin at the top left.
    void PointerDown(int _pointerId, Vec2 _pixels);
    void PointerMove(int _pointerId, Vec2 _pixels);
    void PointerUp(int _pointerId, Vec2 _pixels);
    void PointerCancel(int _pointerId);
    void Wheel(Vec2 _pixels, Vec2 _delta);
    void TextInput(std::string_view _text);
    void KeyDown(Key _key);

    // The topmost pickable element at a panel position.
    Element* Pick(Vec2 _panelPosition);
    Element* focusedElement() const { return m_events.focused(); }
    void Focus(Element* _element) { m_events.Focus(_element); }

private:
    friend class Document;
    friend class Element;

    void PlaceDocument(Document& _document);
    void RemoveDocument(Document& _document);
    void InvalidateStyle() { m_styleDirty = true; }
    void InvalidateLayout() { m_layoutDirty = true; }
    EventDispatcher& events() { return m_events; }
    void UpdateScale();
    void AdvanceTransitions(Element& _element);
    static Element* PickIn(Element& _element, const Affine2& _parentWorld, Vec2 _position);

    PanelSettings m_settings;
    const TextMeasurer* m_measurer;
    Vec2 m_screenSize{0.0f, 0.0f};
    Rect m_safeArea;
    float m_scale = 1.0f;
    std::shared_ptr<Element> m_root;
    std::vector<Document*> m_documents; // in sort order, as their roots stand in the root
    Scheduler m_scheduler;
    EventDispatcher m_events;
    bool m_styleDirty = true;
    bool m_layoutDirty = true;
    bool m_validating = false;
    std::int64_t m_nowMs = 0; // the real time of the last update, which transitions run in
};

} // namespace Platform::Ui
