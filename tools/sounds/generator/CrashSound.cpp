/*
 * Builds a crash from layers mixed into one buffer: a falling thump, a noise burst, short metallic
 * grains, two ringing panels and, except for the weak hit, debris. Of picks the numbers for the
 * strength, and Make works through them with one random generator seeded from the recipe, so an
 * added or moved draw changes the layers after it. The finished mix is levelled, saturated and
 * faded.
 */
#include "tools/sounds/generator/CrashSound.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "tools/sounds/generator/Resonance.h"
#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

namespace {

// Of fills this by position, so the order of the fields must match its rows.
struct Recipe {
    std::uint64_t seed;
    double seconds;
    double thumpFrom, thumpTo, thumpDecay; // Hz, Hz, s
    double bodyHertz, bodyDecayMs;
    int grains;
    double crunchSeconds;
    double ringHertz, ringDecay, ringGain;
    int debris;
    double peak;
};

Recipe Of(CrashSound::Strength _strength) {
    switch (_strength) {
    case CrashSound::Strength::Weak:
        return {0x4352'4153'4857'4B01ull, 0.7, 130, 60, 0.06, 500, 45, 8, 0.08, 540, 0.18, 0.12, 0, 0.55};
    case CrashSound::Strength::Medium:
        return {0x4352'4153'484D'4402ull, 1.3, 105, 45, 0.11, 700, 80, 28, 0.25, 330, 0.45, 0.2, 6, 0.75};
    case CrashSound::Strength::Strong:
        break;
    }
    return {0x4352'4153'4853'5403ull, 2.2, 85, 34, 0.18, 950, 150, 75, 0.5, 215, 0.9, 0.26, 18, 0.92};
}

// A plate's modes: inharmonic ratios, each with a close partner that beats against it.
std::vector<Mode> Panel(double _hertz, double _decay, double _gain, Random& _random) {
    constexpr double Ratios[] = {1.0, 1.58, 2.17, 2.73, 3.41, 4.2, 5.33, 6.9};
    std::vector<Mode> modes;
    for (std::size_t k = 0; k < std::size(Ratios); ++k) {
        const double hertz = _hertz * Ratios[k] * (1.0 + 0.02 * _random.Signed());
        const double decay = _decay / (1.0 + 0.35 * double(k)) * _random.Range(0.7, 1.2);
        const double gain = _gain / (1.0 + 0.5 * double(k)) * _random.Range(0.6, 1.0);
        modes.push_back({hertz, decay, gain});
        // For a mode at 500 Hz the partner sits at 502 Hz, so the pair beats twice a second; the
        // partner is weaker and dies sooner.
        modes.push_back({hertz * 1.004, decay * 0.8, gain * 0.6});
    }
    return modes;
}

} // namespace

Signal CrashSound::Make(Strength _strength, int _rate) {
    const Recipe r = Of(_strength);
    Random random(r.seed);
    Signal sound = Signals::Silence(r.seconds, _rate);

    // The thump: a falling sine, the whole body pushed at once.
    Signal hertz(sound.size(), 0.0);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = double(i) / double(_rate);
        // The fall has a 50 ms time constant: a strong hit starts at 85 Hz and is near 53 Hz after
        // 0.05 s.
        hertz[i] = r.thumpTo + (r.thumpFrom - r.thumpTo) * SynthMath::Exp(-t / 0.05);
    }
    // Phase is accumulated because the pitch moves; multiplying the current frequency by t would
    // give the wrong pitch.
    const Signal phases = Signals::Phases(hertz, _rate);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = double(i) / double(_rate);
        const double envelope = SynthMath::SmoothStep(t / 0.002) * SynthMath::Exp(-t / r.thumpDecay);
        sound[i] += 0.7 * envelope * SynthMath::Sin(SynthMath::TwoPi * phases[i]);
    }
    // The blow itself: a burst of low noise.
    Signals::Add(sound,
                 Signals::Filtered(Resonances::NoiseBurst(r.bodyDecayMs, r.seconds, _rate, random),
                                   Biquad::LowPass(r.bodyHertz, 0.7071, _rate), false),
                 1.2);
    // The crunch: grains of buckling metal, densest at first.
    for (int g = 0; g < r.grains; ++g) {
        const double u = random.Uniform();
        // Squaring u crowds the grains towards the start: u = 0.5 lands at a quarter of
        // crunchSeconds, 0.125 s for a strong hit.
        const double at = r.crunchSeconds * u * u;
        const double decayMs = random.Range(3.0, 14.0);
        const Signal grain =
            Signals::Filtered(Resonances::NoiseBurst(decayMs, 0.08, _rate, random),
                              Biquad::BandPass(random.Range(700, 4500), random.Range(2, 6), _rate), false);
        const double gain = random.Range(0.35, 1.0) * (1.0 - 0.6 * at / r.crunchSeconds);
        Signals::Add(sound, grain, 2.6 * gain, Signals::Samples(at, _rate));
    }
    // Panels ringing: one large, one small.
    Signals::Add(sound, Resonances::Ring(Panel(r.ringHertz, r.ringDecay, r.ringGain, random), r.seconds, _rate, random),
                 1.5);
    Signals::Add(sound,
                 Resonances::Ring(Panel(r.ringHertz * 3.7, r.ringDecay * 0.5, r.ringGain * 0.6, random), r.seconds,
                                  _rate, random),
                 1.0);
    // Debris: small bits hitting the ground, each a short bright ring.
    for (int d = 0; d < r.debris; ++d) {
        // A strong hit drops its bits between 0.33 and 1.65 s, and the later ones tend to be
        // quieter.
        const double at = random.Range(0.15, 0.75) * r.seconds;
        const double hertz = random.Range(1800, 6500);
        const std::vector<Mode> bit = {{hertz, random.Range(0.02, 0.08), 1.0},
                                       {hertz * random.Range(1.4, 2.6), random.Range(0.01, 0.05), 0.5}};
        const double gain = random.Range(0.05, 0.18) * (1.0 - 0.7 * at / r.seconds);
        Signals::Add(sound, Resonances::Ring(bit, 0.15, _rate, random), gain, Signals::Samples(at, _rate));
    }
    // Bringing the peak to 1 first gives Saturate the same input level whatever the layers summed
    // to. The steps after it change the peak again, so the recipe's own peak is set last.
    Signals::NormalizePeak(sound, 1.0);
    Signals::Saturate(sound, 1.6);
    Signals::RemoveRumble(sound, 25.0, _rate, false);
    Signals::FadeOut(sound, 0.1 * r.seconds, _rate);
    Signals::NormalizePeak(sound, r.peak);
    return sound;
}

} // namespace BentfoldSounds
