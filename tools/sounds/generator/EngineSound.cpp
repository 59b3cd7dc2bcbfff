/*
 * Synthesises an engine's loop, start and stop clips from its character. A Run, holding the rpm at
 * each sample and the list of firings, is laid out first: LoopRun does it at constant speed over
 * whole cycles, CourseRun by turning the crank through an rpm curve. Render then turns either kind
 * into sound, wrapping round the end for a loop. Level measures the loop so that the three clips
 * enter saturation at a matching scale. Start and Stop add mechanical noises of their own before
 * the finishing steps.
 */
#include "tools/sounds/generator/EngineSound.h"

#include <cmath>

#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

namespace {

// Firings while cranking or coasting are the compression's puffs, this strong.
constexpr double CompressionStrength = 0.4;
// The starter engages this long after the key turns (the solenoid's click comes first).
constexpr double StarterDelay = 0.05;
// The fuel is cut this long into the stop clip.
constexpr double FuelCut = 0.12;
// Time kept after standstill for the thud and click that Stop places just after the last firing.
constexpr double StopTail = 0.4;

double IdleRpm(const EngineCharacter& _c) { return EngineSound::IdlePitch * _c.recordedRpm(); }
double CrankEnd(const EngineCharacter& _c) { return StarterDelay + _c.crankSeconds; }
double CatchEnd(const EngineCharacter& _c) { return CrankEnd(_c) + _c.catchSeconds; }
double StartSeconds(const EngineCharacter& _c) { return CatchEnd(_c) + _c.settleSeconds; }

double StartRpm(const EngineCharacter& _c, double _t) {
    if (_t < StarterDelay) return 0.0;
    if (_t < CrankEnd(_c)) return _c.crankRpm * SynthMath::SmoothStep((_t - StarterDelay) / 0.1);
    const double flare = _c.flare * IdleRpm(_c);
    if (_t < CatchEnd(_c))
        return _c.crankRpm + (flare - _c.crankRpm) * SynthMath::SmoothStep((_t - CrankEnd(_c)) / _c.catchSeconds);
    // The factor 3 leaves e^-3, about 5 percent, of the flare's excess at the end of the clip.
    return IdleRpm(_c) + (flare - IdleRpm(_c)) * SynthMath::Exp(-(_t - CatchEnd(_c)) * 3.0 / _c.settleSeconds);
}

// The chance that a firing burns: none while cranking, the first ones hesitant.
double StartCombustion(const EngineCharacter& _c, double _t) {
    if (_t < CrankEnd(_c)) return 0.0;
    // The added 0.3 lets some firings burn at once; the argument reaches 1 after 0.35 of
    // catchSeconds, or 0.0875 s for 0.25 s.
    return SynthMath::SmoothStep((_t - CrankEnd(_c)) / (0.5 * _c.catchSeconds) + 0.3);
}

double StopRpm(const EngineCharacter& _c, double _t) {
    if (_t < FuelCut) return IdleRpm(_c);
    const double left = 1.0 - (_t - FuelCut) / _c.stopSeconds;
    // Falls as left to the power 1.5, so half way through the run-down the crank turns at about 35
    // percent of idle. Past standstill left is negative and must not reach the square root.
    return left <= 0.0 ? 0.0 : IdleRpm(_c) * left * std::sqrt(left);
}

// The character goes unused but keeps the signature StartCombustion has, since CourseRun calls
// either one through the same Course member.
double StopCombustion(const EngineCharacter&, double _t) { return _t < FuelCut ? 1.0 : 0.0; }

} // namespace

EngineSound::Run EngineSound::LoopRun(int _rate, Random& _random) const {
    const EngineCharacter& c = m_character;
    Run run;
    run.loop = true;
    const std::size_t length = Signals::Samples(c.loopSeconds, _rate);
    run.rpm.assign(length, c.recordedRpm());
    // Samples per four-stroke cycle: 72000 samples and 30 cycles give 2400, so a cylinder at 180
    // degrees fires 600 samples into its cycle.
    const double perCycle = double(length) / double(c.loopCycles);
    for (int cycle = 0; cycle < c.loopCycles; ++cycle) {
        for (const Cylinder& cylinder : c.cylinders) {
            const double angle = cylinder.angle + c.timingSpread * _random.Signed();
            double position = (double(cycle) + angle / 720.0) * perCycle;
            // Timing spread can push the loop's first firing before sample 0. It then belongs at
            // the far end, and Render casts the position to an unsigned index, so it must not stay
            // negative.
            if (position < 0.0) position += double(length);
            const double strength = cylinder.gain * (1.0 + c.strengthSpread * _random.Signed());
            run.firings.push_back({position, strength, cylinder.bank});
        }
    }
    return run;
}

EngineSound::Run EngineSound::CourseRun(const Course& _course, int _rate, Random& _random) const {
    const EngineCharacter& c = m_character;
    Run run;
    const std::size_t length = Signals::Samples(_course.seconds, _rate);
    run.rpm.assign(length, 0.0);
    const double cylinders = double(c.cylinders.size());
    std::vector<double> next;
    // Next firing of each cylinder, in total degrees turned. The 30 degrees put the firings of
    // evenly spaced cylinders just after the slowest point of the lurch.
    for (const Cylinder& cylinder : c.cylinders) next.push_back(cylinder.angle + 30.0);
    double crank = 0.0; // degrees turned
    for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / double(_rate);
        const double combustion = _course.combustion(c, t);
        // Each compression brakes an engine that does not fire; the crank lurches through them.
        const double lurch = 0.25 * (1.0 - combustion) * SynthMath::Cos(SynthMath::TwoPi * crank * cylinders / 720.0);
        // Without combustion the rpm swings between 0.75 and 1.25 of the curve, once per cylinder
        // per cycle; with full combustion it follows the curve.
        const double rpm = _course.rpm(c, t) * (1.0 - lurch);
        run.rpm[i] = rpm;
        // Degrees per sample: rpm / 60 x 360 is 6 x rpm, so 840 rpm at 48000 Hz gives 0.105.
        const double step = 6.0 * rpm / double(_rate);
        // A standing crank brings no firings, and skipping it avoids dividing by zero below.
        if (step <= 0.0) continue;
        for (std::size_t k = 0; k < c.cylinders.size(); ++k) {
            while (next[k] <= crank + step) {
                // Interpolated between samples, because rounding to whole samples would make the
                // firing rate uneven.
                const double at = double(i) + (next[k] - crank) / step;
                const bool burns = combustion > 0.0 && _random.Uniform() < combustion;
                // 0.85 up to idle speed, rising to 1.15 at twice idle; 1.8 times idle gives 1.09.
                const double load = 0.85 + 0.3 * SynthMath::Clamp((rpm - IdleRpm(c)) / IdleRpm(c), 0.0, 1.0);
                const double strength = c.cylinders[k].gain * (1.0 + c.strengthSpread * _random.Signed()) *
                                        (burns ? load : CompressionStrength);
                run.firings.push_back({at, strength, c.cylinders[k].bank});
                next[k] += 720.0;
            }
        }
        crank += step;
    }
    return run;
}

Signal EngineSound::Render(const Run& _run, int _rate, double _level, Random& _random) const {
    const EngineCharacter& c = m_character;
    const std::size_t length = _run.rpm.size();
    const bool loop = _run.loop;
    // Indexed by a firing's bank, which must therefore be 0 or 1.
    Signal excitation[2] = {Signal(length, 0.0), Signal(length, 0.0)};
    Signal noiseEnvelope(length, 0.0);
    Signal clatterEnvelope(length, 0.0);
    // Past the end a loop wraps, so the tails of its last firings carry on at its start; a one-off
    // clip drops them.
    auto place = [&](Signal& _into, std::size_t _at, double _value) {
        if (_at >= length) {
            if (!loop) return;
            _at %= length;
        }
        _into[_at] += _value;
    };
    auto decaying = [&](Signal& _into, std::size_t _at, double _strength, double _ms) {
        const double tau = _ms * 0.001 * double(_rate);
        const double decay = SynthMath::Exp(-1.0 / tau);
        double value = _strength;
        // Cut after six time constants, where about 0.25 percent is left: 4 ms at 48000 Hz is 192
        // samples, so some 1152 are written.
        for (std::size_t k = 0; double(k) < 6.0 * tau; ++k, value *= decay) place(_into, _at + k, value);
    };
    const double rise = 0.08 * 0.001 * double(_rate);
    const double fall = c.pulseMs * 0.001 * double(_rate);
    for (const Firing& firing : _run.firings) {
        const double base = std::floor(firing.position);
        const double fraction = firing.position - base;
        const std::size_t at = std::size_t(base);
        // The pressure pulse: a steep front as the exhaust valve opens, then an exponential fall.
        for (std::size_t k = 0; double(k) < 8.0 * fall + 2.0; ++k) {
            const double t = double(k) - fraction;
            if (t >= 0.0)
                place(excitation[firing.bank], at + k,
                      firing.strength * (1.0 - SynthMath::Exp(-t / rise)) * SynthMath::Exp(-t / fall));
        }
        decaying(noiseEnvelope, at, firing.strength, c.noiseDecayMs);
        if (c.clatterGain > 0.0) decaying(clatterEnvelope, at, firing.strength, c.clatterDecayMs);
    }

    Signal sound(length, 0.0);
    for (int bank = 0; bank < 2; ++bank) {
        // A bank with no resonances adds no exhaust pulses, even if cylinders fire into it.
        if (c.exhaust[bank].empty()) continue;
        Signals::Add(sound, Signals::Filtered(excitation[bank], Biquad::LowPass(c.bodyHertz, 0.7071, _rate), loop),
                     c.bodyGain);
        Signals::Add(sound, Resonances::Through(excitation[bank], c.exhaust[bank], _rate, loop), 1.0);
    }
    Signal noise(length, 0.0);
    // The steady gas rush grows with the flow, so with the rpm.
    for (std::size_t i = 0; i < length; ++i)
        noise[i] = _random.Signed() * (c.noiseFloor * _run.rpm[i] / c.recordedRpm() + noiseEnvelope[i]);
    Signals::Add(sound, Signals::Filtered(noise, Biquad::BandPass(c.noiseHertz, c.noiseQ, _rate), loop), c.noiseGain);
    Signals::Filter(sound, Biquad::LowPass(c.mufflerHertz, 0.7071, _rate), loop);
    // Mixed in after the muffler's low-pass, so the high knock is not dulled by it.
    if (c.clatterGain > 0.0) {
        Signal knock(length, 0.0);
        for (std::size_t i = 0; i < length; ++i) knock[i] = _random.Signed() * clatterEnvelope[i];
        Signals::Add(sound, Resonances::Through(knock, c.clatter, _rate, loop), c.clatterGain);
    }
    Signals::RemoveRumble(sound, 25.0, _rate, loop);

    // Tones of driven parts, their phase carried sample by sample so they follow the rpm. The
    // loop holds whole cycles of each (the character's frequencies are chosen so).
    double whistle = 0.0;
    double whine = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        // The level scales the engine but not the tones added below, so whistleGain and whineGain
        // are set against the scaled engine.
        sound[i] *= _level;
        const double turning = _run.rpm[i] / c.recordedRpm();
        if (c.whistleGain > 0.0) {
            sound[i] +=
                c.whistleGain * SynthMath::Sin(SynthMath::TwoPi * whistle) * SynthMath::Clamp(turning, 0.0, 1.0);
            whistle += c.whistleHertz * turning / double(_rate);
            whistle -= std::floor(whistle);
        }
        if (c.whineGain > 0.0) {
            const double phase = SynthMath::TwoPi * whine;
            sound[i] += c.whineGain * (SynthMath::Sin(phase) + 0.4 * SynthMath::Sin(2.0 * phase));
            // Order 9 at 1600 rpm is 240 Hz, which makes 360 whole cycles in a 1.5 s loop.
            whine += c.whineOrder * _run.rpm[i] / 60.0 / double(_rate);
            whine -= std::floor(whine);
        }
    }
    return sound;
}

// Uses the same seed and order of draws as Loop, so it measures the firings and noise Loop will
// render. Silence returns 1 instead of dividing by zero. A call costs a full extra render.
double EngineSound::Level(int _rate) const {
    Random random(m_character.seed);
    const Run run = LoopRun(_rate, random);
    const double peak = Signals::Peak(Render(run, _rate, 1.0, random));
    return peak > 0.0 ? 1.0 / peak : 1.0;
}

Signal EngineSound::Loop(int _rate) const {
    Random random(m_character.seed);
    const Run run = LoopRun(_rate, random);
    Signal sound = Render(run, _rate, Level(_rate), random);
    Signals::Saturate(sound, m_character.drive);
    Signals::RemoveRumble(sound, 25.0, _rate, true);
    Signals::StartAtQuietest(sound, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

Signal EngineSound::Start(int _rate) const {
    const EngineCharacter& c = m_character;
    Random random(c.seed ^ 0x5354'4152'54ull);
    const Run run = CourseRun({StartSeconds(c), &StartRpm, &StartCombustion}, _rate, random);
    Signal sound = Render(run, _rate, Level(_rate), random);

    // The starter motor: geared to the crank, so its whine follows the lurching crank speed;
    // after it lets go it spins free for a moment, higher and fading.
    double phase = 0.0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = double(i) / double(_rate);
        const double engaged =
            SynthMath::SmoothStep((t - StarterDelay) / 0.03) * (1.0 - SynthMath::SmoothStep((t - CrankEnd(c)) / 0.05));
        const double freewheel = t < CrankEnd(c) ? 0.0 : SynthMath::Exp(-(t - CrankEnd(c)) / 0.08);
        // About 25 ms after cranking ends, engaged passes 0.5 and the speed switches to the free
        // spin, by then near 1.1 times cranking speed.
        const double speed = engaged > 0.5 ? run.rpm[i] / c.crankRpm : 1.5 * freewheel;
        // Louder as it runs free between compressions, labouring and lower against them.
        const double gain = 0.13 * engaged * speed * speed + 0.05 * freewheel;
        if (gain < 1e-6) continue;
        double whine = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            whine += SynthMath::Sin(SynthMath::TwoPi * phase * double(harmonic)) /
                     (double(harmonic) * std::sqrt(double(harmonic)));
        sound[i] += gain * whine;
        phase += c.starterHertz * speed / double(_rate);
        phase -= std::floor(phase);
    }
    Signals::Add(sound, Resonances::Click({{2400, 8, 1.0}, {4100, 10, 0.6}, {900, 5, 0.5}}, 0.6, 0.05, _rate, random),
                 0.5, Signals::Samples(0.01, _rate));
    Signals::Add(sound, Resonances::Click({{700, 5, 1.0}, {1600, 6, 0.5}}, 1.5, 0.08, _rate, random), 0.3,
                 Signals::Samples(CrankEnd(c), _rate));
    Signals::Saturate(sound, c.drive);
    Signals::RemoveRumble(sound, 25.0, _rate, false);
    Signals::FadeOut(sound, 0.12, _rate);
    Signals::NormalizePeak(sound, 0.85);
    return sound;
}

Signal EngineSound::Stop(int _rate) const {
    const EngineCharacter& c = m_character;
    Random random(c.seed ^ 0x5354'4F50ull);
    const double standstill = FuelCut + c.stopSeconds;
    const Run run = CourseRun({standstill + StopTail, &StopRpm, &StopCombustion}, _rate, random);
    Signal sound = Render(run, _rate, Level(_rate), random);
    // The engine rocks back on its mounts as the crank stops against the last compression.
    double last = 0.0;
    // With no firings last stays 0 and the thud lands at 0.03 s.
    for (const Firing& firing : run.firings) last = std::fmax(last, firing.position);
    const std::size_t at = std::size_t(last) + Signals::Samples(0.03, _rate);
    Signals::Add(sound, Resonances::Ring({{55, 0.07, 0.1}, {130, 0.04, 0.06}}, 0.4, _rate, random), 1.0, at);
    Signals::Add(sound, Resonances::Click({{600, 4, 1.0}, {1400, 6, 0.5}}, 2.0, 0.1, _rate, random), 0.1, at);
    Signals::Saturate(sound, c.drive);
    Signals::RemoveRumble(sound, 25.0, _rate, false);
    // The clip opens on an engine already at idle speed, so a short fade-in softens its first
    // samples; Start begins at 0 rpm and has none.
    Signals::FadeIn(sound, 0.01, _rate);
    Signals::FadeOut(sound, 0.1, _rate);
    Signals::NormalizePeak(sound, 0.8);
    return sound;
}

} // namespace BentfoldSounds
