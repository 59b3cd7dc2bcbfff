#pragma once

namespace Platform::Ui {

// An RGBA colour, each channel 0..1, not premultiplied.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

} // namespace Platform::Ui
