/*
 * Keeps every document's panel in step with its component's enabled state and the shared screen
 * panel.
 */
#include "platform/ui/scene/UiDocument.h"

#include "platform/scene/Scenes.h"

namespace Platform::Ui {

Panel* UiDocument::s_panel = nullptr;

void UiDocument::SetScreenPanel(Panel* _panel) {
    s_panel = _panel;
    for (UiDocument* document : Scenes::FindObjectsOfType<UiDocument>()) {
        // Disabled documents get null here and take up the new panel later, in OnEnable.
        document->m_document.SetPanel(document->isActiveAndEnabled() ? s_panel : nullptr);
    }
}

Element* UiDocument::rootVisualElement() const { return m_document.panel() ? &m_document.root() : nullptr; }

void UiDocument::OnEnable() { m_document.SetPanel(s_panel); }

void UiDocument::OnDisable() { m_document.SetPanel(nullptr); }

} // namespace Platform::Ui
