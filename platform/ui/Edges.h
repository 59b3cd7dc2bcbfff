#pragma once

namespace Platform::Ui {

// Four widths around a box, in panel units: margins, borders, paddings, safe-area insets.
struct Edges {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }

    bool operator==(const Edges&) const = default;
};

} // namespace Platform::Ui
