#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "UiTestSupport.h"
#include "game/ui/kit/UiKit.h"
#include "platform/ui/Element.h"
#include "platform/ui/Length.h"
#include "platform/ui/PaintShape.h"
#include "platform/ui/Painter.h"

namespace HudTest {

// Degrees clockwise on screen from +x (y down), as the painter measures them, in [_from, _from + 360).
inline float AngleOf(Platform::Vec2 _point, Platform::Vec2 _centre, float _from) {
    float degrees = std::atan2(_point.y - _centre.y, _point.x - _centre.x) * 180.0f / std::numbers::pi_v<float>;
    while (degrees < _from) degrees += 360.0f;
    while (degrees >= _from + 360.0f) degrees -= 360.0f;
    return degrees;
}

// Where a painted shape lies around a centre: its angles (from `_from` on), its radii and the
// angle of its vertices' mean, which lies on the axis of a straight stroke with its caps.
struct Span {
    float minAngle = 1e9f;
    float maxAngle = -1e9f;
    float minRadius = 1e9f;
    float maxRadius = -1e9f;
    float meanAngle = 0.0f;
};

inline Span SpanOf(const Platform::Ui::PaintShape& _shape, Platform::Vec2 _centre, float _from) {
    Span span;
    Platform::Vec2 sum{0.0f, 0.0f};
    for (Platform::Vec2 point : _shape.triangles) {
        const float angle = AngleOf(point, _centre, _from);
        const float radius = Platform::Distance(point, _centre);
        span.minAngle = std::min(span.minAngle, angle);
        span.maxAngle = std::max(span.maxAngle, angle);
        span.minRadius = std::min(span.minRadius, radius);
        span.maxRadius = std::max(span.maxRadius, radius);
        sum += point;
    }
    if (!_shape.triangles.empty()) {
        span.meanAngle = AngleOf(sum / static_cast<float>(_shape.triangles.size()), _centre, _from);
    }
    return span;
}

// What an element's draw hook paints now.
inline std::vector<Platform::Ui::PaintShape> Paint(const Platform::Ui::Element& _element) {
    Platform::Ui::Painter painter;
    if (_element.generateVisualContent) _element.generateVisualContent(painter);
    return painter.shapes();
}

// Places an element at a fixed panel position and size, out of the flow.
inline void Place(Platform::Ui::Element& _element, float _x, float _y, float _width, float _height) {
    using Platform::Ui::Length;
    _element.style().position = Platform::Ui::Position::Absolute;
    _element.style().left = Length::Px(_x);
    _element.style().top = Length::Px(_y);
    _element.style().width = Length::Px(_width);
    _element.style().height = Length::Px(_height);
}

// A screen with touch helpers in panel units.
class Controls : public UiTest::Screen {
protected:
    void Down(int _pointer, Platform::Vec2 _at) { panel->PointerDown(_pointer, Pixel(_at)); }
    void Move(int _pointer, Platform::Vec2 _at) { panel->PointerMove(_pointer, Pixel(_at)); }
    void Up(int _pointer, Platform::Vec2 _at) { panel->PointerUp(_pointer, Pixel(_at)); }
    Platform::Vec2 CentreOf(const Platform::Ui::Element& _element) const { return _element.worldBound().center(); }
};

} // namespace HudTest
