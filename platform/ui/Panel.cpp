/*
 * Drives one element tree from screen input and time. Setters and transitions only mark style or
 * layout dirty; Validate then resolves styles, runs the layout and raises geometry notices until
 * nothing is dirty or the pass limit is reached. Update, Pick and the pointer calls go through
 * Validate first, so they work on a current layout. Documents are held as plain pointers in a
 * sorted list that is kept parallel to the root's children.
 */
#include "platform/ui/Panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Document.h"
#include "platform/ui/Element.h"
#include "platform/ui/FlexLayout.h"
#include "platform/ui/StyleResolver.h"
#include "platform/ui/StyleTransitions.h"

namespace Platform::Ui {

namespace {

// Geometry notices may change styles or sizes again; layout reruns this many times at most
// in one validation, and the rest waits for the next frame.
constexpr int MaxLayoutPasses = 5;

} // namespace

// Searches depth first and returns the deepest, last placed hit. The parent's transform is passed
// down, so each element tests the point in its own coordinates, where its box starts at 0,0.
Element* Panel::PickIn(Element& _element, const Affine2& _parentWorld, Vec2 _position) {
    if (_element.resolvedStyle().display == Display::None) return nullptr;
    const Affine2 world = _parentWorld * _element.LocalTransform();
    const Rect& box = _element.layout();
    const Vec2 local = world.Inverse().Apply(_position);
    const bool inside = Rect{0.0f, 0.0f, box.width, box.height}.Contains(local);
    // Clipped content cannot be hit outside the box. Without clipping the search goes on, because
    // children may reach beyond their parent.
    if (_element.resolvedStyle().overflow == Overflow::Hidden && !inside) return nullptr;
    // The offset shifts children back: with an offset of 30 down, a child laid out at y 100 is hit
    // at y 70.
    const Vec2 offset = _element.childOffset();
    const Affine2 childBase = world * Affine2::Translation(-offset.x, -offset.y);
    const std::vector<std::shared_ptr<Element>>& children = _element.hierarchyChildren();
    // Later children lie on top, so they are tried first.
    for (std::size_t i = children.size(); i-- > 0;) {
        if (Element* hit = PickIn(*children[i], childBase, _position)) return hit;
    }
    return _element.pickingMode == PickingMode::Position && inside ? &_element : nullptr;
}

Panel::Panel(PanelSettings _settings, const TextMeasurer* _measurer)
    : m_settings(_settings), m_measurer(_measurer), m_root(std::make_shared<Element>()), m_events(*this) {
    // The root spans the panel but must not catch input meant for what lies behind the documents.
    m_root->pickingMode = PickingMode::Ignore;
    m_root->SetPanel(this);
    UpdateScale();
}

// The loop ends only if SetPanel(nullptr) takes the document out of m_documents.
Panel::~Panel() {
    while (!m_documents.empty()) m_documents.back()->SetPanel(nullptr);
    m_root->Clear();
    m_root->SetPanel(nullptr);
}

void Panel::SetScreen(Vec2 _sizePixels) { SetScreen(_sizePixels, {0.0f, 0.0f, _sizePixels.x, _sizePixels.y}); }

void Panel::SetScreen(Vec2 _sizePixels, Rect _safeAreaPixels) {
    m_screenSize = _sizePixels;
    m_safeArea = _safeAreaPixels;
    UpdateScale();
}

void Panel::SetSettings(const PanelSettings& _settings) {
    m_settings = _settings;
    UpdateScale();
}

void Panel::UpdateScale() {
    float scale = 1.0f;
    if (m_settings.scaleMode == ScaleMode::ConstantPixelSize) {
        scale = m_settings.scale;
    } else if (m_screenSize.x > 0.0f && m_screenSize.y > 0.0f && m_settings.referenceResolution.x > 0.0f &&
               m_settings.referenceResolution.y > 0.0f) {
        // Blending logarithms treats doubling and halving evenly. A 3840x1080 screen against
        // 1920x1080 gives 1 and 0; with match 0.5 the scale is 2 to the power 0.5, about 1.41.
        const float byWidth = std::log2(m_screenSize.x / m_settings.referenceResolution.x);
        const float byHeight = std::log2(m_screenSize.y / m_settings.referenceResolution.y);
        const float match = std::clamp(m_settings.match, 0.0f, 1.0f);
        scale = std::exp2(byWidth + (byHeight - byWidth) * match);
    }
    // The negated test also catches NaN. The scale is a divisor elsewhere, so it must stay
    // positive and finite.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    m_scale = scale;
    m_layoutDirty = true;
}

Vec2 Panel::size() const { return {m_screenSize.x / m_scale, m_screenSize.y / m_scale}; }

Vec2 Panel::ScreenToPanel(Vec2 _pixels) const { return {_pixels.x / m_scale, _pixels.y / m_scale}; }

Vec2 Panel::PanelToScreen(Vec2 _panel) const { return {_panel.x * m_scale, _panel.y * m_scale}; }

Edges Panel::SafeAreaInsets() const {
    const float screenHeight = m_screenSize.y;
    // The safe area counts y from the bottom, so it is flipped here. On a screen 2000 high, a safe
    // area with y 50 and height 1800 leaves 150 pixels at the top and 50 at the bottom, or 75 and
    // 25 units at scale 2.
    const Vec2 topLeft = ScreenToPanel({m_safeArea.x, screenHeight - (m_safeArea.y + m_safeArea.height)});
    const Vec2 bottomRight = ScreenToPanel({m_safeArea.x + m_safeArea.width, screenHeight - m_safeArea.y});
    const Vec2 corner = ScreenToPanel(m_screenSize);
    return {std::max(0.0f, topLeft.x), std::max(0.0f, topLeft.y), std::max(0.0f, corner.x - bottomRight.x),
            std::max(0.0f, corner.y - bottomRight.y)};
}

void Panel::PlaceDocument(Document& _document) {
    // Removing the document first lets the same call add it or move it after its order changed.
    std::erase(m_documents, &_document);
    // A document goes after those of equal order, so the latest placed is on top among them.
    auto at = std::upper_bound(m_documents.begin(), m_documents.end(), _document.sortingOrder(),
                               [](float _order, const Document* _other) { return _order < _other->sortingOrder(); });
    // Read before the insert below, which invalidates the iterator.
    Element* before = at == m_documents.end() ? nullptr : &(*at)->root();
    m_documents.insert(at, &_document);
    const int index = before ? m_root->IndexOf(*before) : m_root->childCount();
    m_root->HierarchyInsert(index, _document.m_root);
}

void Panel::RemoveDocument(Document& _document) {
    std::erase(m_documents, &_document);
    m_root->HierarchyRemove(*_document.m_root);
}

void Panel::AdvanceTransitions(Element& _element) {
    if (StyleTransitions::Advance(_element, m_nowMs)) m_layoutDirty = true;
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) AdvanceTransitions(*child);
}

void Panel::Update(std::int64_t _realTimeMs) {
    // Set first, because both the transitions and the style resolver read this time.
    m_nowMs = _realTimeMs;
    AdvanceTransitions(*m_root);
    // Scheduled items run on a current layout; the second call then applies what they changed.
    Validate();
    m_scheduler.Update(_realTimeMs);
    Validate();
}

void Panel::Validate() {
    // A geometry listener may call back into here, for instance through Pick. It returns at once,
    // and the running loop picks up any new changes.
    if (m_validating) return;
    m_validating = true;
    for (int pass = 0; pass < MaxLayoutPasses && (m_styleDirty || m_layoutDirty); ++pass) {
        if (m_styleDirty) {
            // The flags are cleared before the work, so a change made during it marks another pass
            // instead of being lost.
            m_styleDirty = false;
            StyleResolver::Resolve(*m_root, m_nowMs);
            m_layoutDirty = true;
        }
        m_layoutDirty = false;
        const Vec2 panelSize = size();
        std::vector<FlexLayout::Change> changes = FlexLayout().Run(*m_root, panelSize.x, panelSize.y);
        for (const FlexLayout::Change& change : changes) {
            // An earlier listener in this loop may have taken the element out of the panel.
            if (change.element->panel() == this) change.element->geometryChanged.Raise(change.event);
        }
    }
    m_validating = false;
}

Element* Panel::Pick(Vec2 _panelPosition) {
    Validate();
    return PickIn(*m_root, Affine2{}, _panelPosition);
}

void Panel::PointerDown(int _pointerId, Vec2 _pixels) {
    Validate();
    m_events.PointerDown(_pointerId, ScreenToPanel(_pixels));
}

void Panel::PointerMove(int _pointerId, Vec2 _pixels) {
    Validate();
    m_events.PointerMove(_pointerId, ScreenToPanel(_pixels));
}

void Panel::PointerUp(int _pointerId, Vec2 _pixels) {
    Validate();
    m_events.PointerUp(_pointerId, ScreenToPanel(_pixels));
}

void Panel::PointerCancel(int _pointerId) {
    Validate();
    m_events.PointerCancel(_pointerId);
}

void Panel::Wheel(Vec2 _pixels, Vec2 _delta) {
    Validate();
    m_events.Wheel(ScreenToPanel(_pixels), _delta);
}

// Text and keys carry no position, so they are passed on without a layout first.
void Panel::TextInput(std::string_view _text) { m_events.TextInput(_text); }

void Panel::KeyDown(Key _key) { m_events.KeyDown(_key); }

} // namespace Platform::Ui
