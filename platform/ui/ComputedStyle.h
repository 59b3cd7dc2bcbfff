#pragma once

#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Length.h"
#include "platform/ui/StyleFields.h"
#include "platform/ui/StyleKeywords.h"
#include "platform/ui/StyleValues.h"
#include "platform/ui/Translate.h"

namespace Platform::Ui {

// Every style property of one element after the cascade: initial values, inherited values,
// matching rules in order and the inline style on top. Lengths stay as declared (percentages are
// resolved by layout; read an element's layout for sizes in pixels).
struct ComputedStyle {
#define BENTFOLD_UI_DECLARE_FIELD(Type, field, css, initial, inherited, parse) Type field = initial;
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_DECLARE_FIELD)
#undef BENTFOLD_UI_DECLARE_FIELD

    // Takes the inherited properties (text colour, font, text alignment, white space) of `_parent`.
    void InheritFrom(const ComputedStyle& _parent);
    // Overwrites every property that `_values` declares.
    void Apply(const StyleValues& _values);
};

} // namespace Platform::Ui
