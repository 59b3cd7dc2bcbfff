#pragma once

namespace BentfoldSounds {

// Sine, cosine and exponential from additions and multiplications only, so a sound's bits do not
// depend on the C library or the processor (the build keeps fused multiply-add off).
struct SynthMath {
    static constexpr double Pi = 3.14159265358979323846;
    static constexpr double TwoPi = 2.0 * Pi;

    static double Sin(double _x);
    static double Cos(double _x) { return Sin(_x + 0.5 * Pi); }
    static double Exp(double _x);
    static double Tanh(double _x);
    // 0 at 0, 1 at 1, flat at both ends; clamped outside.
    static double SmoothStep(double _x);
    static double Clamp(double _x, double _low, double _high) { return _x < _low ? _low : (_x > _high ? _high : _x); }
};

} // namespace BentfoldSounds
