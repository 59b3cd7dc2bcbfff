#pragma once

#include <memory>

namespace Platform::Ui {

class Element;
class Panel;

// A document: one root element shown on a panel, filling it. Documents with a higher sort order
// draw and pick above those with a lower one; equal orders keep the order they joined in.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Element& root() const { return *m_root; }
    Panel* panel() const { return m_panel; }
    // Shows the document on a panel (none takes it off).
    void SetPanel(Panel* _panel);
    float sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(float _order);

private:
    friend class Panel;

    std::shared_ptr<Element> m_root;
    Panel* m_panel = nullptr;
    float m_sortingOrder = 0.0f;
};

} // namespace Platform::Ui
