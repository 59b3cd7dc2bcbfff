#pragma once

#include "platform/base/Color.h"
#include "platform/ui/Element.h"

namespace Platform::Ui {
class Painter;
}

namespace Bentfold::Scenarios::UI {

// A five-pointed star painted with the vector painter: gold when filled, a faint outline when
// not. Square, of the size given in pixels; it takes no pointers.
class StarShape : public Platform::Ui::Element {
public:
    static constexpr Platform::Color Gold{1.0f, 0.79f, 0.16f, 1.0f};
    static constexpr Platform::Color GoldLight{1.0f, 0.95f, 0.62f, 1.0f};
    static constexpr Platform::Color Empty{1.0f, 1.0f, 1.0f, 0.06f};
    static constexpr Platform::Color EmptyStroke{1.0f, 1.0f, 1.0f, 0.35f};

    StarShape(float _size, bool _filled);

    bool filled() const { return m_filled; }
    void SetFilled(bool _filled);

    // The star of a w x h box, its top point first; for the painter and its checks.
    static void Draw(Platform::Ui::Painter& _painter, float _width, float _height, bool _filled);

private:
    bool m_filled;
};

} // namespace Bentfold::Scenarios::UI
