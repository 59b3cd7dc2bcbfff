#pragma once

#include "platform/base/Vec2.h"

namespace Platform::Ui {

enum class ScaleMode {
    ConstantPixelSize,  // one panel unit is `scale` screen pixels
    ScaleWithScreenSize // panel units follow the reference resolution
};

// How a panel maps screen pixels to panel units.
struct PanelSettings {
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scale = 1.0f;                         // pixels per panel unit (constant pixel size)
    Vec2 referenceResolution{1920.0f, 1080.0f}; // screen size the layout is designed for
    // Which reference side to follow when the aspect differs: 0 the width, 1 the height,
    // between them a blend in logarithmic space.
    float match = 0.0f;
};

} // namespace Platform::Ui
