/*
 * Expands the shared style field list once per operation, so a property added there is handled
 * here without edits; InheritFrom must run before Apply, since it overwrites inherited fields
 * whether or not they were declared.
 */
#include "platform/ui/ComputedStyle.h"

namespace Platform::Ui {

void ComputedStyle::InheritFrom(const ComputedStyle& _parent) {
#define BENTFOLD_UI_INHERIT(Type, field, css, initial, inherited, parse)                                               \
    if constexpr (inherited) field = _parent.field;
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_INHERIT)
#undef BENTFOLD_UI_INHERIT
}

void ComputedStyle::Apply(const StyleValues& _values) {
#define BENTFOLD_UI_APPLY(Type, field, css, initial, inherited, parse)                                                 \
    if (_values.field) field = *_values.field;
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_APPLY)
#undef BENTFOLD_UI_APPLY
}

} // namespace Platform::Ui
