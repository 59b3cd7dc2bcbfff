#pragma once

#include <cstdint>

#include "platform/ui/ComputedStyle.h"
#include "platform/ui/StyleKeywords.h"

namespace Platform::Ui {

class Element;

// Transitions of the style properties that can be blended (opacity, rotate, scale, translate,
// colours, sizes and insets). When the cascade gives an element a new value for such a property
// and the new style lists it in transition-property with a duration above 0, the shown value
// runs from where it stands to the new one over the whole duration; a class taken away and given
// back a frame later therefore starts a fresh transition. An element's first style shows at once.
class StyleTransitions {
public:
    // Takes the cascade's result for the element at `_nowMs`.
    static void Restyle(Element& _element, const ComputedStyle& _target, std::int64_t _nowMs);
    // Moves the element's running transitions to `_nowMs`; true when a size or inset changed.
    static bool Advance(Element& _element, std::int64_t _nowMs);
    // The eased progress of a timing function at linear progress `_t` (0..1).
    static float Ease(Easing _easing, float _t);
};

} // namespace Platform::Ui
