#pragma once

#include <vector>

#include "tools/sounds/generator/Random.h"
#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// One band-pass resonance of a body (a pipe, a housing, a panel), excited by what passes it.
struct Resonance {
    double hertz;
    double q;
    double gain;
};

// A freely ringing mode: a decaying sine.
struct Mode {
    double hertz;
    double decaySeconds;
    double gain;
};

struct Resonances {
    // The sum of the excitation through each resonance.
    static Signal Through(const Signal& _excitation, const std::vector<Resonance>& _resonances, int _rate, bool _loop);
    // Modes started together at sample 0, each with a random start phase; _seconds long.
    static Signal Ring(const std::vector<Mode>& _modes, double _seconds, int _rate, Random& _random);
    // A short mechanical click: a noise burst of about _burstMs through the resonances, with a
    // tail of _seconds. Its sound starts at sample 0.
    static Signal Click(const std::vector<Resonance>& _resonances, double _burstMs, double _seconds, int _rate,
                        Random& _random);
    // A noise grain: white noise under a fast attack and an exponential decay of _decayMs.
    static Signal NoiseBurst(double _decayMs, double _seconds, int _rate, Random& _random);
};

} // namespace BentfoldSounds
