/*
 * Reduces a 16-bit clip to loudness, smoothness, loop-seam and octave-band figures, and formats
 * them as one line of text. Of gathers the level, step and bend sums in one pass, then filters the
 * whole clip once per band, with the first pass's energy as the reference. Describe measures
 * nothing itself and turns the two levels into decibels only as it prints.
 */
#include "tools/sounds/generator/SoundMeasure.h"

#include <cmath>
#include <cstdio>

#include "tools/sounds/generator/Biquad.h"

namespace BentfoldSounds {

namespace {

// A zero ratio would give minus infinity, so it reads as -200 dB; 0.5 gives about -6.
double Decibels(double _ratio) { return _ratio > 0.0 ? 20.0 * std::log10(_ratio) : -200.0; }

} // namespace

SoundMeasure SoundMeasure::Of(const std::vector<std::int16_t>& _pcm, int _rate) {
    SoundMeasure m;
    const std::size_t n = _pcm.size();
    // A bend needs three samples, so a shorter clip keeps the zero defaults and n - 2 cannot reach
    // zero below.
    if (n < 3) return m;
    auto at = [&_pcm](std::size_t _i) { return double(_pcm[_i]) / 32767.0; };
    double sum = 0.0;
    double steps = 0.0;
    double bends = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = at(i);
        sum += x * x;
        m.peak = std::fmax(m.peak, std::fabs(x));
        if (i > 0) {
            const double step = std::fabs(x - at(i - 1));
            steps += step * step;
            m.maxStep = std::fmax(m.maxStep, step);
        }
        if (i > 1) {
            const double bend = x - 2.0 * at(i - 1) + at(i - 2);
            bends += bend * bend;
        }
    }
    m.rms = std::sqrt(sum / double(n));
    m.rmsStep = std::sqrt(steps / double(n - 1));
    m.rmsBend = std::sqrt(bends / double(n - 2));
    m.seamStep = std::fabs(at(0) - at(n - 1));
    // With the end joined to the start, one bend is centred on sample 0, the other on sample n -
    // 1.
    m.seamBend = std::fmax(std::fabs(at(1) - 2.0 * at(0) + at(n - 1)), std::fabs(at(0) - 2.0 * at(n - 1) + at(n - 2)));
    for (std::size_t band = 0; band < BandCentres.size(); ++band) {
        // An octave wide: Q of about 1.4.
        Biquad filter = Biquad::BandPass(BandCentres[band], 1.414, _rate);
        double energy = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double y = filter.Process(at(i));
            energy += y * y;
        }
        // A tenth of the energy gives -10 dB; the 1e-20 floor ends at -200 dB, matching silence.
        m.bands[band] = sum > 0.0 ? 10.0 * std::log10(std::fmax(energy / sum, 1e-20)) : -200.0;
    }
    return m;
}

std::string SoundMeasure::Describe(bool _loop) const {
    char line[512];
    int used = std::snprintf(line, sizeof line, "rms %6.1f dB  peak %5.1f dB", Decibels(rms), Decibels(peak));
    if (_loop)
        used += std::snprintf(line + used, sizeof line - std::size_t(used),
                              "  seam step %.4f (rms %.4f) bend %.4f (rms %.4f)", seamStep, rmsStep, seamBend, rmsBend);
    used += std::snprintf(line + used, sizeof line - std::size_t(used), "  bands");
    for (double band : bands) used += std::snprintf(line + used, sizeof line - std::size_t(used), " %4.0f", band);
    return line;
}

} // namespace BentfoldSounds
