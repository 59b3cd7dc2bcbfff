#pragma once

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// The blinker relay, "Audio/TurnSignal": the lamps take their phase from its playback time, so
// the clip holds exactly TickCycles cycles of BlinkPeriod each. In every cycle the relay closes
// (a bright tick, the lamps come on) TickOffset after the cycle starts and opens (a duller tock,
// the lamps go out) half a period later; the moments between are silent.
struct TurnSignalSound {
    static constexpr int TickCycles = 10;
    static constexpr double BlinkPeriod = 0.616;
    static constexpr double TickOffset = 0.01;

    // TickCycles x BlinkPeriod long; each tick a little different, as a real relay's are.
    static Signal Make(int _rate);
};

} // namespace BentfoldSounds
