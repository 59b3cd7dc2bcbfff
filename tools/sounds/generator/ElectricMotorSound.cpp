#include "tools/sounds/generator/ElectricMotorSound.h"

#include <cmath>

#include "tools/sounds/generator/EngineSound.h"
#include "tools/sounds/generator/Resonance.h"
#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

namespace {

constexpr double LoopSeconds = 1.5;
constexpr double MotorHertz = 660.0; // at the recorded speed
constexpr std::uint64_t Seed = 0x454C'4543'5452'4943ull;

struct Partial {
    double ratio; // of the motor frequency
    double gain;
};

// The motor's own harmonics, the gear mesh (1.63) and the inverter (3.94). Each lands on whole
// cycles in the loop (Loop rounds them).
constexpr Partial Partials[] = {{1.0, 1.0}, {2.0, 0.32}, {3.0, 0.12}, {6.0, 0.08}, {1.63, 0.22}, {3.94, 0.05}};

// The motor at _speed (1 = recorded) sample by sample, louder with _load.
Signal Tones(const Signal& _speed, const Signal& _load, int _rate, bool _loop, Random& _random) {
    const std::size_t length = _speed.size();
    Signal sound(length, 0.0);
    for (const Partial& partial : Partials) {
        double hertz = MotorHertz * partial.ratio;
        if (_loop) hertz = std::floor(hertz * LoopSeconds + 0.5) / LoopSeconds;
        double phase = _random.Uniform();
        for (std::size_t i = 0; i < length; ++i) {
            const double frequency = hertz * _speed[i];
            // Partials above the Nyquist frequency are left out rather than folded back.
            if (frequency < 0.45 * double(_rate))
                sound[i] += partial.gain * _load[i] * SynthMath::Sin(SynthMath::TwoPi * phase);
            phase += frequency / double(_rate);
            phase -= std::floor(phase);
        }
    }
    // A slow shimmer of the whine (whole cycles in the loop) and the air past the rotor.
    Signal air(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / double(_rate);
        sound[i] *= 1.0 + 0.08 * SynthMath::Sin(SynthMath::TwoPi * 22.0 * t);
        air[i] = _random.Signed() * _load[i] * (0.3 + 0.7 * _speed[i]);
    }
    Signals::Add(sound, Signals::Filtered(air, Biquad::LowPass(1200.0, 0.7071, _rate), _loop), 0.25);
    Signals::Add(sound, Signals::Filtered(air, Biquad::BandPass(3200.0, 1.5, _rate), _loop), 0.06);
    return sound;
}

// The motor over a course of speed and load (functions of seconds), at half scale, so a
// contactor can go on top.
Signal Course(double _seconds, double (*_speed)(double), double (*_load)(double), int _rate, Random& _random) {
    const std::size_t length = Signals::Samples(_seconds, _rate);
    Signal speed(length, 0.0);
    Signal load(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / double(_rate);
        speed[i] = EngineSound::IdlePitch * _speed(t);
        load[i] = _load(t);
    }
    Signal sound = Tones(speed, load, _rate, false, _random);
    Signals::NormalizePeak(sound, 0.5);
    return sound;
}

Signal Contactor(int _rate, Random& _random) {
    return Resonances::Click({{420, 4, 1.0}, {1250, 7, 0.6}, {3300, 9, 0.3}}, 1.5, 0.12, _rate, _random);
}

} // namespace

Signal ElectricMotorSound::Loop(int _rate) {
    Random random(Seed);
    const std::size_t length = Signals::Samples(LoopSeconds, _rate);
    Signal sound = Tones(Signal(length, 1.0), Signal(length, 1.0), _rate, true, random);
    Signals::StartAtQuietest(sound, _rate);
    Signals::NormalizePeak(sound, 0.7);
    return sound;
}

Signal ElectricMotorSound::Start(int _rate) {
    Random random(Seed ^ 0x5354'4152'54ull);
    Signal sound = Course(
        1.0, [](double _t) { return SynthMath::SmoothStep((_t - 0.12) / 0.7); },
        [](double _t) { return SynthMath::SmoothStep((_t - 0.1) / 0.3); }, _rate, random);
    Signals::Add(sound, Contactor(_rate, random), 0.6, Signals::Samples(0.02, _rate));
    Signals::FadeOut(sound, 0.1, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

Signal ElectricMotorSound::Stop(int _rate) {
    Random random(Seed ^ 0x5354'4F50ull);
    Signal sound = Course(
        0.9, [](double _t) { return 1.0 - SynthMath::SmoothStep(_t / 0.6); },
        [](double _t) { return 1.0 - SynthMath::SmoothStep(_t / 0.65); }, _rate, random);
    Signals::Add(sound, Contactor(_rate, random), 0.5, Signals::Samples(0.66, _rate));
    Signals::FadeIn(sound, 0.01, _rate);
    Signals::FadeOut(sound, 0.05, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

} // namespace BentfoldSounds
