/*
 * Owns a root element and links it to at most one panel, leaving the old panel before joining the
 * next.
 */
#include "platform/ui/Document.h"

#include "platform/ui/Element.h"
#include "platform/ui/Panel.h"

namespace Platform::Ui {

Document::Document() : m_root(std::make_shared<Element>()) {
    // The root fills the panel and lets pointers through to the documents below it.
    StyleValues& style = m_root->style();
    style.position = Position::Absolute;
    style.left = Length::Px(0.0f);
    style.top = Length::Px(0.0f);
    style.right = Length::Px(0.0f);
    style.bottom = Length::Px(0.0f);
    m_root->pickingMode = PickingMode::Ignore;
}

// Runs before the members are destroyed, so the root still exists while the panel removes the
// document.
Document::~Document() { SetPanel(nullptr); }

void Document::SetPanel(Panel* _panel) {
    if (m_panel == _panel) return;
    if (m_panel) {
        Panel* previous = m_panel;
        // Cleared first, so a SetPanel(nullptr) reached from inside RemoveDocument would return at
        // once.
        m_panel = nullptr;
        previous->RemoveDocument(*this);
    }
    m_panel = _panel;
    if (m_panel) m_panel->PlaceDocument(*this);
}

void Document::SetSortingOrder(float _order) {
    m_sortingOrder = _order;
    if (m_panel) m_panel->PlaceDocument(*this);
}

} // namespace Platform::Ui
