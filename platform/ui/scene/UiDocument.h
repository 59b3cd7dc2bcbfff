#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/Document.h"

namespace Platform::Ui {

class Element;
class Panel;

// A UI document on a scene object: while the component is enabled its document shows on the
// screen's panel, which the program sets once (tests set their own). Screens build under
// rootVisualElement, which is none while the document is on no panel.
class UiDocument : public Component {
public:
    // The panel documents show on; none takes every enabled document off its panel.
    static void SetScreenPanel(Panel* _panel);
    static Panel* screenPanel() { return s_panel; }

    Document& document() { return m_document; }
    Element* rootVisualElement() const;
    float sortingOrder() const { return m_document.sortingOrder(); }
    void SetSortingOrder(float _order) { m_document.SetSortingOrder(_order); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static Panel* s_panel;
    Document m_document;
};

} // namespace Platform::Ui
