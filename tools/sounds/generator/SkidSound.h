#pragma once

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// A sliding tyre: two squeal modes of the tread whose pitch wanders with the stick and slip of
// the rubber, rough with chatter, over the hiss of the contact patch and the road's roar. A
// seamless loop; the game raises its pitch and volume with the slip speed.
struct SkidSound {
    static constexpr double Seconds = 2.0;

    static Signal Loop(int _rate);
};

} // namespace BentfoldSounds
