/*
 * Edits one line of text at its end. Typing and backspace build a whole new value and hand it to
 * SetValue, which cuts it to the limit, stores it and only then raises valueChanged, so a listener
 * may replace the value.
 */
#include "platform/ui/TextField.h"

#include <cmath>
#include <utility>

#include "platform/base/Utf8.h"

namespace Platform::Ui {

TextField::TextField(std::string _value, int _maxLength) : m_maxLength(_maxLength) { m_value = Cut(_value); }

std::string TextField::Cut(std::string_view _value) const {
    if (m_maxLength < 0) return std::string(_value);
    return std::string(Utf8::Prefix(_value, static_cast<std::size_t>(m_maxLength)));
}

void TextField::SetValue(std::string_view _value) {
    // Copied before m_value changes, so _value may be a view of m_value itself, as it is from
    // SetMaxLength.
    std::string next = Cut(_value);
    if (next == m_value) return;
    TextChange change{m_value, next};
    SetValueWithoutNotify(next);
    valueChanged.Raise(change);
}

void TextField::SetValueWithoutNotify(std::string_view _value) {
    std::string next = Cut(_value);
    if (next == m_value) return;
    m_value = std::move(next);
    MarkLayoutDirty();
}

void TextField::SetMaxLength(int _maxLength) {
    m_maxLength = _maxLength;
    SetValue(m_value);
}

void TextField::OnTextInput(std::string_view _text) {
    // Line breaks and other control characters have no place in a single line.
    std::string typed;
    for (std::size_t i = 0; i < _text.size();) {
        const char32_t codePoint = Utf8::Next(_text, i);
        if (codePoint >= 0x20 && codePoint != 0x7F) Utf8::Append(typed, codePoint);
    }
    if (typed.empty()) return;
    // At the limit the added text is cut off again and no event is raised: with limit 3, "abc"
    // plus "d" is still "abc".
    SetValue(m_value + typed);
}

void TextField::OnKey(Key _key) {
    if (_key != Key::Backspace || m_value.empty()) return;
    std::string shorter = m_value;
    Utf8::PopBack(shorter);
    SetValue(shorter);
}

std::optional<Vec2> TextField::MeasureContent(float) const {
    // One line, at least as tall as an empty line, however long the value.
    return MeasureText(m_value, std::nanf(""));
}

} // namespace Platform::Ui
