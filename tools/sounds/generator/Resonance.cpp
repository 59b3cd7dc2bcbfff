/*
 * Builds struck and resonating sounds from two sources, decaying sines and decaying white noise. A
 * click chains the pieces: a noise burst is made first, then sent through band-pass filters side
 * by side, whose outputs are summed. The random generator belongs to the caller and moves on with
 * each call, so reordering calls changes the sounds.
 */
#include "tools/sounds/generator/Resonance.h"

#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

Signal Resonances::Through(const Signal& _excitation, const std::vector<Resonance>& _resonances, int _rate,
                           bool _loop) {
    Signal out(_excitation.size(), 0.0);
    for (const Resonance& resonance : _resonances)
        Signals::Add(out, Signals::Filtered(_excitation, Biquad::BandPass(resonance.hertz, resonance.q, _rate), _loop),
                     resonance.gain);
    return out;
}

Signal Resonances::Ring(const std::vector<Mode>& _modes, double _seconds, int _rate, Random& _random) {
    Signal out = Signals::Silence(_seconds, _rate);
    for (const Mode& mode : _modes) {
        const double phase = _random.Uniform() * SynthMath::TwoPi;
        const double step = SynthMath::TwoPi * mode.hertz / double(_rate);
        // The factor per sample that leaves 1/e of the amplitude after decaySeconds: 0.1 s at
        // 44100 Hz takes 4410 samples. decaySeconds must be above zero.
        const double decay = SynthMath::Exp(-1.0 / (mode.decaySeconds * double(_rate)));
        double amplitude = mode.gain;
        // A 1 ms rise keeps the start from clicking harder than the strike itself.
        const double rise = 0.001 * double(_rate);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double attack = double(i) < rise ? double(i) / rise : 1.0;
            out[i] += amplitude * attack * SynthMath::Sin(phase + step * double(i));
            amplitude *= decay;
        }
    }
    return out;
}

Signal Resonances::NoiseBurst(double _decayMs, double _seconds, int _rate, Random& _random) {
    Signal out = Signals::Silence(_seconds, _rate);
    const double decay = SynthMath::Exp(-1000.0 / (_decayMs * double(_rate)));
    const double rise = 0.0003 * double(_rate);
    double amplitude = 1.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double attack = double(i) < rise ? double(i) / rise : 1.0;
        out[i] = _random.Signed() * amplitude * attack;
        amplitude *= decay;
    }
    return out;
}

Signal Resonances::Click(const std::vector<Resonance>& _resonances, double _burstMs, double _seconds, int _rate,
                         Random& _random) {
    Signal burst = NoiseBurst(_burstMs, _seconds, _rate, _random);
    // The burst's attack is zero at sample 0, so this impulse gives the click its immediate start.
    // The burst needs at least one sample, so _seconds must not round to none.
    burst[0] += 1.0;
    return Through(burst, _resonances, _rate, false);
}

} // namespace BentfoldSounds
