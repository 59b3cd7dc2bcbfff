/*
 * Paints a button's background as vector shapes from its current size and pressed state,
 * repainting when that state changes.
 */
#include "game/ui/hud/HudFrame.h"

#include <algorithm>

#include "platform/ui/Painter.h"

namespace Bentfold::UI {

using Platform::Ui::Painter;

HudFrame::HudFrame(float _cut, bool _round) : m_cut(_cut), m_round(_round) {
    AddClass("hud-frame");
    pickingMode = Platform::Ui::PickingMode::Ignore;
    generateVisualContent = [this](Painter& _painter) { Draw(_painter); };
}

void HudFrame::setPressed(bool _pressed) {
    if (_pressed == m_pressed) return;
    m_pressed = _pressed;
    MarkDirtyRepaint();
}

void HudFrame::Draw(Painter& _painter) const {
    const Platform::Ui::Rect r = contentRect();
    if (r.width < 2.0f) return;
    _painter.lineWidth = LineWidth;
    _painter.lineJoin = Platform::Ui::LineJoin::Miter;
    _painter.BeginPath();
    if (m_round) {
        // The 2 pixel margin leaves room for the outer half of the outline, 1.25 of its 2.5
        // pixels; the 1.5 inset of the box does the same.
        _painter.Arc(r.center(), std::min(r.width, r.height) / 2.0f - 2.0f, 0.0f, 360.0f);
    } else {
        // Limits the cut to 30 percent of either side so that small boxes keep their shape: a cut
        // of 26 stays 26 at 100 by 100 but becomes 18 at 60 by 60.
        const float c = std::min({m_cut, 0.3f * r.width, 0.3f * r.height});
        const float x0 = r.x + 1.5f, y0 = r.y + 1.5f, x1 = r.x + r.width - 1.5f, y1 = r.y + r.height - 1.5f;
        _painter.MoveTo({x0 + c, y0});
        _painter.LineTo({x1, y0});
        _painter.LineTo({x1, y1 - c});
        _painter.LineTo({x1 - c, y1});
        _painter.LineTo({x0, y1});
        _painter.LineTo({x0, y0 + c});
    }
    _painter.ClosePath();
    _painter.fillColor = m_pressed ? FillOn : tint.a > 0.0f ? tint : Fill;
    _painter.Fill();
    _painter.strokeColor = m_pressed ? StrokeOn : Stroke;
    _painter.Stroke();
}

} // namespace Bentfold::UI
