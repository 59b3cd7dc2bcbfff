#pragma once

namespace Platform::Ui {

// Interaction states that style sheets select with :hover, :active and :disabled; a bit set.
enum PseudoState : unsigned {
    PseudoNone = 0,
    PseudoHover = 1u << 0,    // a pointer is over the element or one of its descendants
    PseudoActive = 1u << 1,   // a pointer went down on the element or a descendant and is still down
    PseudoDisabled = 1u << 2, // the element or an ancestor is disabled
};

} // namespace Platform::Ui
