/*
 * Paints a star as one closed path of ten points. The constructor hands the element a paint
 * callback that reads the current box and m_filled and passes them to the static Draw, so
 * SetFilled only has to store the flag and ask for a repaint.
 */
#include "features/scenarios/ui/StarShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Painter.h"

namespace Bentfold::Scenarios::UI {

using Platform::Ui::Length;
using Platform::Ui::Painter;

StarShape::StarShape(float _size, bool _filled) : m_filled(_filled) {
    AddClass("sc-star");
    pickingMode = Platform::Ui::PickingMode::Ignore;
    style().width = Length::Px(_size);
    style().height = Length::Px(_size);
    style().flexShrink = 0.0f;
    generateVisualContent = [this](Painter& _painter) {
        const Platform::Ui::Rect box = contentRect();
        Draw(_painter, box.width, box.height, m_filled);
    };
}

void StarShape::SetFilled(bool _filled) {
    if (_filled == m_filled) return;
    m_filled = _filled;
    MarkDirtyRepaint();
}

void StarShape::Draw(Painter& _painter, float _width, float _height, bool _filled) {
    // Written as a negation so that a NaN width is turned away too, along with boxes not yet laid
    // out.
    if (!(_width > 1.0f)) return;
    _painter.lineJoin = Platform::Ui::LineJoin::Miter;
    // The floor of 1.5 applies up to a width of about 43.
    _painter.lineWidth = std::max(1.5f, 0.035f * _width);
    const float cx = 0.5f * _width;
    // Below the middle, because the lower tips reach down only 0.81 of the radius: in a 100 x 100
    // box the star spans from 6 to about 91.
    const float cy = 0.53f * _height;
    const float outer = 0.47f * _width;
    const float inner = 0.46f * outer;
    _painter.BeginPath();
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from -90, straight up; even points are tips, odd ones notches.
        const float radians = (36.0f * static_cast<float>(i) - 90.0f) * std::numbers::pi_v<float> / 180.0f;
        const float radius = i % 2 == 0 ? outer : inner;
        const Platform::Vec2 point{cx + radius * std::cos(radians), cy + radius * std::sin(radians)};
        if (i == 0) {
            _painter.MoveTo(point);
        } else {
            _painter.LineTo(point);
        }
    }
    _painter.ClosePath();
    _painter.fillColor = _filled ? Gold : Empty;
    _painter.Fill();
    _painter.strokeColor = _filled ? GoldLight : EmptyStroke;
    _painter.Stroke();
}

} // namespace Bentfold::Scenarios::UI
