/*
 * Paints a circular badge and centres its children on it; the paint callback reads the public fill
 * at draw time, so the colour is not fixed at construction.
 */
#include "features/scenarios/ui/Medal.h"

#include <algorithm>

#include "platform/ui/Painter.h"

namespace Bentfold::Scenarios::UI {

using Platform::Ui::Length;
using Platform::Ui::Painter;

Medal::Medal(float _size, Platform::Color _fill) : fill(_fill) {
    style().width = Length::Px(_size);
    style().height = Length::Px(_size);
    style().flexShrink = 0.0f;
    style().alignItems = Platform::Ui::Align::Center;
    style().justifyContent = Platform::Ui::Justify::Center;
    generateVisualContent = [this](Painter& _painter) {
        const Platform::Ui::Rect box = contentRect();
        Draw(_painter, box.width, box.height, fill);
    };
}

void Medal::Draw(Painter& _painter, float _width, float _height, Platform::Color _fill) {
    _painter.BeginPath();
    _painter.Arc({0.5f * _width, 0.5f * _height}, 0.46f * _width, 0.0f, 360.0f);
    _painter.ClosePath();
    _painter.fillColor = Platform::Color{_fill.r, _fill.g, _fill.b, 0.18f};
    _painter.Fill();
    _painter.strokeColor = _fill;
    // The ring scales with the width but stays at least 2 px: a 58 px medal gets 2.03, a 40 px one
    // 2 instead of 1.4.
    _painter.lineWidth = std::max(2.0f, 0.035f * _width);
    _painter.Stroke();
}

} // namespace Bentfold::Scenarios::UI
