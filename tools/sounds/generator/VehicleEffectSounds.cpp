#include "tools/sounds/generator/VehicleEffectSounds.h"

#include "tools/sounds/generator/Resonance.h"
#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

Signal VehicleEffectSounds::GearShift(int _rate) {
    Random random(0x5348'4946'5400'0001ull);
    Signal sound = Signals::Silence(0.35, _rate);
    // A moment of silence first, so the clunk's attack is the only edge.
    const std::size_t lead = Signals::Samples(0.002, _rate);
    Signals::Add(sound, Resonances::Ring({{75, 0.04, 0.25}, {160, 0.025, 0.2}}, 0.3, _rate, random), 1.0, lead);
    Signals::Add(sound, Resonances::Click({{1100, 6, 1.0}, {2300, 8, 0.6}, {4200, 10, 0.3}}, 1.2, 0.12, _rate, random),
                 1.0, lead);
    Signals::Add(sound, Resonances::Click({{800, 5, 1.0}, {1900, 7, 0.5}}, 2.0, 0.12, _rate, random), 0.5,
                 Signals::Samples(0.07, _rate));
    Signals::RemoveRumble(sound, 30.0, _rate, false);
    Signals::FadeOut(sound, 0.05, _rate);
    Signals::NormalizePeak(sound, 0.6);
    return sound;
}

Signal VehicleEffectSounds::ReverseBeeper(int _rate) {
    Signal sound = Signals::Silence(1.0, _rate);
    const double on = 0.5;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = double(i) / double(_rate);
        if (t >= on) break;
        const double envelope = SynthMath::SmoothStep(t / 0.005) * SynthMath::SmoothStep((on - t) / 0.005);
        const double phase = SynthMath::TwoPi * 1120.0 * t;
        // A piezo's square-ish tone: odd harmonics.
        sound[i] =
            envelope * (SynthMath::Sin(phase) + 0.3 * SynthMath::Sin(3.0 * phase) + 0.12 * SynthMath::Sin(5.0 * phase));
    }
    Signals::NormalizePeak(sound, 0.6);
    return sound;
}

Signal VehicleEffectSounds::Siren(int _rate) {
    const double half = 0.65;
    const double glide = 0.03;
    const double high = 587.3;
    const double low = 440.0;
    Signal hertz = Signals::Silence(2.0 * half, _rate);
    for (std::size_t i = 0; i < hertz.size(); ++i) {
        const double t = double(i) / double(_rate);
        // High for one half, low for the other, gliding between (round the loop's end too).
        const double down = SynthMath::SmoothStep((t - half) / glide);
        const double up = SynthMath::SmoothStep((t - 2.0 * half + glide) / glide);
        hertz[i] = high + (low - high) * (down - up);
    }
    Signals::WholeCycles(hertz, _rate);
    const Signal phases = Signals::Phases(hertz, _rate);
    Signal tone(hertz.size(), 0.0);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // A band-limited sawtooth: the horn's reed.
        for (int harmonic = 1; harmonic <= 10; ++harmonic)
            if (hertz[i] * harmonic < 0.45 * _rate)
                tone[i] += SynthMath::Sin(SynthMath::TwoPi * phases[i] * double(harmonic)) / double(harmonic);
    }
    // The horn's bell shapes it.
    Signal sound = Signals::Filtered(tone, Biquad::BandPass(1100.0, 0.9, _rate), true);
    Signals::Add(sound, Signals::Filtered(tone, Biquad::LowPass(3000.0, 0.7071, _rate), true), 0.4);
    Signals::NormalizePeak(sound, 1.0);
    Signals::Saturate(sound, 1.2);
    Signals::StartAtQuietest(sound, _rate);
    Signals::NormalizePeak(sound, 0.75);
    return sound;
}

Signal VehicleEffectSounds::LightsBreak(int _rate) {
    Random random(0x4C49'4748'5453'0001ull);
    const double seconds = 0.9;
    Signal sound = Signals::Silence(seconds, _rate);
    // The lens cracks: a sharp bright snap and the plastic housing's lower knock, after a moment
    // of silence so the snap's attack is the only edge.
    const std::size_t lead = Signals::Samples(0.002, _rate);
    Signals::Add(sound,
                 Signals::Filtered(Resonances::NoiseBurst(2.0, 0.05, _rate, random),
                                   Biquad::HighPass(2000, 0.7071, _rate), false),
                 1.0, lead);
    Signals::Add(sound, Resonances::Click({{900, 5, 1.0}, {1900, 7, 0.6}}, 1.0, 0.08, _rate, random), 0.4, lead);
    // Shards: each a short high ring of two modes, most of them early.
    for (int shard = 0; shard < 70; ++shard) {
        const double u = random.Uniform();
        const double at = 0.004 + 0.5 * u * u;
        const double hertz = random.Range(2500, 9000);
        const std::vector<Mode> modes = {{hertz, random.Range(0.01, 0.08), 1.0},
                                         {hertz * random.Range(1.4, 2.3), random.Range(0.008, 0.04), 0.6}};
        const double gain = random.Range(0.2, 0.8) * (1.0 - at / 0.6);
        Signals::Add(sound, Resonances::Ring(modes, 0.15, _rate, random), 0.5 * gain, Signals::Samples(at, _rate));
    }
    // The hiss of the scatter.
    Signals::Add(sound,
                 Signals::Filtered(Resonances::NoiseBurst(90.0, seconds, _rate, random),
                                   Biquad::HighPass(4000, 0.7071, _rate), false),
                 0.3);
    Signals::FadeOut(sound, 0.1, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

} // namespace BentfoldSounds
