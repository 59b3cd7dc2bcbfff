#include "SharedLibm.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace SharedLibm {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The nearest integer of `_t` (ties away from the even one no matter: both
// processors agree), exact while |t| < 2^51; larger doubles are integers.
double Nearest(double _t) {
    constexpr double shifter = 0x1.8p52;
    if (!(_t < 0x1p51 && _t > -0x1p51)) return _t;
    return (_t + shifter) - shifter;
}

double Abs(double _x) { return _x < 0.0 ? -_x : _x; }

// 2^_k for the normal exponents.
double Power2(int _k) { return std::bit_cast<double>(std::uint64_t(_k + 1023) << 52); }

// pi / 2 in three 33-bit parts and a tail: k times a part is exact for k
// below 2^20, so the reduction is exact for |x| up to about 1.6e6.
constexpr double Pio2Part1 = 0x1.921fb544p0;
constexpr double Pio2Part2 = 0x1.0b4611a6p-34;
constexpr double Pio2Tail2 = 0x1.3198a2e037073p-69;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;

// sin and cos of |r| <= pi / 4, double-precision minimax polynomials.
double KernelSin(double _r) {
    if (Abs(_r) < 0x1p-27) return _r; // keeps the sign of a zero
    const double z = _r * _r;
    const double p = -1.66666666666666324348e-01 +
                     z * (8.33333333332248946124e-03 +
                          z * (-1.98412698298579493134e-04 +
                               z * (2.75573137070700676789e-06 +
                                    z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
    return _r + (_r * z) * p;
}

double KernelCos(double _r) {
    const double z = _r * _r;
    const double p = 4.16666666666666019037e-02 +
                     z * (-1.38888888888741095749e-03 +
                          z * (2.48015872894767294178e-05 +
                               z * (-2.75573143513906633035e-07 +
                                    z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    return (1.0 - 0.5 * z) + (z * z) * p;
}

// sin (`_cosine` false) or cos of x: x = k pi / 2 + r, then the quadrant k mod 4.
float SinCos(float _x, bool _cosine) {
    const double x = _x;
    if (!(Abs(x) < Infinity)) return _x - _x; // NaN for a NaN or an infinity
    const double k = Nearest(x * TwoOverPi);
    const double r = ((x - k * Pio2Part1) - k * Pio2Part2) - k * Pio2Tail2;
    const int quadrant = (Abs(k) < 0x1p62 ? int(std::int64_t(k) & 3) : 0) + (_cosine ? 1 : 0);
    switch (quadrant & 3) {
    case 0:
        return float(KernelSin(r));
    case 1:
        return float(KernelCos(r));
    case 2:
        return float(-KernelSin(r));
    default:
        return float(-KernelCos(r));
    }
}

// log2 of a positive finite double: x = m 2^e with m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh((m - 1) / (m + 1)) by its series.
double Log2(double _x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(_x);
    int e = int((bits >> 52) & 0x7FF) - 1023;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    if (m > 0x1.6a09e667f3bcdp0) {
        m *= 0.5;
        ++e;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double s = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2) s = 1.0 / double(k) + f2 * s;
    constexpr double InvLn2 = 0x1.71547652b82fep0;
    return double(e) + ((2.0 * f) * s) * InvLn2;
}

// 2^t for |t| <= 152: 2^k e^(r ln 2) with r in [-1/2, 1/2] by its Taylor series.
double Exp2(double _t) {
    const double k = Nearest(_t);
    constexpr double Ln2 = 0x1.62e42fefa39efp-1;
    const double a = (_t - k) * Ln2;
    double factorial = 1.0;
    for (int i = 2; i <= 14; ++i) factorial *= double(i);
    double p = 1.0 / factorial;
    for (int i = 14; i >= 1; --i) {
        factorial /= double(i);
        p = p * a + 1.0 / factorial;
    }
    return p * Power2(int(k));
}

// y's kind: an odd integer, an even one, or no integer (every float from 2^24 up is even).
enum class Parity { Odd, Even, None };

Parity ParityOf(float _y) {
    const double y = Abs(_y);
    if (y >= 0x1p24) return Parity::Even;
    const std::int64_t i = std::int64_t(y);
    if (double(i) != y) return Parity::None;
    return (i & 1) ? Parity::Odd : Parity::Even;
}

} // namespace

float sinf(float _x) { return SinCos(_x, false); }

float cosf(float _x) { return SinCos(_x, true); }

float acosf(float _x) {
    const double x = _x;
    if (x != x) return _x + _x;
    if (x > 1.0 || x < -1.0) return NaN;
    constexpr double Pio2Hi = 0x1.921fb54442d18p0;
    constexpr double Pio2Lo = 0x1.1a62633145c07p-54;
    // asin(s) / s - 1 = z p(z) / q(z) about z = s^2, the rational approximation.
    auto ratio = [](double _z) {
        const double p =
            _z * (1.66666666666666657415e-01 +
                  _z * (-3.25565818622400915405e-01 +
                        _z * (2.01212532134862925881e-01 +
                              _z * (-4.00555345006794114027e-02 +
                                    _z * (7.91534994289814532176e-04 + _z * 3.47933107596021167570e-05)))));
        const double q = 1.0 + _z * (-2.40339491173441421878e+00 +
                                     _z * (2.02094576023350569471e+00 +
                                           _z * (-6.88283971605453293030e-01 + _z * 7.70381505559019352791e-02)));
        return p / q;
    };
    if (Abs(x) < 0.5) return float(Pio2Hi - (x - (Pio2Lo - x * ratio(x * x))));
    if (x < 0.0) { // acos x = pi - 2 asin(sqrt((1 + x) / 2))
        const double z = (1.0 + x) * 0.5;
        const double s = std::sqrt(z);
        return float(2.0 * Pio2Hi - 2.0 * (s + (ratio(z) * s - Pio2Lo)));
    }
    const double z = (1.0 - x) * 0.5; // acos x = 2 asin(sqrt((1 - x) / 2))
    const double s = std::sqrt(z);
    return float(2.0 * (s + ratio(z) * s));
}

float powf(float _x, float _y) {
    if (_y == 0.0f || _x == 1.0f) return 1.0f;
    if (_x != _x || _y != _y) return _x + _y;
    const Parity parity = ParityOf(_y);
    const double ax = Abs(_x);
    if (!(Abs(_y) < Infinity)) {
        if (ax == 1.0) return 1.0f;
        return (ax < 1.0) == (_y > 0.0f) ? 0.0f : float(Infinity);
    }
    if (_x == 0.0f) {
        if (_y < 0.0f) return parity == Parity::Odd ? 1.0f / _x : float(Infinity);
        return parity == Parity::Odd ? _x : 0.0f;
    }
    if (!(ax < Infinity)) {
        const float magnitude = _y < 0.0f ? 0.0f : float(Infinity);
        return _x < 0.0f && parity == Parity::Odd ? -magnitude : magnitude;
    }
    double sign = 1.0;
    if (_x < 0.0f) {
        if (parity == Parity::None) return NaN;
        if (parity == Parity::Odd) sign = -1.0;
    }
    const double t = double(_y) * Log2(ax);
    if (t >= 128.0) return float(sign * Infinity);
    if (t < -152.0) return float(sign * 0.0);
    return float(sign * Exp2(t));
}

void* Resolve(const char* _name) {
    if (std::strcmp(_name, "powf") == 0) return std::bit_cast<void*>(&powf);
    if (std::strcmp(_name, "sinf") == 0) return std::bit_cast<void*>(&sinf);
    if (std::strcmp(_name, "cosf") == 0) return std::bit_cast<void*>(&cosf);
    if (std::strcmp(_name, "acosf") == 0) return std::bit_cast<void*>(&acosf);
    return nullptr;
}

} // namespace SharedLibm
