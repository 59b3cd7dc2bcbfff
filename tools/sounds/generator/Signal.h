#pragma once

#include <cstddef>
#include <vector>

#include "tools/sounds/generator/Biquad.h"
#include "tools/sounds/generator/Random.h"

namespace BentfoldSounds {

// One channel of sound, -1..1 at full scale.
using Signal = std::vector<double>;

// A sound that either plays once or loops: a looped one is treated as a circle everywhere (its
// filters run round it twice and keep the second turn, events near its end spill over to its
// start), so its last sample runs into its first like any other pair.
struct Signals {
    static Signal Silence(double _seconds, int _rate);
    static std::size_t Samples(double _seconds, int _rate);

    // _into += _from x _gain, from sample _at on (wrapping round when _loop).
    static void Add(Signal& _into, const Signal& _from, double _gain, std::size_t _at = 0, bool _loop = false);
    static void Filter(Signal& _signal, Biquad _filter, bool _loop);
    static Signal Filtered(const Signal& _signal, Biquad _filter, bool _loop);
    // Gain 1 up to _from seconds before the end, falling to 0 at the end with a raised cosine.
    static void FadeOut(Signal& _signal, double _seconds, int _rate);
    static void FadeIn(Signal& _signal, double _seconds, int _rate);
    // Soft saturation: tanh(drive x) / tanh(drive).
    static void Saturate(Signal& _signal, double _drive);
    static double Peak(const Signal& _signal);
    // Scales so the largest magnitude is _peak.
    static void NormalizePeak(Signal& _signal, double _peak);
    // The phase in cycles (0..1) of a tone whose frequency is _hertz at each sample, from _start.
    static Signal Phases(const Signal& _hertz, int _rate, double _start = 0.0);
    // Scales a looped frequency course so the tone makes whole cycles round the loop.
    static void WholeCycles(Signal& _hertz, int _rate);
    // Random values through a low-pass at _hertz (round the loop when _loop), scaled to peak 1:
    // a slow, smooth wander.
    static Signal Wander(std::size_t _length, double _hertz, int _rate, bool _loop, Random& _random);
    // Turns a seamless loop round so it starts where it moves least (over about a millisecond),
    // away from any attack: the loop is the same circle, its seam in the quietest place.
    static void StartAtQuietest(Signal& _loop, int _rate);
    // A high-pass that takes out the direct current and rumble below _hertz.
    static void RemoveRumble(Signal& _signal, double _hertz, int _rate, bool _loop);
};

} // namespace BentfoldSounds
