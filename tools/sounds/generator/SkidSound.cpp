/*
 * Layers two wandering squeals with filtered noise into one loop. Each squeal is a frequency
 * course turned into phases and then harmonics; slow random curves swell the pair and trade one
 * against the other. Every filter and wander runs in loop mode, so the seam holds. All randomness
 * comes from one generator with a fixed seed, so adding or moving a draw changes everything after
 * it.
 */
#include "tools/sounds/generator/SkidSound.h"

#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

namespace {

// One squeal mode: harmonics 1 to 3 of a tone at about _hertz, its pitch wandering by
// _wander (share) slowly and _jitter quickly.
Signal Squeal(double _hertz, double _wander, double _jitter, int _rate, Random& _random) {
    const std::size_t length = Signals::Samples(SkidSound::Seconds, _rate);
    const Signal slow = Signals::Wander(length, 4.0, _rate, true, _random);
    const Signal fast = Signals::Wander(length, 45.0, _rate, true, _random);
    Signal hertz(length, 0.0);
    // With _hertz 960, _wander 0.06 and _jitter 0.025 the pitch stays within 8.5 percent, about
    // 878 to 1042 Hz.
    for (std::size_t i = 0; i < length; ++i) hertz[i] = _hertz * (1.0 + _wander * slow[i] + _jitter * fast[i]);
    // Must come before the phases are summed, or the tone would jump at the seam.
    Signals::WholeCycles(hertz, _rate);
    const Signal phases = Signals::Phases(hertz, _rate, _random.Uniform());
    Signal squeal(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double phase = SynthMath::TwoPi * phases[i];
        squeal[i] = SynthMath::Sin(phase) + 0.35 * SynthMath::Sin(2.0 * phase) + 0.15 * SynthMath::Sin(3.0 * phase);
    }
    return squeal;
}

} // namespace

Signal SkidSound::Loop(int _rate) {
    Random random(0x534B'4944'0000'0001ull);
    const std::size_t length = Signals::Samples(Seconds, _rate);
    const Signal first = Squeal(960.0, 0.06, 0.025, _rate, random);
    const Signal second = Squeal(1370.0, 0.05, 0.03, _rate, random);
    const Signal swell = Signals::Wander(length, 3.0, _rate, true, random);
    const Signal trade = Signals::Wander(length, 2.0, _rate, true, random);
    // Chatter: the rubber's stick and slip roughens the squeal at some 70 times a second.
    Signal chatter(length, 0.0);
    for (double& sample : chatter) sample = random.Signed();
    Signals::Filter(chatter, Biquad::BandPass(70.0, 1.5, _rate), true);
    Signals::NormalizePeak(chatter, 1.0);

    Signal sound(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double level = (0.75 + 0.25 * swell[i]) * (1.0 + 0.3 * chatter[i]);
        // Runs from 0.2 to 0.8, so neither squeal ever drops out entirely.
        const double mix = 0.5 + 0.3 * trade[i];
        sound[i] = level * (mix * first[i] + (1.0 - mix) * 0.7 * second[i]);
    }
    Signal noise(length, 0.0);
    for (double& sample : noise) sample = random.Signed();
    // The same noise feeds both this hiss and the low roar below.
    Signals::Add(sound, Signals::Filtered(noise, Biquad::BandPass(2600.0, 0.7, _rate), true), 0.35);
    Signals::Add(sound, Signals::Filtered(noise, Biquad::LowPass(260.0, 0.7071, _rate), true), 0.45);
    Signals::RemoveRumble(sound, 40.0, _rate, true);
    // Comes after the last filter, so the quietest place is judged on the finished waveform.
    Signals::StartAtQuietest(sound, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

} // namespace BentfoldSounds
