#pragma once

#include "platform/base/Vec2.h"

namespace Platform::Ui {

// An axis-aligned rectangle in panel units: (x, y) is the top-left corner, y grows downward.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges on the left and top belong to the rectangle, those on the right and bottom do not.
    bool Contains(Vec2 _point) const {
        return _point.x >= x && _point.x < xMax() && _point.y >= y && _point.y < yMax();
    }

    bool operator==(const Rect&) const = default;
};

} // namespace Platform::Ui
