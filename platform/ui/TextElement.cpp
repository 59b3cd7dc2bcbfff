/*
 * Holds an element's text, marks the layout dirty when that text changes and tells listeners the
 * old and the new one.
 */
#include "platform/ui/TextElement.h"

#include <utility>

namespace Platform::Ui {

TextElement::TextElement(std::string _text) : m_text(std::move(_text)) {}

void TextElement::SetText(std::string_view _text) {
    if (_text == m_text) return;
    // Copied before the assignment, since the event still needs the old text.
    TextChange change{m_text, std::string(_text)};
    SetTextWithoutNotify(_text);
    textChanged.Raise(change);
}

void TextElement::SetTextWithoutNotify(std::string_view _text) {
    if (_text == m_text) return;
    m_text = _text;
    MarkLayoutDirty();
}

std::optional<Vec2> TextElement::MeasureContent(float _availableWidth) const {
    if (m_text.empty()) return std::nullopt;
    return MeasureText(m_text, _availableWidth);
}

} // namespace Platform::Ui
