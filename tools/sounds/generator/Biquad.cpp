/*
 * Works out the coefficients of the three filter forms. The named constructors make a fresh filter
 * and hand over to the matching Set call. Of turns frequency and Q into the two terms the forms
 * share, and Set stores the result, leaving the delayed samples alone.
 */
#include "tools/sounds/generator/Biquad.h"

#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

namespace {

struct Angle {
    double cos;
    double alpha;
};

// _q divides, so it must not be zero. At a rate of 22050 a request for 12000 Hz is clamped to
// 10804.5.
Angle Of(double _hertz, double _q, int _rate) {
    // Kept below the Nyquist frequency so a sweep never turns the filter unstable.
    const double hertz = SynthMath::Clamp(_hertz, 1.0, 0.49 * double(_rate));
    const double w = SynthMath::TwoPi * hertz / double(_rate);
    return {SynthMath::Cos(w), SynthMath::Sin(w) / (2.0 * _q)};
}

} // namespace

Biquad Biquad::LowPass(double _hertz, double _q, int _rate) {
    Biquad filter;
    filter.SetLowPass(_hertz, _q, _rate);
    return filter;
}

Biquad Biquad::HighPass(double _hertz, double _q, int _rate) {
    Biquad filter;
    filter.SetHighPass(_hertz, _q, _rate);
    return filter;
}

Biquad Biquad::BandPass(double _hertz, double _q, int _rate) {
    Biquad filter;
    filter.SetBandPass(_hertz, _q, _rate);
    return filter;
}

void Biquad::SetLowPass(double _hertz, double _q, int _rate) {
    const Angle a = Of(_hertz, _q, _rate);
    Set((1.0 - a.cos) / 2.0, 1.0 - a.cos, (1.0 - a.cos) / 2.0, 1.0 + a.alpha, -2.0 * a.cos, 1.0 - a.alpha);
}

void Biquad::SetHighPass(double _hertz, double _q, int _rate) {
    const Angle a = Of(_hertz, _q, _rate);
    Set((1.0 + a.cos) / 2.0, -(1.0 + a.cos), (1.0 + a.cos) / 2.0, 1.0 + a.alpha, -2.0 * a.cos, 1.0 - a.alpha);
}

void Biquad::SetBandPass(double _hertz, double _q, int _rate) {
    const Angle a = Of(_hertz, _q, _rate);
    Set(a.alpha, 0.0, -a.alpha, 1.0 + a.alpha, -2.0 * a.cos, 1.0 - a.alpha);
}

// Dividing by _a0 here spares Process a division per sample; _a0 is 1 + alpha, which is above zero
// for a positive Q.
void Biquad::Set(double _b0, double _b1, double _b2, double _a0, double _a1, double _a2) {
    m_b0 = _b0 / _a0;
    m_b1 = _b1 / _a0;
    m_b2 = _b2 / _a0;
    m_a1 = _a1 / _a0;
    m_a2 = _a2 / _a0;
}

} // namespace BentfoldSounds
