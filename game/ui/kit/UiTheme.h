#pragma once

#include <memory>

#include "platform/ui/StyleSheet.h"

namespace Platform::Ui {
class Element;
}

namespace Bentfold::UI {

// The game's look: the main style sheet of the content folder ("resources/UI/Theme.uss"), read once.
class UiTheme {
public:
    static constexpr const char* SheetPath = "resources/UI/Theme.uss";

    // None, logged, when the sheet cannot be read; the screens then show unstyled.
    static std::shared_ptr<const Platform::Ui::StyleSheet> sheet();
    // Attaches the sheet to a screen's root.
    static void Apply(Platform::Ui::Element& _root);
};

} // namespace Bentfold::UI
