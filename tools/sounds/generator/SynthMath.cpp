#include "tools/sounds/generator/SynthMath.h"

#include <cmath>

namespace BentfoldSounds {

double SynthMath::Sin(double _x) {
    // Reduce to [-pi, pi] with 2 pi split in two parts, then to [-pi/2, pi/2] by symmetry.
    constexpr double TwoPiHigh = 6.28318530717958623200;
    constexpr double TwoPiLow = 2.44929359829470635445e-16;
    const double turns = std::floor(_x / TwoPi + 0.5);
    double r = (_x - turns * TwoPiHigh) - turns * TwoPiLow;
    if (r > 0.5 * Pi) r = Pi - r;
    if (r < -0.5 * Pi) r = -Pi - r;
    // Taylor series to the 19th power: below 1e-15 over the reduced range.
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 9; ++n) {
        term = -term * r2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double SynthMath::Exp(double _x) {
    if (_x < -700.0) return 0.0;
    if (_x > 700.0) _x = 700.0;
    constexpr double Ln2High = 6.93147180369123816490e-01;
    constexpr double Ln2Low = 1.90821492927058770002e-10;
    const double k = std::floor(_x / 0.69314718055994530942 + 0.5);
    const double r = (_x - k * Ln2High) - k * Ln2Low;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 13; ++n) {
        term = term * r / double(n);
        sum += term;
    }
    return std::ldexp(sum, int(k));
}

double SynthMath::Tanh(double _x) {
    const double a = std::fabs(_x);
    const double e = Exp(-2.0 * a);
    const double t = (1.0 - e) / (1.0 + e);
    return _x < 0.0 ? -t : t;
}

double SynthMath::SmoothStep(double _x) {
    const double x = Clamp(_x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

} // namespace BentfoldSounds
