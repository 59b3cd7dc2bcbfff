#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Element.h"
#include "platform/ui/TextChange.h"

namespace Platform::Ui {

// An element that shows a text (labels and buttons are text elements). Its text sizes it unless
// the text is empty, when its children do.
class TextElement : public Element {
public:
    explicit TextElement(std::string _text = {});

    const std::string& text() const { return m_text; }
    // Raises textChanged when the text differs.
    void SetText(std::string_view _text);
    void SetTextWithoutNotify(std::string_view _text);

    Platform::Event<const TextChange&> textChanged;

    std::optional<Vec2> MeasureContent(float _availableWidth) const override;

private:
    std::string m_text;
};

} // namespace Platform::Ui
