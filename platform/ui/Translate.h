#pragma once

#include "platform/ui/Length.h"

namespace Platform::Ui {

// The translate style: pixels, or percentages of the element's own size.
struct Translate {
    Length x = Length::Px(0.0f);
    Length y = Length::Px(0.0f);

    bool operator==(const Translate&) const = default;
};

} // namespace Platform::Ui
