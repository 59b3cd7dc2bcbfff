#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"

namespace Platform::Ui {

// How a shape's triangles cover: a fill counts windings and covers where they do not add up
// to zero; a stroke covers wherever any triangle lies (overlaps at joins never draw twice).
enum class Coverage { NonZero, Union };

// One filled or stroked path as triangles (three points each) in the element's local coordinates.
struct PaintShape {
    Coverage coverage = Coverage::NonZero;
    Color color;
    std::vector<Vec2> triangles;
};

} // namespace Platform::Ui
