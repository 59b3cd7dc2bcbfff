#pragma once

#include "platform/ui/Rect.h"

namespace Platform::Ui {

// Raised after layout on every element whose layout rectangle moved or changed size.
struct GeometryChangedEvent {
    Rect oldRect;
    Rect newRect;
};

} // namespace Platform::Ui
