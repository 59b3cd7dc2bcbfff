#include "tools/sounds/generator/TurnSignalSound.h"

#include <cmath>

#include "tools/sounds/generator/Resonance.h"

namespace BentfoldSounds {

Signal TurnSignalSound::Make(int _rate) {
    Random random(0x5455'524E'5349'474Eull);
    Signal sound = Signals::Silence(TickCycles * BlinkPeriod, _rate);
    for (int cycle = 0; cycle < TickCycles; ++cycle) {
        auto vary = [&random](double _value, double _spread) { return _value * (1.0 + _spread * random.Signed()); };
        // Closing: the armature strikes the contact, the plastic housing rings bright.
        const Signal tick =
            Resonances::Click({{vary(3300, 0.03), 12, 1.0}, {vary(5600, 0.03), 10, 0.55}, {vary(1150, 0.04), 6, 0.5}},
                              0.5, 0.06, _rate, random);
        // Opening: the spring pulls the armature back onto its stop, softer and lower.
        const Signal tock =
            Resonances::Click({{vary(2150, 0.03), 10, 1.0}, {vary(3900, 0.03), 8, 0.45}, {vary(820, 0.04), 5, 0.6}},
                              0.8, 0.06, _rate, random);
        const double start = cycle * BlinkPeriod + TickOffset;
        // On the sample at or just after the moment, never before the lamps turn.
        auto at = [_rate](double _seconds) { return std::size_t(std::ceil(_seconds * double(_rate) - 1e-9)); };
        Signals::Add(sound, tick, vary(1.0, 0.05), at(start));
        Signals::Add(sound, tock, vary(0.6, 0.05), at(start + 0.5 * BlinkPeriod));
    }
    Signals::NormalizePeak(sound, 0.7);
    return sound;
}

} // namespace BentfoldSounds
