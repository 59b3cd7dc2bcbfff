#pragma once

namespace Platform::Ui {

enum class LengthUnit { Auto, Pixel, Percent };

// A style length: pixels (panel units), a percentage of the containing size, or auto. Auto also
// stands for "none" where a property has no limit (maximum sizes).
struct Length {
    float value = 0.0f;
    LengthUnit unit = LengthUnit::Auto;

    static constexpr Length Auto() { return {0.0f, LengthUnit::Auto}; }
    static constexpr Length Px(float _value) { return {_value, LengthUnit::Pixel}; }
    static constexpr Length Percent(float _value) { return {_value, LengthUnit::Percent}; }

    bool isAuto() const { return unit == LengthUnit::Auto; }
    bool operator==(const Length&) const = default;
};

} // namespace Platform::Ui
