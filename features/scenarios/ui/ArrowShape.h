#pragma once

#include "platform/base/Color.h"
#include "platform/ui/Element.h"

namespace Platform::Ui {
class Painter;
}

namespace Bentfold::Scenarios::UI {

// The HUD's guiding chevron, pointing up: a wide soft stroke under a narrow bright one. Square,
// of the size given in pixels; it takes no pointers.
class ArrowShape : public Platform::Ui::Element {
public:
    static constexpr Platform::Color Glow{0.12f, 0.64f, 1.0f, 0.3f};
    static constexpr Platform::Color Core{0.75f, 0.93f, 1.0f, 1.0f};

    explicit ArrowShape(float _size);

    static void Draw(Platform::Ui::Painter& _painter, float _width, float _height);
};

} // namespace Bentfold::Scenarios::UI
