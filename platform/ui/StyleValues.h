#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Length.h"
#include "platform/ui/StyleFields.h"
#include "platform/ui/StyleKeywords.h"
#include "platform/ui/Translate.h"

namespace Platform::Ui {

// Declared style values: the declarations of one style sheet rule, or an element's inline style.
// An empty field declares nothing. Units: lengths as Length, widths and font size in pixels,
// rotate in degrees clockwise, transition durations in seconds.
struct StyleValues {
#define BENTFOLD_UI_DECLARE_OPTIONAL(Type, field, css, initial, inherited, parse) std::optional<Type> field;
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_DECLARE_OPTIONAL)
#undef BENTFOLD_UI_DECLARE_OPTIONAL
};

} // namespace Platform::Ui
