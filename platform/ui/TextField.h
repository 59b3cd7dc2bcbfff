#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Element.h"
#include "platform/ui/TextChange.h"

namespace Platform::Ui {

// A single-line text field. A pointer-down focuses it; typed text and backspace then edit the
// value at its end, and every keystroke raises valueChanged, whose listeners may rewrite the value
// with SetValueWithoutNotify (upper case, a cleaned name). The value never exceeds maxLength code
// points: longer values are cut.
class TextField : public Element {
public:
    explicit TextField(std::string _value = {}, int _maxLength = -1);

    const std::string& value() const { return m_value; }
    // Raises valueChanged when the (cut) value differs.
    void SetValue(std::string_view _value);
    void SetValueWithoutNotify(std::string_view _value);

    // Below 0: no limit.
    int maxLength() const { return m_maxLength; }
    void SetMaxLength(int _maxLength);

    Platform::Event<const TextChange&> valueChanged;

    bool focusable() const override { return true; }
    void OnTextInput(std::string_view _text) override;
    void OnKey(Key _key) override;
    std::optional<Vec2> MeasureContent(float _availableWidth) const override;

private:
    std::string Cut(std::string_view _value) const;

    std::string m_value;
    int m_maxLength;
};

} // namespace Platform::Ui
