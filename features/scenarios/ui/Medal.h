#pragma once

#include "platform/base/Color.h"
#include "platform/ui/Element.h"

namespace Platform::Ui {
class Painter;
}

namespace Bentfold::Scenarios::UI {

// A round medal painted in one colour (a faint disc inside a ring), its children centred on it.
// Square, of the size given in pixels.
class Medal : public Platform::Ui::Element {
public:
    Medal(float _size, Platform::Color _fill);

    Platform::Color fill;

    static void Draw(Platform::Ui::Painter& _painter, float _width, float _height, Platform::Color _fill);
};

} // namespace Bentfold::Scenarios::UI
