/*
 * Paints a two-tone chevron in proportion to the box it is given; the constructor hooks the static
 * Draw to the element's paint callback, so the shape follows the laid-out size.
 */
#include "features/scenarios/ui/ArrowShape.h"

#include "platform/ui/Painter.h"

namespace Bentfold::Scenarios::UI {

using Platform::Ui::Length;
using Platform::Ui::Painter;

ArrowShape::ArrowShape(float _size) {
    pickingMode = Platform::Ui::PickingMode::Ignore;
    style().width = Length::Px(_size);
    style().height = Length::Px(_size);
    style().flexShrink = 0.0f;
    generateVisualContent = [this](Painter& _painter) {
        const Platform::Ui::Rect box = contentRect();
        Draw(_painter, box.width, box.height);
    };
}

void ArrowShape::Draw(Painter& _painter, float _width, float _height) {
    _painter.lineJoin = Platform::Ui::LineJoin::Miter;
    _painter.lineCap = Platform::Ui::LineCap::Butt;
    _painter.BeginPath();
    _painter.MoveTo({0.16f * _width, 0.68f * _height});
    _painter.LineTo({0.5f * _width, 0.3f * _height});
    _painter.LineTo({0.84f * _width, 0.68f * _height});
    // One path is stroked twice: the glow goes down first and the core over it. In a 56 px box
    // that is 14.56 px under 6.72 px.
    _painter.lineWidth = 0.26f * _width;
    _painter.strokeColor = Glow;
    _painter.Stroke();
    _painter.lineWidth = 0.12f * _width;
    _painter.strokeColor = Core;
    _painter.Stroke();
}

} // namespace Bentfold::Scenarios::UI
