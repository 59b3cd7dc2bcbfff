#pragma once

#include <cstdint>
#include <variant>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/Length.h"
#include "platform/ui/StyleKeywords.h"
#include "platform/ui/Translate.h"

namespace Platform::Ui {

// A value a transition can run between: numbers (opacity, rotate), colours, scales, sizes and
// translations.
using TransitionValue = std::variant<float, Color, Vec2, Length, Translate>;

// One running transition of one style property of one element, in the panel's real-time clock.
struct StyleTransition {
    int field = 0; // the property's row in the style field list
    TransitionValue from;
    TransitionValue to;
    std::int64_t startMs = 0;
    float durationMs = 0.0f;
    Easing easing = Easing::Ease;
};

} // namespace Platform::Ui
